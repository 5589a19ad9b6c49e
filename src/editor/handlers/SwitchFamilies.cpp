/*
 * Connects the checkable strip buttons to the model and shows the model's state on them. The
 * constructor finds the buttons by object name, connects their clicks and registers one refresh
 * for each of three frames. A click writes to the model; the mute and captioned buttons are then
 * set along with any mirror or caption they have. In the other direction the Refresh methods and
 * ParamChanged read the model and go through the same Show helpers, so a state looks the same
 * whichever way it arrived.
 */
#include "editor/handlers/SwitchFamilies.h"

#include "editor/EditorContext.h"
#include "editor/params/ControlTable.h"
#include "editor/texts/Texts.h"
#include "model/LUnitControl.h"

#include <QPushButton>

namespace kv90 {

namespace {

struct MuteNames {
    MuteTarget target;
    const char* page;
    const char* mirror;
};
// A new mute target needs a row here, as the constructor and both mute refresh paths work from the
// list built out of this table.
constexpr MuteNames kMutes[] = {
    {MuteTarget::Out1Left, "rzbGainMuteOut1", "rzbGainMuteBackupOut1"},
    {MuteTarget::Out1Right, "rzbGainMuteOut1R", "rzbGainMuteBackupOut1R"},
    {MuteTarget::Out2, "rzbGainMuteOut2", "rzbGainMuteBackupOut2"},
    {MuteTarget::Out3, "rzbGainMuteOut3", "rzbGainMuteBackupOut3"},
    {MuteTarget::Out4Left, "rzbGainMuteOut4", "rzbGainMuteBackupOut4"},
    {MuteTarget::Out4Right, "rzbGainMuteOut4R", "rzbGainMuteBackupOut4R"},
    {MuteTarget::All, "rzbAllMute", nullptr},
};

QString Suffix(int channel) {
    return QString::fromStdString(ChannelSuffix(channel));
}

// setChecked does not emit clicked, so showing a state here does not run the click slots and write
// back to the model. A button that was not found is passed over.
void SetDown(QPushButton* b, bool down) {
    if (b) b->setChecked(down);
}

} // namespace

SwitchFamilies::SwitchFamilies(EditorContext& editor) : ControlFamily(editor) {
    // The list is filled completely before the next loop connects anything. The slots keep
    // references to its elements, and a later push_back could move them.
    for (const MuteNames& n : kMutes) {
        Mute m{n.target, Find<QPushButton>(n.page),
               n.mirror ? Find<QPushButton>(n.mirror) : nullptr};
        mutes_.push_back(m);
    }
    for (const Mute& m : mutes_)
        for (QPushButton* b : {m.page, m.mirror})
            if (b)
                connect(b, &QPushButton::clicked, this,
                        [this, &m](bool down) { MuteClicked(m, down); });

    // Channels 0 and 1 are the microphones and 3 to 6 the outputs; channel 2, the music, has no
    // polarity switch here. Both microphones share the SID_MIC_INV texts, while an output takes
    // its own number: channel 3 gives SID_OUT1_INV_ON and channel 6 gives SID_OUT4_INV_ON.
    for (int ch : {0, 1, 3, 4, 5, 6}) {
        const bool mic = ch < 2;
        const std::string key = mic ? "SID_MIC_INV" : "SID_OUT" + std::to_string(ch - 2) + "_INV";
        polarity_.push_back({ch, Find<QPushButton>((mic ? "rzbInv" : "rzbPhase") + Suffix(ch)),
                             key + "_ON", key + "_OFF"});
    }
    for (int ch : {0, 1, 2}) {
        const std::string key = ch < 2 ? "SID_MIC_GATE" : "SID_MUSIC_GATE";
        gates_.push_back(
            {ch, Find<QPushButton>("rzbGate" + Suffix(ch)), key + "_ON", key + "_OFF"});
    }
    // As with the mutes, the slots refer to elements of polarity_, so it must keep its size from
    // here on. The same holds for gates_ below.
    for (Captioned& c : polarity_)
        if (c.button)
            connect(c.button, &QPushButton::clicked, this, [this, &c](bool down) {
                // The button has already toggled itself when clicked arrives, so this call mainly
                // swaps the caption to match.
                ShowCaptioned(c, down, GetTexts());
                Model().SetPolarity(ChannelIndex(c.channel), down ? 1 : 0);
            });
    for (Captioned& c : gates_)
        if (c.button)
            connect(c.button, &QPushButton::clicked, this, [this, &c](bool down) {
                ShowCaptioned(c, down, GetTexts());
                Model().SetGate(ChannelIndex(c.channel), down ? 1 : 0);
            });

    // Feedback suppression: one radio group per microphone, the level is the button's tag.
    for (int ch : {0, 1})
        for (int level = 0; level < kFbtLevels; ++level)
            if (auto* b = fbt_[ch][level] =
                    Find<QPushButton>(QString("rzbFbtLevel%1").arg(level) + Suffix(ch)))
                connect(b, &QPushButton::clicked, this,
                        [this, ch, level] { Model().SetFbt(ChannelIndex(ch), level); });

    // Music input: the music page's buttons and the gain page's mirrors.
    for (int side = 0; side < 2; ++side)
        for (int source = 0; source <= 4; ++source)
            sources_[side].push_back(
                Find<QPushButton>(QString(side == 0 ? "rzbIn%1" : "rzbBackupIn%1").arg(source)));
    // The position in sources_ is the source number, 0 to 4. Buttons that were not found stay in
    // the list as null, since leaving them out would shift the numbers after them.
    for (int side = 0; side < 2; ++side)
        for (int source = 0; source <= 4; ++source)
            if (QPushButton* b = sources_[side][size_t(source)])
                connect(b, &QPushButton::clicked, this, [this, side, source] {
                    // A click that comes in while the controls are being refreshed must not be
                    // stored as a choice of the user.
                    if (Refreshing()) return;
                    QPushButton* mirror = sources_[1 - side][size_t(source)];
                    if (!mirror) return;
                    Model().SetMusicSource(source);
                    Quietly([mirror] { mirror->setChecked(true); });
                });

    editor.Refresh().Add(RefreshFrame::kInputs, [this] { RefreshInputs(); });
    editor.Refresh().Add(RefreshFrame::kOutputStrips, [this] { RefreshOutputs(); });
    editor.Refresh().Add(RefreshFrame::kMutes, [this] { RefreshMutes(); });
}

void SwitchFamilies::MuteClicked(const Mute& mute, bool down) {
    if (!mute.mirror && mute.target != MuteTarget::All) return;
    // The new state is stored first, because ShowMute reads it back from the model to set both the
    // page's button and its mirror.
    Model().SetMute(mute.target, down);
    ShowMute(mute);
}

void SwitchFamilies::ShowMute(const Mute& mute) {
    const bool on = Model().GetMute(mute.target);
    SetDown(mute.page, on);
    SetDown(mute.mirror, on);
}

void SwitchFamilies::ShowCaptioned(Captioned& c, bool down, Texts& texts) {
    if (!c.button) return;
    // Changes nothing after a click, but a refresh or a parameter change arrives with the button
    // still in its old state.
    c.button->setChecked(down);
    // Bound, so the caption follows a language switch.
    texts.Bind(c.button, down ? c.onKey : c.offKey);
}

void SwitchFamilies::ShowPolarity(Captioned& c) {
    ShowCaptioned(c, Model().GetPolarity(ChannelIndex(c.channel)), GetTexts());
}

void SwitchFamilies::ShowGate(Captioned& c) {
    ShowCaptioned(c, Model().GetGate(ChannelIndex(c.channel)) != 0, GetTexts());
}

void SwitchFamilies::ShowFbt(int channel) {
    const int level = Model().image.inputs[channel].fbtLevel;
    // A level beyond the buttons has none to press.
    if (level >= 0 && level < kFbtLevels) SetDown(fbt_[channel][level], true);
}

void SwitchFamilies::ShowMusicSource() {
    // As a size_t a negative source would become a huge number, so the one comparison with the
    // list size keeps out values on both sides of 0 to 4.
    const size_t source = Model().image.inputs[2].musicSource;
    for (auto& side : sources_)
        if (source < side.size()) SetDown(side[source], true);
}

// Shows the polarity of channels 0 and 1 only. The outputs' entries in the same list belong to
// another frame and are shown by RefreshOutputs.
void SwitchFamilies::RefreshInputs() {
    for (Captioned& c : polarity_)
        if (c.channel < 2) ShowPolarity(c);
    for (int ch : {0, 1})
        ShowFbt(ch);
    for (Captioned& c : gates_)
        ShowGate(c);
    ShowMusicSource();
}

void SwitchFamilies::RefreshOutputs() {
    for (Captioned& c : polarity_)
        if (c.channel >= 3) ShowPolarity(c);
}

void SwitchFamilies::RefreshMutes() {
    for (const Mute& m : mutes_)
        ShowMute(m);
}

// Redraws just the switch a single parameter belongs to. Mutes are matched by the key's index,
// polarity, gate and feedback suppression by its channel, and the music source needs neither.
// Other families are ignored.
void SwitchFamilies::ParamChanged(const ParamKey& key) {
    switch (key.family) {
    case ParamFamily::Mute:
        for (const Mute& m : mutes_)
            if (ToInt(m.target) == key.index) ShowMute(m);
        break;
    case ParamFamily::Polarity:
        for (Captioned& c : polarity_)
            if (c.channel == key.channel) ShowPolarity(c);
        break;
    case ParamFamily::Gate:
        for (Captioned& c : gates_)
            if (c.channel == key.channel) ShowGate(c);
        break;
    case ParamFamily::Fbt:
        if (key.channel == 0 || key.channel == 1) ShowFbt(key.channel);
        break;
    case ParamFamily::MusicSource:
        ShowMusicSource();
        break;
    default:
        break;
    }
}

} // namespace kv90
