/*
 * Handles the choice of output mode and the microphone EQ bypass button. A click first sets the
 * buttons, then, if the mode really changes, stores it in the model, redraws the output pages for
 * a chosen set and enables or disables their controls. Refresh brings the same widgets in line
 * with the model without storing a mode. The list of controls to switch is collected once, in the
 * constructor.
 */
#include "editor/handlers/OutputModeFamily.h"

#include "editor/EditorContext.h"
#include "editor/handlers/EqFamilies.h"
#include "editor/params/ControlTable.h"
#include "model/LUnitControl.h"
#include "widgets/LPowerButton.h"

namespace kv90 {

OutputModeFamily::OutputModeFamily(EditorContext& editor) : ControlFamily(editor) {
    // The order must match the Button enum, whose values index buttons_.
    const char* names[] = {"vrbHiModeAuto", "vrbHiModeManual", "vrbHiModeVoice", "vrbHiModeDance"};
    for (int b = 0; b < 4; ++b)
        buttons_[b] = Find<LPowerButton>(names[b]);
    micEqBypass_ = Find<LPowerButton>("vrbMicEqBypass");
    if (buttons_[kAuto])
        connect(buttons_[kAuto], &LPowerButton::clicked, this, [this] { AutoClicked(); });
    if (buttons_[kManual])
        connect(buttons_[kManual], &LPowerButton::clicked, this, [this] { ManualClicked(); });
    if (buttons_[kVoice])
        connect(buttons_[kVoice], &LPowerButton::clicked, this, [this] { SetClicked(1); });
    if (buttons_[kDance])
        connect(buttons_[kDance], &LPowerButton::clicked, this, [this] { SetClicked(2); });
    if (micEqBypass_)
        connect(micEqBypass_, &LPowerButton::clicked, this, [this](bool on) {
            // A click that ends in the state the model already holds stores nothing.
            if (int(on) != Model().image.system.micEqBypass) Model().SetMicEqBypass(on ? 1 : 0);
        });

    // The controls of the output sets, Out1 .. Out4.
    for (int ch = 3; ch <= 6; ++ch) {
        const QString s = QString::fromStdString(ChannelSuffix(ch));
        QStringList names;
        // With the suffix Out1 this gives isMicBalOut1, isMicBalBackupOut1 and so on, 16 names per
        // channel, and the band editor adds 9 more. Names without a widget are left out, so
        // EnableOutputEditing needs no null check.
        for (const char* mix : {"Mic", "Music", "Echo", "Rvb"})
            for (const char* part : {"is", "cvd"})
                names << part + QString(mix) + "Bal" + s << part + QString(mix) + "BalBackup" + s;
        names << "peqPeq" + s << "fftDraw" + s << "isEqFreq" + s << "isEqBw" + s << "isEqGain" + s
              << "vrbEqReset" + s << "cvdEqFreq" + s << "cvdEqBw" + s << "cvdEqGain" + s;
        for (const QString& n : names)
            if (auto* w = Find<QWidget>(n)) setControls_.push_back(w);
    }
    for (const char* name : {"isLowCutFreqOut3", "rzcLowCutSlopOut3", "rzbLowCutBypassOut3",
                             "isHighCutFreqOut3", "rzcHighCutSlopOut3"})
        if (auto* w = Find<QWidget>(name)) setControls_.push_back(w);

    editor.Refresh().Add(RefreshFrame::kOutputMode, [this] { Refresh(); });
}

// The buttons are set even when the mode stays the same, so a click on the active button cannot
// leave them wrong. The output pages are not redrawn; they keep their last values, disabled.
void OutputModeFamily::AutoClicked() {
    ShowButtons(0);
    if (Model().image.system.hiMode == 0) return;
    Model().SetHiMode(0);
    EnableOutputEditing(false);
}

void OutputModeFamily::ManualClicked() {
    const int mode = Model().image.system.hiMode;
    if (mode != 0) {
        // Already a set: the buttons show it again.
        ShowButtons(mode);
        return;
    }
    // Manual is not a mode of its own in the model: coming from Auto it starts with set 1, Voice.
    ShowButtons(1);
    Model().SetHiMode(1);
    RefreshOutputs();
    EnableOutputEditing(true);
}

void OutputModeFamily::SetClicked(int mode) {
    ShowButtons(mode);
    if (Model().image.system.hiMode == mode) return;
    // The mode goes to the model before the redraw, because the mixes are read from the set in
    // use.
    Model().SetHiMode(mode);
    RefreshOutputs();
    EnableOutputEditing(true);
}

// Mode 2, for example, lights Manual and Dance and turns Auto and Voice off. Mode 0 lights Auto
// alone and disables the two set buttons.
void OutputModeFamily::ShowButtons(int mode) {
    const bool automatic = mode == 0;
    auto set = [](LPowerButton* b, bool active) {
        if (b) b->SetActive(active);
    };
    set(buttons_[kAuto], automatic);
    set(buttons_[kManual], !automatic);
    set(buttons_[kVoice], mode == 1);
    set(buttons_[kDance], mode == 2);
    for (LPowerButton* b : {buttons_[kVoice], buttons_[kDance]})
        if (b) b->setEnabled(!automatic);
}

void OutputModeFamily::RefreshOutputs() {
    Editor().Refresh().RunOrder(RefreshFrame::kOutputs);
    // Curves rebuilt and band 1 selected again, so the band trackbars show the new set too.
    if (EqFamilies* eq = EqFamilies::Of(Editor())) eq->RedrawChannels({3, 4, 5, 6});
}

void OutputModeFamily::EnableOutputEditing(bool on) {
    for (QWidget* w : setControls_)
        w->setEnabled(on);
}

// Does not call RefreshOutputs, which would also redraw the EQ channels. The bypass button is
// updated in every mode, as it does not depend on the output set.
void OutputModeFamily::Refresh() {
    const int mode = Model().image.system.hiMode;
    ShowButtons(mode);
    if (mode == 0) {
        EnableOutputEditing(false);
    } else {
        // Runs inside the whole-window refresh; its curves are rebuilt at its end.
        Editor().Refresh().RunOrder(RefreshFrame::kOutputs);
        EnableOutputEditing(true);
    }
    if (micEqBypass_) micEqBypass_->SetActive(Model().image.system.micEqBypass != 0);
}

void OutputModeFamily::ParamChanged(const ParamKey& key) {
    if (key.family == ParamFamily::MicEqBypass && micEqBypass_)
        micEqBypass_->SetActive(Model().image.system.micEqBypass != 0);
}

} // namespace kv90
