#include "editor/handlers/EqDragging.h"

#include "editor/EditorContext.h"
#include "editor/handlers/EqBands.h"
#include "editor/handlers/EqContext.h"
#include "editor/pages/BandTable.h"
#include "editor/handlers/EqCutFilters.h"
#include "model/ChannelCaps.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"
#include "response/Plot.h"
#include "response/ResponseGrid.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/TMyPEQGain.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kv90 {

namespace {

constexpr int kTopSlot = 35; // the hit tests run from here down to band 1
constexpr double kLowestFreq = 19.6, kLowestFreqTaken = 19.7, kHighestFreq = 20160.0;
constexpr double kDragGainLimit = 12.0;
constexpr int kVisibleRowsHeight = 240;

// Grid position and level under the mouse.
double GridXAt(const LMyFFTDraw& plot, int x) {
    const double w = plot.GetPlotWidth();
    return plot.XMin() + (x - plot.PlotRect().left()) / w * (plot.XMax() - plot.XMin());
}

double LevelAt(const LMyFFTDraw& plot, int y) {
    const double h = plot.GetPlotHeight();
    return (y - plot.PlotRect().top()) / h * (plot.YMax() - plot.YMin()) + plot.YMin();
}

} // namespace

EqDragging::EqDragging(EqContext& context, EqBands& bands, EqCutFilters& cuts)
    : c_(context), bands_(bands), cuts_(cuts) {
    tmMouseEqCurve_.setSingleShot(true);
    tmMouseEqCurve_.setInterval(1);
    connect(&tmMouseEqCurve_, &QTimer::timeout, this, &EqDragging::FlushPending);
    // Every plot of the window, the gain page's small ones too: a release anywhere ends a drag.
    for (LMyFFTDraw* plot : c_.Root().findChildren<LMyFFTDraw*>())
        plot->installEventFilter(this);
}

bool EqDragging::Hit(int ch, const LMyFFTDraw& plot, int slot, QPoint pos, double scale) const {
    const int w = plot.GetPlotWidth(), h = plot.GetPlotHeight();
    const TMyPEQGain* editor = c_.Channel(ch).editor;
    if (w <= 0 || h <= 0 || !editor) return false;
    const double x = GridXAt(plot, pos.x());
    const int mx = int(std::trunc(w * (x - plot.XMin()) / (plot.XMax() - plot.XMin()) * scale));
    const int bx = int(std::trunc(scale * plot.GetBlockPos(slot).x()));
    if (std::abs(mx - bx) >= 5) return false;
    // Levels with the sign reversed (growing downwards); cut markers sit at 0 dB.
    const double g = slot >= kLowCutSlot ? 0.0 : -editor->GetGainValue(slot);
    double v =
        std::trunc((pos.y() - plot.PlotRect().top()) / double(h) * (plot.YMax() - plot.YMin())) +
        plot.YMin();
    if (g > 0) v += 1;
    return std::trunc(std::fabs(v - g)) < 2;
}

