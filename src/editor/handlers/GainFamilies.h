// The gains: the microphone gains, and the three capped gains that are mirrored on the gain
// page and the bottom strip (music gain, effect volume, microphone master volume). A capped
// gain never goes above its limiter: a move beyond it stops at the limiter.
#pragma once

#include "editor/handlers/ControlFamily.h"

#include <functional>
#include <vector>

namespace kv90 {

class GainFamilies : public ControlFamily {
    Q_OBJECT
  public:
    explicit GainFamilies(EditorContext& editor);

    void Refresh();
    void ParamChanged(const ParamKey& key) override;
    void ModelReset() override {} // the window's refresh shows everything

  private:
    struct Row {
        std::vector<QSlider*> sliders; // page control first, then the mirrors
        std::vector<QWidget*> fields;  // their value fields, in the same order
        std::function<int()> value;    // the model's value
        std::function<int()> cap;      // its limiter
        std::function<void(int)> set;  // the model's setter
        ParamKey key;                  // how the model announces it
    };

    void Changed(const Row& row, size_t member, int value);
    void ShowRow(const Row& row, int value);
    void MicGainChanged(int channel, int value);
    void ShowMicGain(int channel, int value);

    std::vector<Row> rows_;
    QSlider* micGains_[2]{};
    QWidget* micGainFields_[2]{};
};

} // namespace kv90
