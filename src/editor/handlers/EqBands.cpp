/*
 * Connects the band editor, trackbars, band buttons, plot and key box of nine channels with the
 * model. Trackbar moves and band keys collect in pending_ until a short timer runs FlushPending,
 * which puts them into the editor and calls BandEdited; edits in the table reach BandEdited
 * directly. That method corrects the row, stores it and redraws it. In the other direction,
 * FillBand copies model values into the editor with its signals blocked, so showing a band never
 * stores it. Selecting a band changes what is displayed, not the model.
 */
#include "editor/handlers/EqBands.h"

#include "editor/EditorContext.h"
#include "editor/handlers/EqContext.h"
#include "editor/pages/BandTable.h"
#include "model/ChannelCaps.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"
#include "response/ChannelResponse.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/TMyPEQGain.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QWheelEvent>
#include <algorithm>

namespace kv90 {

namespace {

constexpr int kShelfQIndex = 10; // Q 0.71, where a band lands when it becomes a shelf or cut
// Scroll position from which the wheel goes no further down.
constexpr int kScrollDownLimit = 530;

// The band editor's stored positions of one row.
PeqBandPositions RowOf(const TMyPEQGain& editor, int band) {
    // Frequency and gain positions count from 1 kHz and 0 dB, unlike the model's indexes, which
    // start at the bottom of their scales; BandEdited adds the offsets.
    return {editor.FreqPosition(band), editor.QPosition(band), editor.GainPosition(band),
            editor.GetTypeValue(band), editor.GetBypassValue(band)};
}

// The slider's signals are blocked, since valueChanged would run TrackbarChanged and treat the
// display as a user's move.
void ShowSlider(QSlider* slider, int position, const QString& text) {
    if (!slider) return;
    const QSignalBlocker block(slider);
    slider->setValue(position);
    slider->setToolTip(text);
}

} // namespace

EqBands::EqBands(EqContext& context) : c_(context) {
    // The single-shot timer gathers moves that arrive close together into one stored edit.
    tmEqCurve_.setSingleShot(true);
    tmEqCurve_.setInterval(1);
    connect(&tmEqCurve_, &QTimer::timeout, this, &EqBands::FlushPending);
    for (int ch = 0; ch < 9; ++ch) {
        EqChannel& e = c_.Channel(ch);
        if (e.editor) {
            // Signals are connected once per channel and carry the channel number; the handlers
            // look the channel up again when they run.
            connect(e.editor, &TMyPEQGain::OnChange, this, [this, ch] { BandEdited(ch); });
            connect(e.editor, &TMyPEQGain::OnEditMouseDown, this, [this, ch] {
                const int band = c_.Channel(ch).editor->GetNowIndex();
                PressBandButton(ch, band);
                ShowSelected(ch, band, false); // the focus stays in the clicked cell
            });
            // Tabbing into a row chooses its band, as a click into one of its cells does.
            connect(e.editor, &TMyPEQGain::RowEntered, this, [this, ch](int band) {
                PressBandButton(ch, band);
                ShowSelected(ch, band, false);
            });
        }
        for (int b = 0; b < int(e.bandButtons.size()); ++b)
            if (QPushButton* button = e.bandButtons[size_t(b)])
                connect(button, &QPushButton::clicked, this,
                        [this, ch, b] { ShowSelected(ch, b, true); });
        // The order has to match Field, because f is both the index here and the field passed on.
        const std::array<QSlider*, 3> sliders = {e.freq, e.bw, e.gain};
        for (int f = kFreq; f <= kGain; ++f)
            if (QSlider* s = sliders[size_t(f)])
                connect(s, &QSlider::valueChanged, this,
                        [this, ch, f](int v) { TrackbarChanged(ch, Field(f), v); });
        if (e.keyBox) e.keyBox->installEventFilter(this);
        if (e.plot) e.plot->installEventFilter(this);
        // Wheel events arrive at the scroll area's viewport, not at the area itself.
        if (e.bandScroll) e.bandScroll->viewport()->installEventFilter(this);
    }
    for (const char* name : {"rzbEqSelEcho", "rzbEqSelRvb"})
        if (auto* b = c_.Root().findChild<QPushButton*>(name))
            connect(b, &QPushButton::clicked, this,
                    [this, b] { SelectEffectList(b->property("tag").toInt()); });
    // Checked without a click, so SelectEffectList does not run and no focus moves at start-up.
    if (auto* echo = c_.Root().findChild<QPushButton*>("rzbEqSelEcho")) echo->setChecked(true);
}

// --- selection -------------------------------------------------------------------------------

void EqBands::ClearBandSelection() {
    for (int ch = 0; ch < 9; ++ch) {
        EqChannel& e = c_.Channel(ch);
        if (!e.editor || !e.BandButton(0)) break;
        PressBandButton(ch, -1);
        // With no band to read from, fixed resting values are shown: Q 0.4, 0 dB and 19.7 Hz.
        ShowBandOnSliders(ch, 0.4, 0.0, 19.7);
        e.editor->ParkNowIndex(kNoBandSelected);
        // The overlay of the former band goes first, then the total curve is drawn and the plot
        // widget updated.
        Plot& plot = c_.PlotOf(ch);
        plot.HideBandOverlay();
        plot.DrawTotal(ch);
        if (e.plot) e.plot->UpdateCurvePage();
    }
}

void EqBands::SelectFirstBands() {
    for (int ch = 0; ch < 9; ++ch)
        SelectFirstBand(ch);
}

// Does for band 0 what ShowSelected does, but presses the button itself and leaves the key help
// and the focus alone.
void EqBands::SelectFirstBand(int ch) {
    EqChannel& e = c_.Channel(ch);
    if (!e.editor || !e.BandButton(0)) return;
    PressBandButton(ch, 0);
    TMyPEQGain& ed = *e.editor;
    const double freq = ed.GetFreqValue(0), gain = ed.GetGainValue(0), q = ed.GetQValue(0);
    ed.SetNowIndex(0);
    ShowBandOnSliders(ch, q, gain, freq);
    Plot& plot = c_.PlotOf(ch);
    plot.DrawBandMarker(0, gain, BandMarkerKind(ch, 0));
    plot.ShowBandOverlay(ed.GetTypeValue(0), 0, gain, q);
    plot.DrawTotal(ch);
    if (e.plot) e.plot->UpdateCurvePage();
}

void EqBands::ShowBandOnSliders(int ch, double q, double gainDb, double freqHz) {
    // During a refresh the trackbars are left as they are.
    if (c_.Refreshing()) return;
    EqChannel& e = c_.Channel(ch);
    // The trackbars keep their positions in range; the texts follow the positions, except the
    // frequency, which shows the band's own.
    const QString freqText = QString::fromStdString(FreqText(IndexOfFreq(freqHz)));
    ShowSlider(e.freq, IndexOfFreq(freqHz), freqText);
    EqContext::ShowText(e.freqText, freqText);
    // The tooltip is left empty at first: its text depends on where the slider ends up after
    // limiting the position to its own range. An index beyond the slider's end therefore shows the
    // end value, not the one asked for.
    ShowSlider(e.gain, IndexOfGainDb(gainDb), QString());
    const QString gainText =
        QString::fromStdString(GainText(e.gain ? e.gain->value() : IndexOfGainDb(gainDb)));
    if (e.gain) e.gain->setToolTip(gainText);
    EqContext::ShowText(e.gainText, gainText);
    ShowSlider(e.bw, IndexOfQ(q), QString());
    const QString qText = QString::fromStdString(QText(e.bw ? e.bw->value() : IndexOfQ(q)));
    if (e.bw) e.bw->setToolTip(qText);
    EqContext::ShowText(e.bwText, qText);
}

void EqBands::FocusBandKeys(int ch) {
    // Before the window is up its controls may not take the focus.
    QLineEdit* box = c_.Channel(ch).keyBox;
    if (box && c_.Root().isVisible() && box->isEnabled()) box->setFocus(Qt::OtherFocusReason);
}

// Makes the band current in the editor, so later trackbar moves and keys apply to it, and shows it
// on trackbars and plot. It does not press the band button: a click has done so already, and other
// callers use PressBandButton first. An invalid band changes nothing.
void EqBands::ShowSelected(int ch, int band, bool takeKeys) {
    EqChannel& e = c_.Channel(ch);
    if (!e.editor || !e.ValidBand(band)) return;
    TMyPEQGain& ed = *e.editor;
    const double freq = ed.GetFreqValue(band), gain = ed.GetGainValue(band), q = ed.GetQValue(band);
    ed.SetNowIndex(band);
    ShowBandOnSliders(ch, q, gain, freq);
    Plot& plot = c_.PlotOf(ch);
    plot.DrawBandMarker(band, gain, BandMarkerKind(ch, band));
    plot.ShowBandOverlay(ed.GetTypeValue(band), band, gain, q);
    plot.DrawTotal(ch);
    if (e.plot) e.plot->UpdateCurvePage();
    if (e.keyHelp) e.keyHelp->setVisible(true);
    if (takeKeys) FocusBandKeys(ch);
}

// A negative band releases the pressed button, leaving none down.
void EqBands::PressBandButton(int ch, int band) {
    EqChannel& e = c_.Channel(ch);
    if (band >= 0) {
        if (QPushButton* b = e.BandButton(band)) b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button down; it lets go only while not exclusive.
    for (QPushButton* b : e.bandButtons) {
        if (!b || !b->isChecked()) continue;
        QButtonGroup* group = b->group();
        if (group) group->setExclusive(false);
        b->setChecked(false);
        if (group) group->setExclusive(true);
    }
}

// --- band edits ------------------------------------------------------------------------------

void EqBands::DrawBand(int ch, int band) {
    // Takes the values from the editor's row, so the row must be filled or corrected before this
    // is called.
    EqChannel& e = c_.Channel(ch);
    if (e.editor && e.ValidBand(band))
        SetBandSection(c_.PlotOf(ch), ch, band, RowOf(*e.editor, band));
}

// Brings the display in line with a row just stored. The band's own section is set before
// DrawTotal, which would otherwise draw the curve with the old band.
void EqBands::ShowEditedBand(int ch, int band) {
    EqChannel& e = c_.Channel(ch);
    if (!e.editor || !e.ValidBand(band)) return;
    const TMyPEQGain& ed = *e.editor;
    PressBandButton(ch, band);
    DrawBand(ch, band);
    const double gain = ed.GetGainValue(band), q = ed.GetQValue(band);
    Plot& plot = c_.PlotOf(ch);
    plot.ShowBandOverlay(ed.GetTypeValue(band), band, gain, q);
    plot.DrawTotal(ch);
    if (e.plot) e.plot->UpdateCurvePage();
    ShowBandOnSliders(ch, q, gain, ed.GetFreqValue(band));
}

// Copies the channel's bands from the model and makes the first one current; it draws nothing.
void EqBands::FillEditor(int ch) {
    EqChannel& e = c_.Channel(ch);
    if (!e.editor) return;
    e.editor->SetNowIndex(0);
    for (int b = 0; b < e.BandCount(); ++b)
        FillBand(ch, b);
}

void EqBands::FillBand(int ch, int band) {
    TMyPEQGain* editor = c_.Channel(ch).editor;
    const LUnitControl& m = c_.Model();
    const BandValue v = m.GetBand(ChannelIndex(ch), band);
    // The high half of gainFreq is the frequency index, the low half the gain index. In qType the
    // high byte is the type and the low byte the Q index: 0x010A is type 1 with Q index 10, which
    // is Q 0.71.
    const int freqIndex = int(v.gainFreq >> 16), gainIndex = int(v.gainFreq & 0xFFFF);
    // The editor's change handler would write the band back: the model keeps exactly what
    // the box holds, also values the editor cannot show (a type it does not list).
    const QSignalBlocker quiet(editor);
    // The frequency passes through float as in FlushPending, so one index gives the same number on
    // both ways into the editor.
    editor->SetEqParamValue(band, double(float(FreqOfIndex(freqIndex))), v.qType & 0xFF,
                            GainDbOfIndex(gainIndex), v.qType >> 8,
                            m.GetBandBypass(ChannelIndex(ch), band) ? 1 : 0);
}

// Shows a band whose model value has changed. The row and the curve are updated in any case;
// overlay and trackbars follow just when this band is the current one, so a change to another band
// does not disturb the selection.
void EqBands::ShowModelBand(int ch, int band) {
    EqChannel& e = c_.Channel(ch);
    if (!e.editor || !e.ValidBand(band)) return;
    FillBand(ch, band);
    DrawBand(ch, band);
    Plot& plot = c_.PlotOf(ch);
    if (e.editor->GetNowIndex() == band) {
        const TMyPEQGain& ed = *e.editor;
        plot.ShowBandOverlay(ed.GetTypeValue(band), band, ed.GetGainValue(band),
                             ed.GetQValue(band));
        ShowBandOnSliders(ch, ed.GetQValue(band), ed.GetGainValue(band), ed.GetFreqValue(band));
    }
    plot.DrawTotal(ch);
    if (e.plot) e.plot->UpdateCurvePage();
}

void EqBands::BandEdited(int ch) {
    // A drag stores the band itself.
    if (c_.dragSlot != kNoDrag || !c_.Alive()) return;
    EqChannel& e = c_.Channel(ch);
    if (!e.editor || !e.plot || !e.keyHelp) return;
    TMyPEQGain& ed = *e.editor;
    const int band = ed.GetNowIndex();
    // An index without a button is no band that could be stored.
    if (!e.BandButton(band)) return;
    ed.SetNowIndex(band);
    LUnitControl& m = c_.Model();
    const BandValue stored = m.GetBand(ChannelIndex(ch), band);
    // Read before SetBand overwrites it: comparing it with the editor's type is how a type change
    // is recognised.
    const int storedType = stored.qType >> 8;
    {
        // The corrections belong to this edit: the editor must not report them again.
        const QSignalBlocker quiet(e.editor);
        // The subwoofer channel has a lower top frequency; a higher entry is put back to that
        // limit in the editor, so the user sees what is stored.
        if (ch == kOut3 && ed.FreqPosition(band) + kFreqIndexAt1kHz > kSubwooferBandFreqIndexMax)
            ed.SetFreqValue(band, kSubwooferBandFreqMaxHz);
        // A bypass click leaves the Q alone, and SetBand is told that the bypass is what changed.
        const bool bypassChanged =
            (ed.GetBypassValue(band) != 0) != m.GetBandBypass(ChannelIndex(ch), band);
        const int type = ed.GetTypeValue(band);
        if (!bypassChanged && type >= 0) {
            // The Q follows a type change: a new peak takes the default band's Q, a new shelf
            // or cut 0.71, and shelves and cuts never go above Q 3.0.
            const int q = ed.QPosition(band);
            // Turning a peak with Q position 25 into a shelf sets 10. On the next edit the types
            // agree, so the user can then raise the Q again, up to the limit for shelves and cuts.
            // Changing from one non-peak type to another also sets 10.
            if (type == 0 && storedType != 0) {
                const int q0 = LUnitControl::DefaultBand(ChannelIndex(ch), band).qType & 0xFF;
                if (q != q0) ed.SetQValue(band, q0);
            } else if (type != 0 && type == storedType) {
                if (q > kQIndexMaxNonPeak) ed.SetQValue(band, kQIndexMaxNonPeak);
            } else if (type != 0 && q != kShelfQIndex) {
                ed.SetQValue(band, kShelfQIndex);
            }
        }
        // Read after the corrections, so the corrected values are the ones stored.
        const PeqBandPositions p = RowOf(ed, band);
        // A type the list cannot show stays as the model has it.
        const int typeByte = p.type >= 0 ? p.type : storedType;
        // Position 0 becomes the 1 kHz index in the high half, and 0 dB becomes kGainIndexZeroDb
        // in the low half. The clamps keep both inside their scales; a negative gain index would
        // otherwise spill into the frequency bits.
        const uint32_t gainFreq =
            uint32_t(std::clamp(p.freq + kFreqIndexAt1kHz, kFreqIndexMin, kFreqIndexMax)) << 16 |
            uint32_t(std::clamp(p.gain + kGainIndexZeroDb, 0, kGainIndexMax));
        // The shift binds tighter than the bar: type 1 with Q 10 gives 256 + 10 = 266, the 0x010A
        // that FillBand takes apart.
        const uint16_t qType = uint16_t(typeByte << 8 | std::clamp(p.q, 0, kQIndexMax));
        const OwnWrites own(c_);
        m.SetBand(ChannelIndex(ch), band, gainFreq, qType, p.bypass != 0, bypassChanged);
    }
    // While the window is refreshing the band is stored but not redrawn.
    if (c_.Refreshing()) return;
    ShowEditedBand(ch, band);
}

// --- trackbars and keys ----------------------------------------------------------------------

void EqBands::TrackbarChanged(int ch, Field field, int position) {
    // The field's text follows the slider at once; the band itself waits for the timer.
    // Programmatic moves during a refresh stop here.
    if (!c_.Alive() || c_.Refreshing()) return;
    EqChannel& e = c_.Channel(ch);
    QString text;
    switch (field) {
    case kFreq:
        text = QString::fromStdString(FreqText(position));
        EqContext::ShowText(e.freqText, text);
        if (e.freq) e.freq->setToolTip(text);
        break;
    case kQ:
        // Shelves and cuts stop at Q 3.0.
        if (e.editor && e.editor->GetTypeValue(e.editor->GetNowIndex()) != 0 &&
            position > kQIndexMaxNonPeak) {
            position = kQIndexMaxNonPeak;
            // Blocked so that pulling the slider back does not enter this handler a second time.
            const QSignalBlocker block(e.bw);
            e.bw->setValue(position);
        }
        text = QString::fromStdString(QText(position));
        EqContext::ShowText(e.bwText, text);
        if (e.bw) e.bw->setToolTip(text);
        break;
    case kGain:
        text = QString::fromStdString(GainText(position));
        EqContext::ShowText(e.gainText, text);
        if (e.gain) e.gain->setToolTip(text);
        break;
    }
    // Moves on another channel never wait behind this one's.
    if (pending_.channel >= 0 && pending_.channel != ch) FlushPending();
    pending_.channel = ch;
    // A later move of the same slider replaces the earlier position; moves of different fields are
    // kept side by side.
    pending_.set[size_t(field)] = true;
    pending_.position[size_t(field)] = position;
    // A running timer is not restarted, so a long continuous drag cannot keep putting off the
    // update.
    if (!tmEqCurve_.isActive()) tmEqCurve_.start();
}

// Also called directly, not just by the timer, hence the stop. pending_ is emptied before the band
// is stored, so a move arriving meanwhile starts a fresh burst and is not lost.
void EqBands::FlushPending() {
    tmEqCurve_.stop();
    const Pending p = pending_;
    pending_ = Pending{};
    if (p.channel < 0) return;
    TMyPEQGain* ed = c_.Channel(p.channel).editor;
    if (!ed) return;
    const int now = ed->GetNowIndex();
    {
        // Every value of the burst lands in the editor; the band is then stored once.
        const QSignalBlocker quiet(ed);
        // Fields that did not move keep the editor's value.
        if (p.set[kFreq]) ed->SetFreqValue(now, double(float(FreqOfIndex(p.position[kFreq]))));
        if (p.set[kQ]) ed->SetQValue(now, p.position[kQ]);
        if (p.set[kGain]) ed->SetGainValue(now, GainDbOfIndex(p.position[kGain]));
    }
    // The block kept the editor from reporting, so the edit is passed on by hand. A frequency and
    // a gain move in one burst end in a single SetBand.
    BandEdited(p.channel);
}

// Drops waiting moves without storing them, for when they must no longer reach the band.
void EqBands::DiscardPending() {
    tmEqCurve_.stop();
    pending_ = Pending{};
}

void EqBands::StepTrackbar(int ch, Field field, int steps) {
    EqChannel& e = c_.Channel(ch);
    QSlider* s = field == kFreq ? e.freq : field == kQ ? e.bw : e.gain;
    // setValue keeps the slider's range and raises valueChanged, so a key takes the same path as a
    // drag. At the end of the range nothing changes and nothing is stored.
    if (s && s->isEnabled() && steps != 0) s->setValue(s->value() + steps);
}

// Returns true when the key is used up. Left and right step the frequency, up and down the gain,
// plus and minus the Q.
bool EqBands::BandKey(int ch, int key) {
    switch (key) {
    case Qt::Key_Left:
        StepTrackbar(ch, kFreq, -1);
        return true;
    case Qt::Key_Right:
        StepTrackbar(ch, kFreq, 1);
        return true;
    case Qt::Key_Plus:
    // On common keyboards Equal is the Plus key without Shift, and Underscore is Minus with it, so
    // Shift does not matter.
    case Qt::Key_Equal:
        StepTrackbar(ch, kQ, 1);
        return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        StepTrackbar(ch, kQ, -1);
        return true;
    case Qt::Key_Up:
        StepTrackbar(ch, kGain, 1);
        return true;
    case Qt::Key_Down:
        StepTrackbar(ch, kGain, -1);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false; // the focus may leave
    default:
        return true; // the box takes no other key
    }
}

// Page and end keys choose a band, and arrows and signs edit the current one. Unlike BandKey, it
// lets other keys through.
bool EqBands::PlotKey(int ch, int key) {
    EqChannel& e = c_.Channel(ch);
    if (!e.editor || e.BandCount() == 0) return false;
    const int count = e.BandCount();
    // The band shown as selected; none (or a cut filter) counts as before the first.
    const int shown = e.plot ? e.plot->CurrentBlock() : -1;
    // With none shown, now is -1: Page Down gives band 0, and Page Up gives max(0, -2), also 0.
    // With five bands, Page Down on band 4 stays at 4.
    const int now = shown >= 0 && shown < count ? shown : -1;
    int band = -1;
    switch (key) {
    case Qt::Key_PageUp:
        band = std::max(0, now - 1);
        break;
    case Qt::Key_PageDown:
        band = std::min(count - 1, now + 1);
        break;
    case Qt::Key_Home:
        band = 0;
        break;
    case Qt::Key_End:
        band = count - 1;
        break;
    default:
        // The band keys; anything else (Tab, shortcuts, mnemonics) goes its usual way.
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Plus:
        case Qt::Key_Equal:
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return BandKey(ch, key);
        default:
            return false;
        }
    }
    PressBandButton(ch, band);
    ShowSelected(ch, band, false); // the keys stay on the plot
    return true;
}

// Serves three kinds of watched widget: key boxes and plots for keys, viewports for the wheel.
bool EqBands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        for (int ch = 0; ch < 9; ++ch) {
            if (watched == c_.Channel(ch).keyBox) return BandKey(ch, keyEvent->key());
            // With Ctrl or Alt held the key is left to shortcuts and mnemonics and goes on to the
            // base class.
            if (watched == c_.Channel(ch).plot &&
                !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                return PlotKey(ch, keyEvent->key());
        }
    }
    if (event->type() == QEvent::Wheel) {
        for (int ch = 0; ch < 3; ++ch) {
            QScrollArea* scroll = c_.Channel(ch).bandScroll;
            if (!scroll || watched != scroll->viewport()) continue;
            // One row per notch; the scroll bar keeps the position in range.
            QScrollBar* bar = scroll->verticalScrollBar();
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            // The limit is tested before the step: from 529 the bar still moves a full row, from
            // 530 it stays.
            if (delta < 0 && bar->value() < kScrollDownLimit)
                bar->setValue(bar->value() + BandTable::kRowPitch);
            else if (delta > 0)
                bar->setValue(bar->value() - BandTable::kRowPitch);
            // Consumed even when the bar did not move, so the wheel does not scroll something
            // further out at the end of the list.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- echo and reverb lists -------------------------------------------------------------------

void EqBands::ShowEffectList(int ch) {
    // Channel 7 is the echo and 8 the reverb; others have no list to bring forward.
    if (ch != 7 && ch != 8) return;
    auto* b = c_.Root().findChild<QPushButton*>(ch == 7 ? "rzbEqSelEcho" : "rzbEqSelRvb");
    // A real click() is used because its clicked signal runs SelectEffectList; setChecked would
    // leave the old table in front. If the list is already chosen, nothing happens and the focus
    // stays put.
    if (b && !b->isChecked()) b->click();
}

// Tag 1 is the reverb; any other value, including a missing tag read as 0, gives the echo.
void EqBands::SelectEffectList(int tag) {
    auto* stack = c_.Root().findChild<QStackedWidget*>("stkEqOut5");
    auto* group = c_.Root().findChild<QWidget*>(tag == 1 ? "rzgEqOut6" : "rzgEqOut5");
    // The page turns just when both stack and group exist; the focus moves to the selector
    // regardless.
    if (stack && group) stack->setCurrentWidget(group);
    if (auto* b = c_.Root().findChild<QPushButton*>(tag == 1 ? "rzbEqSelRvb" : "rzbEqSelEcho"))
        b->setFocus(Qt::OtherFocusReason);
}

} // namespace kv90
