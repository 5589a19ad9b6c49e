// The output strips Out1 .. Out4: the four mix levels (mirrored on the gain page, stored in
// the output set the output mode chooses), the delays with their times and distances (sent
// when the slider is let go) and the compressor thresholds.
#pragma once

#include "editor/handlers/ControlFamily.h"
#include "model/ParamIds.h"

#include <vector>

namespace kv90 {

class SendOnRelease;

class OutputFamilies : public ControlFamily {
    Q_OBJECT
  public:
    OutputFamilies(EditorContext& editor, SendOnRelease& held);

    void RefreshMixes();
    void RefreshStrips();
    void ParamChanged(const ParamKey& key) override;

  private:
    struct Mix {
        int channel = 0, index = 0; // index: 0 mic, 1 music, 2 echo, 3 reverb
        QSlider* page = nullptr;
        QSlider* mirror = nullptr;
        QWidget* pageField = nullptr;
        QWidget* mirrorField = nullptr;
    };
    struct Delay {
        DelayLine line{};
        QSlider* slider = nullptr;
        QWidget* time = nullptr;     // ms
        QWidget* distance = nullptr; // metres
    };
    struct Threshold {
        int channel = 0;
        QSlider* slider = nullptr;
        QWidget* field = nullptr;
    };

    void MixChanged(const Mix& mix, int value);
    void ShowMix(const Mix& mix, int value);
    void DelayChanged(const Delay& delay, int value);
    void ShowDelay(const Delay& delay, int value);
    void ThresholdChanged(const Threshold& t, int position);
    void ShowThreshold(const Threshold& t, int position);

    SendOnRelease& held_;
    std::vector<Mix> mixes_;
    std::vector<Delay> delays_;
    std::vector<Threshold> thresholds_;
};

} // namespace kv90
