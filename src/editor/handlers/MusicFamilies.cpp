#include "editor/handlers/MusicFamilies.h"

#include "editor/EditorContext.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

namespace kv90 {

MusicFamilies::MusicFamilies(EditorContext& editor) : ControlFamily(editor) {
    // Index 0 is VOD (the box's DVD input), 1 BGM.
    const char* sliders[] = {"isDvdGain", "isBgmGain"};
    const char* fields[] = {"cvdDvdGain", "cvdBgmGain"};
    for (int i : {0, 1}) {
        preGains_[i] = Find<QSlider>(sliders[i]);
        preGainFields_[i] = Find<QWidget>(fields[i]);
        if (!preGains_[i]) continue;
        connect(preGains_[i], &QSlider::valueChanged, this, [this, i](int v) {
            if (!Refreshing()) Model().SetPreGain(i, v - preGains_[i]->minimum());
            ShowValue(preGains_[i], preGainFields_[i], QString::fromStdString(LevelText(v)));
        });
    }

    keyShift_ = Find<QSpinBox>("udKeyShiftInC");
    keyShiftText_ = Find<QWidget>("cvdKeyShiftInC");
    if (auto* b = Find<QPushButton>("rzsKeyShiftAddInC"))
        connect(b, &QPushButton::clicked, this, [this] { ShiftKey(1); });
    if (auto* b = Find<QPushButton>("rzsKeyShiftSubInC"))
        connect(b, &QPushButton::clicked, this, [this] { ShiftKey(-1); });

    editor.Refresh().Add(RefreshFrame::kInputs, [this] { Refresh(); });
}

void MusicFamilies::ShiftKey(int delta) {
    if (!keyShift_) return;
    if (auto* link = Find<QWidget>("rzbMenuLink")) link->setFocus();
    // The counter may show the box's own key (the meters report it), so the step starts there.
    const int v =
        std::clamp(keyShift_->value() + delta, keyShift_->minimum(), keyShift_->maximum());
    Model().SetKeyShift(v);
    ShowKeyShift(v);
}

void MusicFamilies::ShowKeyShift(int value) {
    if (keyShift_) {
        const QSignalBlocker block(keyShift_);
        keyShift_->setValue(value);
    }
    ShowText(keyShiftText_, QString::fromStdString(KeyShiftText(value)));
}

void MusicFamilies::ShowPreGain(int index) {
    const int v = Model().GetPreGain(index);
    Show(preGains_[index], v);
    ShowValue(preGains_[index], preGainFields_[index], QString::fromStdString(LevelText(v)));
}

void MusicFamilies::Refresh() {
    ShowPreGain(0);
    ShowPreGain(1);
    ShowKeyShift(Model().image.inputs[2].keyShift);
}

void MusicFamilies::ParamChanged(const ParamKey& key) {
    if (key.family == ParamFamily::PreGain && (key.index == 0 || key.index == 1))
        ShowPreGain(key.index);
    else if (key.family == ParamFamily::KeyShift)
        ShowKeyShift(Model().image.inputs[2].keyShift);
}

} // namespace kv90
