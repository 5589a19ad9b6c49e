// The level bars, compressor LEDs and music-input indicators, fed by the box's level replies
// three times a second.
#pragma once

#include "link/LevelPositions.h"
#include "link/LinkViews.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

class QWidget;

namespace kv90 {

class LUnitControl;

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
