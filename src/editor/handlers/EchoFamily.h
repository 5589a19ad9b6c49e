// The echo's type and its stereo/mono switch, which also shows or hides the right side and
// names the repeat and delay after the mode. The echo's faders (level, repeats, delays,
// pre-delay, direct sound) are bound controls (params/ParamBinder.h).
#pragma once

#include "editor/handlers/ControlFamily.h"

#include <vector>

class QPushButton;

namespace kv90 {

class EchoFamily : public ControlFamily {
    Q_OBJECT
  public:
    explicit EchoFamily(EditorContext& editor);

    void ParamChanged(const ParamKey& key) override;

  private:
    void StereoClicked(int stereo);
    void ShowMode();

    QPushButton* types_[2]{};         // rzbEchoType1, rzbEchoType2
    QPushButton* modes_[2]{};         // rzbEchoMono, rzbEchoStereo
    std::vector<QWidget*> rightSide_; // repeat and delay of the right side
    QWidget* repeatTitle_ = nullptr;  // lbEchoRepeat, named after the mode
    QWidget* delayTitle_ = nullptr;   // lbEchoDelay
};

} // namespace kv90
