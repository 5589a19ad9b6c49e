// The music channel's own controls: the VOD and BGM pre-gains, and the key shift stepped by
// its two buttons (b5 .. Normal .. #5).
#pragma once

#include "editor/handlers/ControlFamily.h"

class QSpinBox;

namespace kv90 {

class MusicFamilies : public ControlFamily {
    Q_OBJECT
  public:
    explicit MusicFamilies(EditorContext& editor);

    void Refresh();
    void ParamChanged(const ParamKey& key) override;

  private:
    void ShowPreGain(int index);
    void ShiftKey(int delta);
    void ShowKeyShift(int value);

    QSlider* preGains_[2]{};
    QWidget* preGainFields_[2]{};
    QSpinBox* keyShift_ = nullptr;
    QWidget* keyShiftText_ = nullptr;
};

} // namespace kv90
