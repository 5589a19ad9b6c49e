#include "editor/handlers/EchoFamily.h"

#include "editor/EditorContext.h"
#include "editor/handlers/SendOnRelease.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"

#include <QPushButton>
#include <QSlider>

namespace kv90 {

namespace {

struct Names {
    const char* slider;
    const char* value;
};

} // namespace

EchoFamily::EchoFamily(EditorContext& editor, SendOnRelease& held)
    : ControlFamily(editor), held_(held) {
    using W = EchoWord;
    controls_ = {
        {W::Level, LevelText, false},     {W::PreDelay, EchoTimeText, true},
        {W::RepeatA, PercentText, false}, {W::DelayA, EchoTimeText, true},
        {W::RepeatB, PercentText, false}, {W::DelayB, EchoTimeText, true},
        {W::Direct, PercentText, false},
    };
    const Names names[] = {
        {"isEchoGain", "cvdEchoGain"},       {"isEchoPreDelay", "cvdEchoPreDelay"},
        {"isEchoRepeat", "cvdEchoRepeat"},   {"isEchoDelay", "cvdEchoDelay"},
        {"isEchoRepeat2", "cvdEchoRepeat2"}, {"isEchoDelay2", "cvdEchoDelay2"},
        {"isEchoDouble", "cvdEchoDouble"},
    };
    for (size_t i = 0; i < controls_.size(); ++i) {
        Control& c = controls_[i];
        c.slider = Find<QSlider>(names[i].slider);
        c.value = Find<QWidget>(names[i].value);
        if (!c.slider) continue;
        connect(c.slider, &QSlider::valueChanged, this, [this, &c](int v) { Changed(c, v); });
        if (c.delay)
            held_.Watch(c.slider, [this, &c] {
                if (Alive()) Changed(c, c.slider->value());
            });
    }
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
    editor.Refresh().Add(RefreshFrame::kEffects, [this] { Refresh(); });
}

void EchoFamily::Changed(const Control& c, int value) {
    ShowValue(c.slider, c.value, QString::fromStdString(c.text(value)));
    // A delay still held is only stored; it goes out when let go.
    if (c.delay && held_.Held())
        Model().StoreEchoWord(c.word, value);
    else
        Model().SetEchoWord(c.word, value);
}

void EchoFamily::StereoClicked(int stereo) {
    Model().SetEchoStereo(stereo);
    ShowMode();
}

void EchoFamily::ShowControl(const Control& c) {
    const int v = Model().GetEchoWord(c.word);
    Show(c.slider, v);
    ShowValue(c.slider, c.value, QString::fromStdString(c.text(v)));
}

void EchoFamily::ShowMode() {
    const EffectRecord& e = Model().image.effects;
    const bool stereo = e.echoStereo != 0;
    if (modes_[stereo ? 1 : 0]) modes_[stereo ? 1 : 0]->setChecked(true);
    if (types_[e.echoType != 0 ? 1 : 0]) types_[e.echoType != 0 ? 1 : 0]->setChecked(true);
    for (const Control& c : controls_)
        ShowControl(c);
    if (repeatTitle_)
        GetTexts().Bind(repeatTitle_, stereo ? "SID_OUT5_REPEAT_STEREO" : "SID_OUT5_REPEAT_MONO");
    if (delayTitle_)
        GetTexts().Bind(delayTitle_, stereo ? "SID_OUT5_DELAY_STEREO" : "SID_OUT5_DELAY_MONO");
    for (QWidget* w : rightSide_)
        w->setVisible(stereo);
}

void EchoFamily::Refresh() {
    ShowMode();
}

void EchoFamily::ParamChanged(const ParamKey& key) {
    // The echo's own edits show themselves; this follows changes made elsewhere (a dialog).
    if (key.family != ParamFamily::Echo) return;
    const EffectRecord& e = Model().image.effects;
    const bool modeShown = modes_[1] && modes_[1]->isChecked() == (e.echoStereo != 0) &&
                           types_[1] && types_[1]->isChecked() == (e.echoType != 0);
    if (!modeShown) {
        ShowMode();
        return;
    }
    for (const Control& c : controls_)
        if (c.slider && c.slider->value() != Model().GetEchoWord(c.word)) ShowControl(c);
}

} // namespace kv90
