/*
 * Builds the equaliser handlers over one shared EqContext and passes the window's refreshes,
 * partial refreshes and model notices on to them. A whole refresh first drops waiting curve
 * redraws and clears the selection, then fills the controls by channel group, and selects the
 * first bands once the curves are rebuilt. A partial refresh does the same for the channels
 * listed, through FillChannels and RedrawChannels. Channel numbers coming from outside are checked
 * against 0..8 here before a handler sees them.
 */
#include "editor/handlers/EqFamilies.h"

#include "editor/Curves.h"
#include "editor/EditorContext.h"
#include "editor/dialogs/EqResetDialog.h"
#include "editor/handlers/EqBands.h"
#include "editor/handlers/EqButtons.h"
#include "editor/handlers/EqContext.h"
#include "editor/handlers/EqCutFilters.h"
#include "editor/handlers/EqDragging.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/LPowerButton.h"
#include "widgets/TMyPEQGain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace kv90 {

namespace {

// Before every other step of a refresh: no band is selected while the controls are filled.
constexpr int kEqSelectionStep = 0;
constexpr int kFirstOutput = 3, kLastOutput = 6;

} // namespace

EqFamilies::EqFamilies(EditorContext& editor)
    : ControlFamily(editor), context_(std::make_unique<EqContext>(editor)) {
    // Of() looks this object up by this name among the root's direct children, so the two strings
    // must stay equal.
    setObjectName("eqFamilies");
    resetDialog_ = new EqResetDialog(editor.GetTexts(), &editor.Root());
    // Each handler keeps references to those built before it (dragging uses both bands and cuts),
    // so the order here matters. The members are declared in the same order, which destroys the
    // users before what they refer to.
    bands_ = std::make_unique<EqBands>(*context_);
    cuts_ = std::make_unique<EqCutFilters>(*context_, *bands_);
    buttons_ = std::make_unique<EqButtons>(*context_, *bands_, *resetDialog_);
    drag_ = std::make_unique<EqDragging>(*context_, *bands_, *cuts_);

    SetFocusOrder();

    RefreshFrame& refresh = editor.Refresh();
    refresh.Add(kEqSelectionStep, [this] {
        // Edits still waiting for their timers belong to the model being replaced.
        bands_->DiscardPending();
        cuts_->DiscardPending();
        drag_->DiscardPending();
        bands_->ClearBandSelection();
    });
    // The three fill steps together cover channels 0 to 8 once each: 0-2 here, 7-8 with the
    // effects, 3-6 with the outputs.
    refresh.Add(RefreshFrame::kInputs, [this] {
        for (int ch : {0, 1, 2})
            Fill(ch);
    });
    refresh.Add(RefreshFrame::kEffects, [this] {
        for (int ch : {7, 8})
            Fill(ch);
    });
    refresh.Add(RefreshFrame::kOutputs, [this] {
        for (int ch = kFirstOutput; ch <= kLastOutput; ++ch)
            Fill(ch);
    });
    refresh.Add(RefreshFrame::kStatus, [this] { buttons_->ShowEqBypassAll(); });
    // After the curves are rebuilt from the filled editors.
    refresh.AddRedraw([this] { bands_->SelectFirstBands(); });
}

// Defined here because the header only forward-declares the handlers, and unique_ptr needs their
// complete types to delete them.
EqFamilies::~EqFamilies() = default;

EqFamilies* EqFamilies::Of(EditorContext& editor) {
    return editor.Root().findChild<EqFamilies*>("eqFamilies", Qt::FindDirectChildrenOnly);
}

