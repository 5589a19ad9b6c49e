/*
 * Switches the echo page between its mono and stereo layouts, following the model's echoStereo
 * word. ShowMode does the work, at a refresh or when a notification finds a mode other than the
 * one last shown.
 */
#include "editor/handlers/EchoFamily.h"

#include "editor/EditorContext.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"

namespace kv90 {

EchoFamily::EchoFamily(EditorContext& editor) : ControlFamily(editor) {
    // Names not found are left out, so ShowMode needs no null test for these.
    for (const char* name : {"lbEchoRepeat2", "isEchoRepeat2", "cvdEchoRepeat2", "lbEchoDelay2",
                             "isEchoDelay2", "cvdEchoDelay2"})
        if (auto* w = Find<QWidget>(name)) rightSide_.push_back(w);

    repeatTitle_ = Find<QWidget>("lbEchoRepeat");
    delayTitle_ = Find<QWidget>("lbEchoDelay");
    editor.Refresh().Add(RefreshFrame::kEffects, [this] { ShowMode(); });
}

// Nonzero counts as stereo and is remembered as 1, the form ParamChanged compares with.
void EchoFamily::ShowMode() {
    const bool stereo = Model().image.effects.echoStereo != 0;
    shownStereo_ = stereo ? 1 : 0;
    // Bind ties the title to a text id in place of a fixed string.
    if (repeatTitle_)
        GetTexts().Bind(repeatTitle_, stereo ? "SID_OUT5_REPEAT_STEREO" : "SID_OUT5_REPEAT_MONO");
    if (delayTitle_)
        GetTexts().Bind(delayTitle_, stereo ? "SID_OUT5_DELAY_STEREO" : "SID_OUT5_DELAY_MONO");
    for (QWidget* w : rightSide_)
        w->setVisible(stereo);
}

void EchoFamily::ParamChanged(const ParamKey& key) {
    // Every echo word gives this notice; the page changes only when the mode did.
    if (key.family != ParamFamily::Echo) return;
    if ((Model().image.effects.echoStereo != 0 ? 1 : 0) != shownStereo_) ShowMode();
}

} // namespace kv90
