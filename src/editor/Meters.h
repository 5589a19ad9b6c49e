// The level bars, compressor LEDs and music-input indicators, fed by the box's level replies
// three times a second.
#pragma once

#include "link/LinkViews.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

class QWidget;

namespace kv90 {

class LUnitControl;

// A 3-byte level of the reply (the upper bytes of a float, payload order x0 x1 x2) as a
// linear amplitude; FF FF FF is silence.
double DecodeLevel(uint8_t x0, uint8_t x1, uint8_t x2);
// Bar position 0..10 of a linear amplitude (10 above full scale, 0 at -72 dB and below).
int LevelPosition(double amplitude);
// The seven bar positions of a reply: mic A, mic B, music, Out1 .. Out4 (pairs averaged).
std::array<int, 7> LevelPositions(std::span<const uint8_t> payload);

class Meters : public MeterView {
  public:
    // `window` holds the bars, LEDs and buttons found by name; `onKeyShift` shows the box's
    // key shift when it differs from the model's, and again when the two agree after that.
    Meters(QWidget* window, std::function<void(int)> onKeyShift);
    // The model whose compressor ratios and key shift the replies are compared with.
    void SetModel(const LUnitControl* model) { model_ = model; }

    void ResetMeters() override;
    void LevelReply(std::span<const uint8_t> payload) override;
    void CompLedReply(uint8_t bits) override;
    void InputFlagsReply(uint8_t bits) override;

    // The compressor dialog's LED follows the output it serves (set by that dialog).
    std::function<void(int output, bool active)> onCompressorLed;

  private:
    void SetInputFlag(const char* page, const char* mirror, bool present, bool mirrors);

    QWidget* window_;
    const LUnitControl* model_ = nullptr;
    std::function<void(int)> onKeyShift_;
    bool keyShiftShown_ = false; // the display shows the box's key, not the model's
};

} // namespace kv90
