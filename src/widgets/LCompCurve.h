// ipComp: the compressor's static transfer curve, output level over input level, both axes
// from -40 to +20 dB. Channel 1 is the curve, channel 2 the knee marker.
#pragma once

#include <QPointF>
#include <QWidget>
#include <vector>

namespace kv90 {

class LCompCurve : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kAxisMin = -40.0;
    static constexpr double kAxisSpan = 60.0;

    explicit LCompCurve(QWidget* parent = nullptr);

    // The curve of threshold `thresholdDb` and `ratio` (infinite for the limiter): slope 1
    // up to the knee, then 1/ratio up to an output of +20 dB; the marker sits at the knee.
    void SetTransfer(double thresholdDb, double ratio);
    static std::vector<QPointF> TransferPoints(double thresholdDb, double ratio);

    void SetCurve(std::vector<QPointF> points);
    void SetMarker(QPointF marker);
    const std::vector<QPointF>& Curve() const { return curve_; }
    QPointF Marker() const { return marker_; }

    QSize sizeHint() const override { return {220, 220}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPointF ToPixel(QPointF dB, const QRectF& area) const;

    std::vector<QPointF> curve_;
    QPointF marker_;
};

} // namespace kv90
