// Applies the parameter commands a box receives to its working image.
//
// The editor's own model does the mapping from command to image field: its setters run with
// a host that is always refreshing, so they store and send nothing. What no setter covers
// (echo words, echo mode, channel EQ bypass, microphone link without a copy) is written
// here. Indices outside what the box has are ignored, never stored.
#pragma once

#include "model/LUnitControl.h"
#include "protocol/LCmd.h"

#include <cstdint>
#include <span>

namespace kv90 {

// The 16-bit little-endian word at `at` of a payload.
inline unsigned PayloadWord(std::span<const uint8_t> p, size_t at) {
    return p[at] | (p[at + 1] << 8);
}

class SimParams {
  public:
    SimParams();
    SimParams(const SimParams&) = delete;
    SimParams& operator=(const SimParams&) = delete;

    // True when `code` is a parameter command (acknowledged whatever its payload holds).
    static bool IsParameterCode(uint8_t code);
    // Applies one parameter command; a short payload or an index the box lacks does nothing.
    void Apply(uint8_t code, std::span<const uint8_t> payload);

    UnitImage& Image() { return model_.image; }
    const UnitImage& Image() const { return model_.image; }

    // Test signal chosen with CM_MCS_WORK_MODE: 0 the analog inputs, 1 pink, 2 white, 3 sine.
    int TestSignal() const { return testSignal_; }
    void ResetTestSignal() { testSignal_ = 0; }

  private:
    class StoreOnlyHost : public ModelHost {
      public:
        void SendCommand(const LCmd&, bool) override {}
        bool IsRefreshing() const override { return true; }
    };

    void ApplyCut(uint8_t code, std::span<const uint8_t> p);
    void ApplyEcho(uint8_t code, std::span<const uint8_t> p);
    void ApplyExciterBand(std::span<const uint8_t> p);
    void ApplySystem(uint8_t code, std::span<const uint8_t> p);

    StoreOnlyHost host_;
    LUnitControl model_;
    int testSignal_ = 0;
};

} // namespace kv90
