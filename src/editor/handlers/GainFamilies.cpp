#include "editor/handlers/GainFamilies.h"

#include "editor/MainWindow.h"
#include "model/LUnitControl.h"

#include <QSlider>

namespace kv90 {

GainFamilies::GainFamilies(MainWindow& window) : ControlFamily(window) {
    LUnitControl& m = Model();
    rows_ = {
        {{"isGainInC", "isGainBackupInC", "isGainExtraInC"},
         {"cvdGainInC", "cvdGainBackupInC", "lbGainExtraNumInC"},
         [&m] { return m.GetGain(ChannelIndex::InC); },
         [&m] { return m.GetLimit(ChannelIndex::InC); },
         [&m](int v) { m.SetGain(ChannelIndex::InC, v); },
         {ParamFamily::Gain, ToInt(ChannelIndex::InC)}},
        {{"isGainOut5", "isGainBackupOut5", "isGainExtraOut5"},
         {"cvdGainOut5", "cvdGainBackupOut5", "lbGainExtraNumOut5"},
         [&m] { return m.GetVolume(ChannelIndex::Out5); },
         [&m] { return m.GetLimit(ChannelIndex::Out5); },
         [&m](int v) { m.SetVolume(ChannelIndex::Out5, v); },
         {ParamFamily::Volume, ToInt(ChannelIndex::Out5)}},
        {{"isMicVol", "isMicVolBackup1", "isMicVolBackup2", "isMicVolExtra"},
         {"cvdMicVol", "cvdMicVolBackup1", "cvdMicVolBackup2", "lbMicVolExtraNum"},
         [&m] { return m.GetVolume(ChannelIndex::InA); },
         [&m] { return m.GetLimit(ChannelIndex::InA); },
         [&m](int v) { m.SetVolume(ChannelIndex::InA, v); },
         {ParamFamily::Volume, ToInt(ChannelIndex::InA)}},
    };
    for (const Row& row : rows_)
        for (size_t i = 0; i < row.sliders.size(); ++i)
            if (auto* s = Find<QSlider>(row.sliders[i]))
                connect(s, &QSlider::valueChanged, this,
                        [this, &row, i](int v) { Changed(row, i, v); });
    for (int ch : {0, 1})
        if (auto* s = Find<QSlider>(ch == 0 ? "isGainInA" : "isGainInB"))
            connect(s, &QSlider::valueChanged, this, [this, ch](int v) { MicGainChanged(ch, v); });
    window.Refresh().Add(RefreshFrame::kInputs, [this] { Refresh(); });
}

void GainFamilies::Changed(const Row& row, size_t member, int value) {
    auto* sender = Find<QSlider>(row.sliders[member]);
    const int cap = row.cap();
    if (value > cap) {
        // The gain stops at its limiter; the slider's own handler runs again with the cap.
        if (sender) sender->setValue(cap);
        return;
    }
    row.set(value);
    ShowRow(row, value);
}

void GainFamilies::ShowRow(const Row& row, int value) {
    for (size_t i = 0; i < row.sliders.size(); ++i) {
        Show(Find<QSlider>(row.sliders[i]), value);
        ShowText(Find<QWidget>(row.fields[i]), QString::number(value));
    }
}

void GainFamilies::MicGainChanged(int channel, int value) {
    ShowText(Find<QWidget>(channel == 0 ? "cvdGainInA" : "cvdGainInB"), QString::number(value));
    Model().SetGain(ChannelIndex(channel), value);
}

void GainFamilies::Refresh() {
    for (const Row& row : rows_)
        ShowRow(row, row.value());
    for (int ch : {0, 1}) {
        const int v = Model().GetGain(ChannelIndex(ch));
        Show(Find<QSlider>(ch == 0 ? "isGainInA" : "isGainInB"), v);
        ShowText(Find<QWidget>(ch == 0 ? "cvdGainInA" : "cvdGainInB"), QString::number(v));
    }
}

void GainFamilies::ParamChanged(const ParamKey& key) {
    for (const Row& row : rows_)
        if (row.key == key) ShowRow(row, row.value());
    if (key.family == ParamFamily::Gain && (key.channel == 0 || key.channel == 1)) {
        const int v = Model().GetGain(ChannelIndex(key.channel));
        Show(Find<QSlider>(key.channel == 0 ? "isGainInA" : "isGainInB"), v);
        ShowText(Find<QWidget>(key.channel == 0 ? "cvdGainInA" : "cvdGainInB"), QString::number(v));
    }
}

} // namespace kv90
