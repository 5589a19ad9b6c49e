// The echo: level, repeats, delays, pre-delay and direct sound, whose values travel together
// in two commands (left or mono side, right side); the echo type; and the stereo/mono switch,
// which also shows or hides the right side.
#pragma once

#include "editor/handlers/ControlFamily.h"
#include "model/LUnitControl.h"

#include <string>
#include <vector>

class QPushButton;

namespace kv90 {

class SendOnRelease;

class EchoFamily : public ControlFamily {
    Q_OBJECT
  public:
    EchoFamily(EditorContext& editor, SendOnRelease& held);

    void Refresh();
    void ParamChanged(const ParamKey& key) override;

  private:
    struct Control {
        EchoWord word;
        std::string (*text)(int);
        bool delay; // sent when let go
        QSlider* slider = nullptr;
        QWidget* value = nullptr;
    };

    void Changed(const Control& c, int value);
    void ShowControl(const Control& c);
    void StereoClicked(int stereo);
    void ShowMode();

    SendOnRelease& held_;
    std::vector<Control> controls_;
    QPushButton* types_[2]{};         // rzbEchoType1, rzbEchoType2
    QPushButton* modes_[2]{};         // rzbEchoMono, rzbEchoStereo
    std::vector<QWidget*> rightSide_; // repeat and delay of the right side
    QWidget* repeatTitle_ = nullptr;  // lbEchoRepeat, named after the mode
    QWidget* delayTitle_ = nullptr;   // lbEchoDelay
};

} // namespace kv90
