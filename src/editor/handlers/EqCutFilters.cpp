/*
 * Carries the low and high cut filters between their controls, the model and the plot. A frequency
 * move is stored at once, but its curve waits in pending_ for a short timer; a slope or bypass
 * change is drawn and stored immediately and cancels the waiting curve. Marker drags go through
 * the trackbar and so take the same path as a frequency move. In the other direction, ShowModel
 * fills the controls with signals blocked and redraws from the stored values.
 */
#include "editor/handlers/EqCutFilters.h"

#include "editor/handlers/EqBands.h"
#include "editor/handlers/EqContext.h"
#include "model/ChannelCaps.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"
#include "response/Plot.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/TMyPEQGain.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace kv90 {

namespace {

// Stored slopes 1 to 10 stand for list entries 0 to 9; slope 0 has no entry and is shown by the
// low cut's bypass button.
constexpr int kSlopeCount = 10;

void ShowFreq(QSlider* slider, QLineEdit* box, int position) {
    const QString text = QString::fromStdString(FreqText(position));
    if (box) box->setText(text);
    if (slider) slider->setToolTip(text);
}

} // namespace

EqCutFilters::EqCutFilters(EqContext& context, EqBands& bands) : c_(context), bands_(bands) {
    tmHpLpCurve_.setSingleShot(true);
    // One millisecond, single shot: slider moves handled before the timer fires share one redraw.
    tmHpLpCurve_.setInterval(1);
    connect(&tmHpLpCurve_, &QTimer::timeout, this, &EqCutFilters::FlushPending);
    for (int ch = 0; ch < 9; ++ch) {
        EqChannel& e = c_.Channel(ch);
        if (e.lowCut)
            connect(e.lowCut, &QSlider::valueChanged, this,
                    [this, ch](int v) { FreqChanged(ch, true, v); });
        if (e.highCut)
            connect(e.highCut, &QSlider::valueChanged, this,
                    [this, ch](int v) { FreqChanged(ch, false, v); });
        if (e.lowCutSlope)
            connect(e.lowCutSlope, &QComboBox::currentIndexChanged, this,
                    [this, ch] { SlopeChanged(ch, true, false); });
        if (e.highCutSlope)
            connect(e.highCutSlope, &QComboBox::currentIndexChanged, this,
                    [this, ch] { SlopeChanged(ch, false, false); });
        if (e.lowCutBypass)
            connect(e.lowCutBypass, &QPushButton::clicked, this,
                    [this, ch] { SlopeChanged(ch, true, true); });
        // The wheel never changes a slope.
        for (QComboBox* list : {e.lowCutSlope, e.highCutSlope})
            if (list) list->installEventFilter(this);
    }
}

// A pressed bypass button wins over the list, which keeps its entry, so releasing the button
// brings the former slope back. A list with nothing chosen has index -1 and also yields 0.
int EqCutFilters::LowSlope(const EqChannel& e) const {
    if (e.lowCutBypass && e.lowCutBypass->isChecked()) return 0;
    return e.lowCutSlope ? e.lowCutSlope->currentIndex() + 1 : 0;
}

int EqCutFilters::HighSlope(const EqChannel& e) const {
    return e.highCutSlope ? e.highCutSlope->currentIndex() + 1 : 0;
}

void EqCutFilters::Fill(int ch) {
    EqChannel& e = c_.Channel(ch);
    const LUnitControl& m = c_.Model();
    auto fill = [](QSlider* slider, QLineEdit* box, QComboBox* list, const BandValue& v) {
        const int position = int(v.gainFreq >> 16), slope = v.qType >> 8;
        if (slider) {
            // Unblocked, setValue would run FreqChanged and write the value just read back into
            // the model; the list below is blocked for the same reason.
            const QSignalBlocker block(slider);
            slider->setValue(position);
        }
        ShowFreq(slider, box, position);
        // A slope of 0 or one beyond the list leaves the list as it was. A qType of 0x0300 is
        // slope 3 and selects entry 2.
        if (list && slope > 0 && slope <= kSlopeCount) {
            const QSignalBlocker block(list);
            list->setCurrentIndex(slope - 1);
        }
        return slope;
    };
    if (e.lowCut) {
        const int slope =
            fill(e.lowCut, e.lowCutText, e.lowCutSlope, m.GetLowCut(ChannelIndex(ch)));
        // Needs no blocker, because setChecked does not emit clicked, the only signal connected
        // here.
        if (e.lowCutBypass) e.lowCutBypass->setChecked(slope == 0);
    }
    if (e.highCut) fill(e.highCut, e.highCutText, e.highCutSlope, m.GetHighCut(ChannelIndex(ch)));
}

void EqCutFilters::Store(int ch, bool lowCut, int position, int slope, bool append) {
    LUnitControl& m = c_.Model();
    const ChannelIndex id = ChannelIndex(ch);
    const BandValue old = lowCut ? m.GetLowCut(id) : m.GetHighCut(id);
    // Only the frequency half is replaced: position 100 over an old 0x00320005 gives 0x00640005.
    // The next line likewise keeps the low byte of qType and replaces the slope in the high byte.
    const uint32_t gainFreq = (old.gainFreq & 0xFFFF) | uint32_t(position) << 16;
    const uint16_t qType = uint16_t((old.qType & 0xFF) | slope << 8);
    const OwnWrites own(c_);
    if (lowCut)
        m.SetLowCut(id, gainFreq, qType, append);
    else
        m.SetHighCut(id, gainFreq, qType);
}

