// The box's meters: what its level reply (64) and the two short status replies carry.
//
// Each input has a signal source whose strength the caller sets; the levels follow the
// sources through the gains, volumes, mixes, mutes and compressors of the working image, and
// breathe a little from one request to the next so the meters move. Everything is computed
// from a request counter, so a given sequence of requests always gives the same bytes.
#pragma once

#include "model/UnitImage.h"
#include "protocol/LCmd.h"

#include <array>
#include <cstdint>

namespace kv90 {

enum class LevelSource : int { MicA, MicB, Vod, Bgm, Optical, Coax, Count };

class SimLevels {
  public:
    static constexpr size_t kReplySize = 44;

    SimLevels();

    // Linear amplitude (1.0 = full scale) of a source; 0 means no signal.
    void SetSource(LevelSource source, double amplitude);
    double Source(LevelSource source) const { return sources_[size_t(source)]; }

    // The capability bytes at the end of the level reply.
    void SetNetworkModule(bool present) { networkModule_ = present; }
    void SetFactoryLocked(bool locked) { factoryLocked_ = locked; }

    // Payload of reply 64; every call is one step of the breathing.
    Bytes LevelReply(const UnitImage& image, int testSignal);
    uint8_t CompressorMask(const UnitImage& image, int testSignal) const;
    // Bit 1: VOD input has signal; bit 2: BGM input has signal.
    uint8_t InputFlags() const;

    // Ten readings: mic A, mic B, music L/R, Out1 L/R, Out2, Out3, Out4 L/R.
    std::array<double, 10> Readings(const UnitImage& image, int testSignal, bool* compActive,
                                    unsigned step) const;
    // Three bytes in wire order for one reading (0xFF 0xFF 0xFF for silence).
    static std::array<uint8_t, 3> EncodeLevel(double linear);

  private:
    std::array<double, size_t(LevelSource::Count)> sources_{};
    bool networkModule_ = true;
    bool factoryLocked_ = false;
    unsigned step_ = 0;
};

} // namespace kv90
