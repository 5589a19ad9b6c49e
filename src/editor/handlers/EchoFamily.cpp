#include "editor/handlers/EchoFamily.h"

#include "editor/EditorContext.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"

#include <QPushButton>

namespace kv90 {

EchoFamily::EchoFamily(EditorContext& editor) : ControlFamily(editor) {
    for (const char* name : {"lbEchoRepeat2", "isEchoRepeat2", "cvdEchoRepeat2", "lbEchoDelay2",
                             "isEchoDelay2", "cvdEchoDelay2"})
        if (auto* w = Find<QWidget>(name)) rightSide_.push_back(w);

    repeatTitle_ = Find<QWidget>("lbEchoRepeat");
    delayTitle_ = Find<QWidget>("lbEchoDelay");
    types_[0] = Find<QPushButton>("rzbEchoType1");
    types_[1] = Find<QPushButton>("rzbEchoType2");
    modes_[0] = Find<QPushButton>("rzbEchoMono");
    modes_[1] = Find<QPushButton>("rzbEchoStereo");
    for (int tag : {0, 1}) {
        if (types_[tag])
            connect(types_[tag], &QPushButton::clicked, this,
                    [this, tag] { Model().SetEchoType(tag); });
        if (modes_[tag])
            connect(modes_[tag], &QPushButton::clicked, this, [this, tag] { StereoClicked(tag); });
    }
    editor.Refresh().Add(RefreshFrame::kEffects, [this] { ShowMode(); });
}

void EchoFamily::StereoClicked(int stereo) {
    Model().SetEchoStereo(stereo);
    ShowMode();
}

void EchoFamily::ShowMode() {
    const EffectRecord& e = Model().image.effects;
    const bool stereo = e.echoStereo != 0;
    if (modes_[stereo ? 1 : 0]) modes_[stereo ? 1 : 0]->setChecked(true);
    if (types_[e.echoType != 0 ? 1 : 0]) types_[e.echoType != 0 ? 1 : 0]->setChecked(true);
    if (repeatTitle_)
        GetTexts().Bind(repeatTitle_, stereo ? "SID_OUT5_REPEAT_STEREO" : "SID_OUT5_REPEAT_MONO");
    if (delayTitle_)
        GetTexts().Bind(delayTitle_, stereo ? "SID_OUT5_DELAY_STEREO" : "SID_OUT5_DELAY_MONO");
    for (QWidget* w : rightSide_)
        w->setVisible(stereo);
}

void EchoFamily::ParamChanged(const ParamKey& key) {
    // The mode's own clicks show themselves; this follows changes made elsewhere (a dialog).
    if (key.family != ParamFamily::Echo) return;
    const EffectRecord& e = Model().image.effects;
    const bool modeShown = modes_[1] && modes_[1]->isChecked() == (e.echoStereo != 0) &&
                           types_[1] && types_[1]->isChecked() == (e.echoType != 0);
    if (!modeShown) ShowMode();
}

} // namespace kv90