void EqCutFilters::DrawCut(int ch, bool lowCut, int position, int slope) {
    Plot& plot = c_.PlotOf(ch);
    // The cut's own curve has to be rebuilt before the total is drawn, and the widget is updated
    // last so that it shows both.
    plot.BuildCutCurve(lowCut, slope, FreqOfIndex(position));
    plot.ShowBandOverlay(lowCut ? kOverlayLowCut : kOverlayHighCut,
                         lowCut ? kLowCutSlot : kHighCutSlot, 0.0, 0.0);
    plot.DrawTotal(ch);
    if (LMyFFTDraw* draw = c_.Channel(ch).plot) draw->UpdateCurvePage();
}

void EqCutFilters::SlopeChanged(int ch, bool lowCut, bool append) {
    EqChannel& e = c_.Channel(ch);
    QSlider* slider = lowCut ? e.lowCut : e.highCut;
    if (!slider || !c_.Alive()) return;
    const int slope = lowCut ? LowSlope(e) : HighSlope(e);
    // A curve still waiting for the timer is older than this one.
    pending_[size_t(ch)][lowCut ? 1 : 0].set = false;
    DrawCut(ch, lowCut, slider->value(), slope);
    Store(ch, lowCut, slider->value(), slope, append);
}

void EqCutFilters::FreqChanged(int ch, bool lowCut, int position) {
    // During a refresh nothing is stored or drawn here, so slider changes it causes do not come
    // back as edits.
    if (!c_.Alive() || c_.Refreshing()) return;
    EqChannel& e = c_.Channel(ch);
    ShowFreq(lowCut ? e.lowCut : e.highCut, lowCut ? e.lowCutText : e.highCutText, position);
    const int slope = lowCut ? LowSlope(e) : HighSlope(e);
    Store(ch, lowCut, position, slope, false);
    // A newer move overwrites the waiting one: positions 40, 41 and 42 in quick succession make
    // three model writes but one curve, at 42.
    pending_[size_t(ch)][lowCut ? 1 : 0] = {true, position, slope};
    // A running timer is not restarted, so a steady stream of moves cannot keep putting off the
    // redraw.
    if (!tmHpLpCurve_.isActive()) tmHpLpCurve_.start();
}

// Also usable as a direct call: stopping the timer first prevents a second, empty run. Inner index
// 1 is the low cut and 0 the high cut, as in the writers of pending_.
void EqCutFilters::FlushPending() {
    tmHpLpCurve_.stop();
    for (int ch = 0; ch < 9; ++ch)
        for (int low = 0; low < 2; ++low) {
            Pending& p = pending_[size_t(ch)][size_t(low)];
            if (!p.set) continue;
            p.set = false;
            DrawCut(ch, low == 1, p.position, p.slope);
        }
}

// Drops only curves; the positions themselves were already stored by FreqChanged.
void EqCutFilters::DiscardPending() {
    tmHpLpCurve_.stop();
    pending_ = {};
}

void EqCutFilters::ShowModel(int ch) {
    Fill(ch);
    const LUnitControl& m = c_.Model();
    for (const bool lowCut : {true, false}) {
        if (!(lowCut ? c_.Channel(ch).lowCut : c_.Channel(ch).highCut)) continue;
        const BandValue v = lowCut ? m.GetLowCut(ChannelIndex(ch)) : m.GetHighCut(ChannelIndex(ch));
        // A curve left from an earlier slider move would otherwise be drawn over the model's when
        // the timer fires.
        pending_[size_t(ch)][lowCut ? 1 : 0].set = false;
        DrawCut(ch, lowCut, int(v.gainFreq >> 16), v.qType >> 8);
    }
}

void EqCutFilters::DragTo(int ch, int slot, double hertz) {
    EqChannel& e = c_.Channel(ch);
    const bool lowCut = slot == kLowCutSlot;
    QSlider* slider = lowCut ? e.lowCut : e.highCut;
    if (!slider) return;
    // Limited before the conversion, so the trackbar, the model and the curve all get the limited
    // frequency.
    if (ch == kOut3 && hertz > kSubwooferCutFreqMaxHz) hertz = kSubwooferCutFreqMaxHz;
    // The trackbar's own handler stores the filter and sends it, once per new position.
    slider->setValue(IndexOfFreq(hertz));
    // Dragging a cut filter takes the highlight off the selected band.
    if (e.editor && e.editor->GetNowIndex() != kNoBandSelected) {
        bands_.PressBandButton(ch, -1);
        e.editor->SetNowIndex(-1);
    }
    MarkDragged(ch, lowCut, true);
}

// Does not need to know which filter was dragged, since MarkDragged ignores a box that isn't
// marked. The range check keeps a channel of -1 from indexing the array.
void EqCutFilters::EndDrag(int ch) {
    if (ch < 0 || ch > 8) return;
    MarkDragged(ch, true, false);
    MarkDragged(ch, false, false);
}

void EqCutFilters::MarkDragged(int ch, bool lowCut, bool on) {
    QLineEdit* box = lowCut ? c_.Channel(ch).lowCutText : c_.Channel(ch).highCutText;
    // Leaving when the state is unchanged also protects the saved colour: marking twice would
    // store the green as the colour to restore. A box never marked has no property, which reads as
    // false.
    if (!box || box->property("cutDragged").toBool() == on) return;
    box->setProperty("cutDragged", on);
    // The box of the filter being dragged shows green until the button is released.
    QPalette palette = box->palette();
    if (on) {
        box->setProperty("cutTextColour", palette.color(QPalette::Text));
        palette.setColor(QPalette::Text, QColor(0x00, 0xc0, 0x00));
    } else {
        palette.setColor(QPalette::Text, box->property("cutTextColour").value<QColor>());
    }
    box->setPalette(palette);
}

bool EqCutFilters::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the wheel event here, before the list sees it.
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched)) return true;
    return QObject::eventFilter(watched, event);
}

} // namespace kv90
