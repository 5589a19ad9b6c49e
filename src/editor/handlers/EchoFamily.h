// What the echo's mono/stereo switch changes on the page besides the model: the right side
// shows only in stereo, and the left repeat and delay are named after the mode. The switch,
// the echo's type and its faders (level, repeats, delays, pre-delay, direct sound) are bound
// controls (params/ParamBinder.h).
#pragma once

#include "editor/handlers/ControlFamily.h"

#include <vector>

namespace kv90 {

class EchoFamily : public ControlFamily {
    Q_OBJECT
  public:
    explicit EchoFamily(EditorContext& editor);

    void ParamChanged(const ParamKey& key) override;

  private:
    void ShowMode();

    std::vector<QWidget*> rightSide_; // repeat and delay of the right side
    QWidget* repeatTitle_ = nullptr;  // lbEchoRepeat, named after the mode
    QWidget* delayTitle_ = nullptr;   // lbEchoDelay
    int shownStereo_ = -1;            // the mode the page shows; -1 before the first refresh
};

} // namespace kv90