void EqFamilies::SetFocusOrder() {
    // Tab walks the band trackbars, then the box that takes the band keys, then the cut
    // filters; the read-only value boxes are skipped.
    for (int ch = 0; ch < 9; ++ch) {
        EqChannel& e = context_->Channel(ch);
        QWidget* chain[] = {e.freq,        e.bw,           e.gain,    e.keyBox,      e.lowCut,
                            e.lowCutSlope, e.lowCutBypass, e.highCut, e.highCutSlope};
        QWidget* previous = nullptr;
        for (QWidget* w : chain) {
            // A control the channel lacks is skipped without breaking the chain: with no bw, freq
            // is followed directly by gain.
            if (!w) continue;
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
        }
        // The casts give the list one element type. Value boxes that are missing or are not line
        // edits fail the qobject_cast and are left alone.
        for (QWidget* text : {e.bwText, e.gainText, static_cast<QWidget*>(e.lowCutText),
                              static_cast<QWidget*>(e.highCutText)})
            if (qobject_cast<QLineEdit*>(text)) text->setFocusPolicy(Qt::NoFocus);
        // The box that takes the band keys is a stop of its own, after the band trackbars.
        if (e.keyBox) e.keyBox->setProperty("takesKeys", true);
    }
}

void EqFamilies::ClearBandSelection() {
    bands_->ClearBandSelection();
}

void EqFamilies::SelectFirstBands() {
    bands_->SelectFirstBands();
}

int EqFamilies::SelectedBand(int channel) const {
    if (channel < 0 || channel > 8) return -1;
    const EqChannel& e = context_->Channel(channel);
    // The lowest checked button wins; empty places in the list are passed over.
    for (int b = 0; b < int(e.bandButtons.size()); ++b)
        if (e.bandButtons[size_t(b)] && e.bandButtons[size_t(b)]->isChecked()) return b;
    return -1;
}

void EqFamilies::SelectBand(int channel, int band) {
    if (channel < 0 || channel > 8) return;
    bands_->PressBandButton(channel, band);
    bands_->ShowSelected(channel, band, false);
}

void EqFamilies::ResetChannelEq(int channel) {
    if (channel >= 0 && channel <= 8) buttons_->ResetChannelEq(channel);
}

// Neither drops waiting redraws nor silences the controls: the refresh steps and FillChannels see
// to that before calling it.
void EqFamilies::Fill(int channel) {
    bands_->FillEditor(channel);
    cuts_->Fill(channel);
}

void EqFamilies::FillChannels(std::initializer_list<int> channels) {
    bands_->DiscardPending();
    cuts_->DiscardPending();
    drag_->DiscardPending();
    // Must stay a named object: it has to live until the last channel is filled.
    const RefreshFrame::Scope quiet = Editor().Refresh().Quiet();
    for (int ch : channels)
        if (ch >= 0 && ch <= 8) Fill(ch);
}

void EqFamilies::RedrawChannels(std::initializer_list<int> channels) {
    Curves& curves = Editor().GetCurves();
    for (int ch : channels) {
        if (ch < 0 || ch > 8) continue;
        curves.RebuildChannel(ch);
        bands_->SelectFirstBand(ch);
    }
    // Once after the loop, so a single pass picks up all the rebuilt channels.
    curves.RefreshGainMirrors();
}

void EqFamilies::RefreshChannels(std::initializer_list<int> channels) {
    FillChannels(channels);
    // The quiet scope of FillChannels has ended by now, so this asks whether the caller itself is
    // inside a refresh.
    if (!Refreshing()) RedrawChannels(channels);
}

void EqFamilies::FlushCurves() {
    bands_->FlushPending();
    cuts_->FlushPending();
    drag_->FlushPending();
}

void EqFamilies::ParamChanged(const ParamKey& key) {
    // Our own writes show already; a refresh shows everything at its end.
    if (context_->ownWrites > 0 || Refreshing()) return;
    if (key.channel < 0 || key.channel > 8) return;
    switch (key.family) {
    case ParamFamily::Band:
        bands_->ShowModelBand(key.channel, key.index);
        break;
    // Both cut filters share one call, since ShowModel brings the channel's controls and curve up
    // to date without being told which one changed.
    case ParamFamily::LowCut:
    case ParamFamily::HighCut:
        cuts_->ShowModel(key.channel);
        break;
    case ParamFamily::EqBypass:
        buttons_->ShowEqBypass(key.channel);
        break;
    default:
        break;
    }
}

} // namespace kv90
