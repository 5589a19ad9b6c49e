/*
 * Ties the six reverb sliders to the reverb words in the model, in both directions. A slider move
 * goes through Changed, which shows the text and stores the value. Model changes come back through
 * Refresh, for the whole effects frame, or ParamChanged, for one word. Two sliders are also
 * watched by the shared SendOnRelease, which runs Changed again once the key or mouse button is
 * let go.
 */
#include "editor/handlers/ReverbFamily.h"

#include "editor/EditorContext.h"
#include "editor/handlers/SendOnRelease.h"
#include "model/LUnitControl.h"
#include "model/ReverbWords.h"
#include "model/ValueScales.h"

#include <QSlider>

namespace kv90 {

ReverbFamily::ReverbFamily(EditorContext& editor, SendOnRelease& held)
    : ControlFamily(editor), held_(held) {
    using W = ReverbWord;
    controls_ = {
        {W::Level, ReverbLevelText, false}, {W::Time, ReverbTimeText, false},
        {W::PreDelay, EchoTimeText, true},  {W::Exciter, ReverbExciterText, false},
        {W::Space, ReverbSpaceText, false}, {W::Reflect, ReverbReflectText, false},
    };
    const char* names[] = {"RvbGain",    "RvbTime",   "RvbPreDelay",
                           "RvbExciter", "RvbStereo", "RvbReflect"};
    for (size_t i = 0; i < controls_.size(); ++i) {
        // The slots below keep a reference to this element, so controls_ must not grow or be
        // reassigned once they are connected.
        Control& c = controls_[i];
        c.slider = Find<QSlider>(QString("is") + names[i]);
        c.value = Find<QWidget>(QString("cvd") + names[i]);
        if (!c.slider) continue;
        connect(c.slider, &QSlider::valueChanged, this, [this, &c](int v) { Changed(c, v); });
        // The exciter is sent on every move and once more when let go.
        if (c.onRelease || c.word == W::Exciter)
            held_.Watch(c.slider, [this, &c] {
                if (Alive()) Changed(c, c.slider->value());
            });
    }
    editor.Refresh().Add(RefreshFrame::kEffects, [this] { Refresh(); });
}

void ReverbFamily::Changed(const Control& c, int value) {
    ShowValue(c.slider, c.value, QString::fromStdString(c.text(value)));
    // SendOnRelease clears its held flag before it calls back, so the run at release gets past
    // this test and stores normally.
    if (c.onRelease && held_.Held()) {
        Quietly([&] { Store(c.word, value); });
        return;
    }
    Store(c.word, value);
}

int ReverbFamily::Value(ReverbWord word) const {
    return ReverbWordValue(Model().image.effects, word);
}

void ReverbFamily::Store(ReverbWord word, int value) {
    SetReverbWord(Model(), word, value);
}

void ReverbFamily::ShowControl(const Control& c) {
    const int v = Value(c.word);
    Show(c.slider, v);
    ShowValue(c.slider, c.value, QString::fromStdString(c.text(v)));
}

void ReverbFamily::Refresh() {
    for (const Control& c : controls_)
        ShowControl(c);
}

void ReverbFamily::ParamChanged(const ParamKey& key) {
    if (key.family != ParamFamily::Reverb) return;
    // Only the control whose word equals the index is redrawn; an index that matches none changes
    // nothing.
    for (const Control& c : controls_)
        if (int(c.word) == key.index) ShowControl(c);
}

} // namespace kv90
