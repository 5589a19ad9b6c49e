// The output mode (Auto, or Manual with Voice or Dance) and the microphone EQ bypass. In Auto
// the box chooses the output set itself, so the controls of the output sets are disabled; a
// chosen set is shown on the output pages and can be edited.
#pragma once

#include "editor/handlers/ControlFamily.h"

#include <vector>

namespace kv90 {

class LPowerButton;

class OutputModeFamily : public ControlFamily {
    Q_OBJECT
  public:
    explicit OutputModeFamily(EditorContext& editor);

    void Refresh();
    // Shows the output set now in use on the output pages (mixes, band editors, cut filters).
    void RefreshOutputs();
    // Enables or disables the controls of the output sets.
    void EnableOutputEditing(bool on);
    void ParamChanged(const ParamKey& key) override;

  private:
    enum Button { kAuto, kManual, kVoice, kDance };

    void AutoClicked();
    void ManualClicked();
    void SetClicked(int mode); // 1 Voice, 2 Dance
    void ShowButtons(int mode);

    LPowerButton* buttons_[4]{};
    LPowerButton* micEqBypass_ = nullptr;
    std::vector<QWidget*> setControls_; // what EnableOutputEditing switches
};

} // namespace kv90