bool EqDragging::eventFilter(QObject* watched, QEvent* event) {
    auto* plot = qobject_cast<LMyFFTDraw*>(watched);
    if (!plot || !c_.Alive()) return QObject::eventFilter(watched, event);
    const int ch = c_.ChannelOfPlot(plot);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The band keys go to the plot clicked, on a marker or not; a cell being typed in
        // commits as it loses the focus.
        if (ch >= 0 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            plot->setFocus(Qt::MouseFocusReason);
        Press(ch, *plot, *static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        Move(ch, *plot, static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        Release(ch);
        break;
    case QEvent::Wheel: {
        if (ch < 0) break;
        // The wheel steps the selected band's gain, with Ctrl its Q, as the keys do.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta =
            wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        int steps = delta / 120;
        if (steps == 0 && delta != 0) steps = delta > 0 ? 1 : -1;
        const bool q = wheel->modifiers() & Qt::ControlModifier;
        bands_.StepTrackbar(ch, q ? EqBands::kQ : EqBands::kGain, steps);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void EqDragging::Press(int ch, const LMyFFTDraw& plot, const QMouseEvent& event) {
    c_.dragSlot = kNoDrag;
    if (ch < 0) return; // the gain page's plots carry no markers
    EqChannel& e = c_.Channel(ch);
    if (!e.editor) return;
    const QPoint pos = event.position().toPoint();
    const bool left = event.button() == Qt::LeftButton;
    if (left) {
        // Edits still open land before a drag makes the band editor's handler inert: a cell
        // being typed in (it commits when it loses the focus) and trackbar moves.
        if (QWidget* focus = QApplication::focusWidget(); focus && focus != &plot)
            focus->clearFocus();
        bands_.FlushPending();
    }
    // From the top slot down: cut markers win over bands, and of overlapping bands the lowest
    // ends up selected and dragged.
    for (int p = kTopSlot; left && p >= 0; --p) {
        if (!Hit(ch, plot, p, pos, 1.0)) continue;
        c_.dragSlot = p;
        if (p >= kLowCutSlot) return; // a cut filter: nothing to select
        QPushButton* button = e.BandButton(p);
        if (!button) return;
        button->click();
        if (e.bandScroll) {
            // Scroll the band list so the row shows.
            QScrollBar* bar = e.bandScroll->verticalScrollBar();
            const int r = p * BandTable::kRowPitch;
            if (r < bar->value() || r >= bar->value() + kVisibleRowsHeight) bar->setValue(r);
        }
    }
    bands_.ShowEffectList(ch);
}

void EqDragging::Move(int ch, LMyFFTDraw& plot, QPoint pos) {
    if (pos == last_) return;
    last_ = pos;
    if (ch < 0) return;
    EqChannel& e = c_.Channel(ch);
    if (!e.editor) return;
    if (c_.dragSlot == kNoDrag) {
        // The hover test is narrower on a 96 dpi screen.
        const double scale = plot.logicalDpiX() == 96 ? 1.5 : 1.0;
        bool over = false;
        for (int p = kTopSlot; p >= 0 && !over; --p)
            over = Hit(ch, plot, p, pos, scale);
        plot.setCursor(over ? Qt::CrossCursor : Qt::ArrowCursor);
        return;
    }
    if (plot.GetPlotWidth() <= 0 || plot.GetPlotHeight() <= 0) return;
    // The frequency under the mouse on the 1/30-octave scale.
    const double x = GridXAt(plot, pos.x());
    double f = FreqOfIndex(IndexOfFreq(std::pow(10.0, std::log10(kGridTopHz) * x / kGridPoints)));
    if (f < kLowestFreq) f = kLowestFreqTaken;
    if (f > kHighestFreq) f = kHighestFreq;
    if (c_.dragSlot >= kLowCutSlot) {
        cuts_.DragTo(ch, c_.dragSlot, f);
        return;
    }
    // A band with a negative gain is taken 1 dB below the level under the cursor.
    double v = LevelAt(plot, pos.y());
    if (e.editor->GetGainValue(c_.dragSlot) < 0) v += 1;
    v = std::clamp(v, -kDragGainLimit, kDragGainLimit);
    DragBand(ch, f, int(std::trunc(-10 * v)) / 10.0);
}

void EqDragging::DragBand(int ch, double hertz, double gainDb) {
    EqChannel& e = c_.Channel(ch);
    const int slot = c_.dragSlot;
    QPushButton* button = e.BandButton(slot);
    if (!button || !e.keyHelp) return;
    if (ch == kOut3 && hertz > kSubwooferBandFreqMaxHz) hertz = kSubwooferBandFreqMaxHz;
    TMyPEQGain& ed = *e.editor;
    {
        // The editor's change handler has nothing to do during a drag.
        const QSignalBlocker quiet(&ed);
        ed.SetFreqValue(slot, hertz);
        ed.SetGainValue(slot, gainDb);
    }
    button->setChecked(true);
    pending_ = {ch, slot};
    if (!tmMouseEqCurve_.isActive()) tmMouseEqCurve_.start();
    ed.SetNowIndex(slot);
    LUnitControl& m = c_.Model();
    const int type = ed.GetTypeValue(slot);
    const int typeByte = type >= 0 ? type : m.GetBand(ChannelIndex(ch), slot).qType >> 8;
    const uint32_t gainFreq =
        uint32_t(std::clamp(ed.FreqPosition(slot) + kFreqIndexAt1kHz, 0, kFreqIndexMax)) << 16 |
        uint32_t(ed.GainPosition(slot) + kGainIndexZeroDb);
    const uint16_t qType = uint16_t(typeByte << 8 | ed.QPosition(slot));
    const OwnWrites own(c_);
    m.SetBand(ChannelIndex(ch), slot, gainFreq, qType, ed.GetBypassValue(slot) != 0, false);
}

void EqDragging::FlushPending() {
    tmMouseEqCurve_.stop();
    const Pending p = pending_;
    pending_ = Pending{};
    if (p.channel < 0) return;
    EqChannel& e = c_.Channel(p.channel);
    if (!e.editor || !e.plot) return;
    const TMyPEQGain& ed = *e.editor;
    const double gain = ed.GetGainValue(p.slot), q = ed.GetQValue(p.slot);
    bands_.ShowBandOnSliders(p.channel, q, gain, ed.GetFreqValue(p.slot));
    bands_.FocusBandKeys(p.channel);
    bands_.DrawBand(p.channel, p.slot);
    Plot& plot = c_.PlotOf(p.channel);
    plot.ShowBandOverlay(ed.GetTypeValue(p.slot), p.slot, gain, q);
    plot.DrawTotal(p.channel);
    if (e.keyHelp) e.keyHelp->setVisible(true);
    e.plot->UpdateCurvePage();
}

void EqDragging::DiscardPending() {
    tmMouseEqCurve_.stop();
    pending_ = Pending{};
}

void EqDragging::Release(int ch) {
    cuts_.EndDrag(ch);
    c_.dragSlot = kNoDrag;
}

} // namespace kv90
