/*
 * Draws a compressor's output level over its input level as a polyline with a ring marker. The
 * setters store points in dB and ask for a repaint, and paintEvent maps them to pixels through
 * ToPixel, so a resize needs no new points.
 */
#include "widgets/LCompCurve.h"

#include "widgets/VclColor.h"

#include <QPainter>
#include <QPainterPath>

namespace kv90 {

namespace {
constexpr double kTop = LCompCurve::kAxisMin + LCompCurve::kAxisSpan; // +20 dB
constexpr uint32_t kMarkerColour = 8421631;                           // 0x807FFF
} // namespace

LCompCurve::LCompCurve(QWidget* parent) : QWidget(parent) {
    setMinimumSize(160, 160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Gives the points from the loud end down. A threshold of -20 with ratio 4 has 40 dB of output
// left to the top, which takes 40 / 4 = 10 dB of input: (-10, 20), (-20, -20), (-40, -40).
std::vector<QPointF> LCompCurve::TransferPoints(double thresholdDb, double ratio) {
    // An infinite ratio gives a rise of 0: the limiter's vertical line at the threshold.
    const double rise = (kTop - thresholdDb) / ratio;
    return {{thresholdDb + rise, kTop}, {thresholdDb, thresholdDb}, {kAxisMin, kAxisMin}};
}

void LCompCurve::SetTransfer(double thresholdDb, double ratio) {
    curve_ = TransferPoints(thresholdDb, ratio);
    marker_ = {thresholdDb - 0.4, thresholdDb + 0.2};
    update();
}

void LCompCurve::SetCurve(std::vector<QPointF> points) {
    curve_ = std::move(points);
    update();
}

void LCompCurve::SetMarker(QPointF marker) {
    marker_ = marker;
    update();
}

// Pixel rows grow downwards, so y is taken from the bottom edge; 0 dB lies 40/60, two thirds,
// along either axis.
QPointF LCompCurve::ToPixel(QPointF dB, const QRectF& area) const {
    return {area.left() + (dB.x() - kAxisMin) / kAxisSpan * area.width(),
            area.bottom() - (dB.y() - kAxisMin) / kAxisSpan * area.height()};
}

void LCompCurve::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0x10, 0x13, 0x17));
    // A square plot: equal dB per pixel on both axes keeps the slopes true.
    const double side = std::min(width(), height()) - 12.0;
    const QRectF area((width() - side) / 2, (height() - side) / 2, side, side);
    p.setPen(QPen(QColor(0x2c, 0x33, 0x3b), 1));
    p.drawRect(area);
    // Lines run from -30 to +10, as the frame already marks both ends. Steps of 10 are exact in a
    // double, so the test for 0 holds.
    for (double v = kAxisMin + 10; v < kTop; v += 10) {
        p.setPen(QPen(QColor(0x25, 0x2b, 0x32), 1, v == 0 ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(ToPixel({v, kAxisMin}, area), ToPixel({v, kTop}, area));
        p.drawLine(ToPixel({kAxisMin, v}, area), ToPixel({kTop, v}, area));
    }
    p.setClipRect(area.adjusted(-3, -3, 3, 3));
    if (curve_.size() >= 2) {
        QPainterPath path(ToPixel(curve_.front(), area));
        for (size_t i = 1; i < curve_.size(); ++i)
            path.lineTo(ToPixel(curve_[i], area));
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    const QColor marker = QColorOf(kMarkerColour);
    p.setPen(QPen(marker, 5, Qt::DotLine, Qt::RoundCap));
    p.drawPoint(ToPixel(marker_, area));
    p.setPen(QPen(marker, 1.5));
    p.drawEllipse(ToPixel(marker_, area), 4, 4);
}

} // namespace kv90
