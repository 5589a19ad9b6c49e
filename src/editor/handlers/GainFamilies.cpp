/*
 * Ties the gain sliders and their value fields to the model. Each capped gain is a row of mirrored
 * sliders with functions that read, limit and write its model value; the two microphone gains
 * stand apart, with one slider each and no cap. A user's move is written to the model and shown on
 * the whole row, while refreshes and model notices read the model and show the result.
 */
#include "editor/handlers/GainFamilies.h"

#include "editor/EditorContext.h"
#include "model/LUnitControl.h"

#include <QSlider>

namespace kv90 {

GainFamilies::GainFamilies(EditorContext& editor) : ControlFamily(editor) {
    // The functions stored in the rows hold this reference, so the model must outlive them.
    LUnitControl& m = Model();
    struct Names {
        std::vector<QString> sliders, fields;
    };
    // Same order as the rows below, since the two are paired by index: names[1] supplies the
    // widgets of the Out5 volume row.
    const Names names[] = {
        {{"isGainInC", "isGainBackupInC", "isGainExtraInC"},
         {"cvdGainInC", "cvdGainBackupInC", "lbGainExtraNumInC"}},
        {{"isGainOut5", "isGainBackupOut5", "isGainExtraOut5"},
         {"cvdGainOut5", "cvdGainBackupOut5", "lbGainExtraNumOut5"}},
        {{"isMicVol", "isMicVolBackup1", "isMicVolBackup2", "isMicVolExtra"},
         {"cvdMicVol", "cvdMicVolBackup1", "cvdMicVolBackup2", "lbMicVolExtraNum"}},
    };
    rows_ = {
        {{},
         {},
         [&m] { return m.GetGain(ChannelIndex::InC); },
         [&m] { return m.GetLimit(ChannelIndex::InC); },
         [&m](int v) { m.SetGain(ChannelIndex::InC, v); },
         {ParamFamily::Gain, ToInt(ChannelIndex::InC)}},
        {{},
         {},
         [&m] { return m.GetVolume(ChannelIndex::Out5); },
         [&m] { return m.GetLimit(ChannelIndex::Out5); },
         [&m](int v) { m.SetVolume(ChannelIndex::Out5, v); },
         {ParamFamily::Volume, ToInt(ChannelIndex::Out5)}},
        {{},
         {},
         [&m] { return m.GetVolume(ChannelIndex::InA); },
         [&m] { return m.GetLimit(ChannelIndex::InA); },
         [&m](int v) { m.SetVolume(ChannelIndex::InA, v); },
         {ParamFamily::Volume, ToInt(ChannelIndex::InA)}},
    };
    for (size_t r = 0; r < rows_.size(); ++r) {
        // The slider connections keep this reference, so rows_ must not grow or be reassigned once
        // the loop has run.
        Row& row = rows_[r];
        for (size_t i = 0; i < names[r].sliders.size(); ++i) {
            // A slider that is not found still takes its place, which keeps index i pointing at
            // the matching field.
            row.sliders.push_back(Find<QSlider>(names[r].sliders[i]));
            row.fields.push_back(Find<QWidget>(names[r].fields[i]));
            if (QSlider* s = row.sliders.back())
                connect(s, &QSlider::valueChanged, this,
                        [this, &row, i](int v) { Changed(row, i, v); });
        }
    }
    for (int ch : {0, 1}) {
        micGains_[ch] = Find<QSlider>(ch == 0 ? "isGainInA" : "isGainInB");
        micGainFields_[ch] = Find<QWidget>(ch == 0 ? "cvdGainInA" : "cvdGainInB");
        if (micGains_[ch])
            connect(micGains_[ch], &QSlider::valueChanged, this,
                    [this, ch](int v) { MicGainChanged(ch, v); });
    }
    editor.Refresh().Add(RefreshFrame::kInputs, [this] { Refresh(); });
}

void GainFamilies::Changed(const Row& row, size_t member, int value) {
    // Read anew on each move, so a changed limiter counts from the next one. With a cap of 60, a
    // move to 75 returns before the model is written; setValue(60) then calls this again, and 60
    // is stored and shown.
    const int cap = row.cap();
    if (value > cap) {
        // The gain stops at its limiter; the slider's own handler runs again with the cap.
        if (QSlider* sender = row.sliders[member]) sender->setValue(cap);
        return;
    }
    row.set(value);
    ShowRow(row, value);
}

void GainFamilies::ShowRow(const Row& row, int value) {
    const QString text = QString::number(value);
    for (size_t i = 0; i < row.sliders.size(); ++i) {
        Show(row.sliders[i], value);
        ShowValue(row.sliders[i], row.fields[i], text);
    }
}

// The slider already stands at the value, so only its field is updated before the model is
// written.
void GainFamilies::MicGainChanged(int channel, int value) {
    ShowValue(micGains_[channel], micGainFields_[channel], QString::number(value));
    Model().SetGain(ChannelIndex(channel), value);
}

void GainFamilies::ShowMicGain(int channel, int value) {
    Show(micGains_[channel], value);
    ShowValue(micGains_[channel], micGainFields_[channel], QString::number(value));
}

// Values are shown as the model holds them; the cap is applied only to slider moves.
void GainFamilies::Refresh() {
    for (const Row& row : rows_)
        ShowRow(row, row.value());
    for (int ch : {0, 1})
        ShowMicGain(ch, Model().GetGain(ChannelIndex(ch)));
}

void GainFamilies::ParamChanged(const ParamKey& key) {
    for (const Row& row : rows_)
        if (row.key == key) ShowRow(row, row.value());
    // The channel test protects the two-element arrays; a Gain notice for InC is served by the
    // rows above.
    if (key.family == ParamFamily::Gain && (key.channel == 0 || key.channel == 1))
        ShowMicGain(key.channel, Model().GetGain(ChannelIndex(key.channel)));
}

} // namespace kv90
