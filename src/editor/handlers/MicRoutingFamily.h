// Microphone routing: the two microphones separate ("A B"), or linked into one channel edited
// on the mic A page ("A+B"). Linking copies one microphone over the other after the user
// confirms; the pages, captions and the gain page's mic plot follow the routing.
#pragma once

#include "editor/handlers/ControlFamily.h"

namespace kv90 {

class LPowerButton;
class MicRoutingDialog;

class MicRoutingFamily : public ControlFamily {
    Q_OBJECT
  public:
    explicit MicRoutingFamily(EditorContext& editor);

    void Refresh();
    MicRoutingDialog& Dialog() { return *dialog_; }

  private:
    void LinkClicked();
    void SeparateClicked();
    // Copies (0 A to B and link, 1 B to A and link, 2 A to B and separate), refreshes the
    // window from the model and shows the routing.
    void LinkOperation(int choice, bool linked);
    void Present(bool linked);

    LPowerButton* separate_ = nullptr; // vrbMicAorB
    LPowerButton* link_ = nullptr;     // vrbMicAandB
    // What the routing shows or hides, found once: every refresh presents the routing.
    LPowerButton* gainMicA_ = nullptr; // vrbFftGainMicA
    LPowerButton* gainMicB_ = nullptr; // vrbFftGainMicB
    QWidget* gainPairTitle_ = nullptr; // lbFftGainInA
    QWidget* plotTitleA_ = nullptr;    // lbFftChannelInA
    QWidget* levelTitleA_ = nullptr;   // lbGainInA
    MicRoutingDialog* dialog_ = nullptr;
    int micLinkChoice_ = 2; // the copy the dialog confirms
};

} // namespace kv90
