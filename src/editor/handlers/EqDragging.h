// Bands and cut filters dragged on the response plots. Hovering over a marker shows the cross
// cursor; a left press on a marker selects its band (or cut filter); moving with the button
// held drags it: a band's frequency (on the 1/30-octave scale) and gain, a cut filter's
// corner. Every step stores and sends at once; the curve follows on a 1 ms timer, once for
// however many steps came before it.
#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

class QMouseEvent;

namespace kv90 {

class EqBands;
class EqContext;
class EqCutFilters;
class LMyFFTDraw;

class EqDragging : public QObject {
    Q_OBJECT
  public:
    EqDragging(EqContext& context, EqBands& bands, EqCutFilters& cuts);

    // Redraws the dragged band if its curve is still waiting for the timer, or drops it.
    void FlushPending();
    void DiscardPending();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Whether marker `slot` lies under `pos` (plot control pixels); `scale` widens the
    // horizontal test of the hover.
    bool Hit(int channel, const LMyFFTDraw& plot, int slot, QPoint pos, double scale) const;
    void Press(int channel, const LMyFFTDraw& plot, const QMouseEvent& event);
    void Move(int channel, LMyFFTDraw& plot, QPoint pos);
    void DragBand(int channel, double hertz, double gainDb);
    void Release(int channel);

    EqContext& c_;
    EqBands& bands_;
    EqCutFilters& cuts_;
    QPoint last_; // shared by every plot
    QTimer tmMouseEqCurve_;
    struct Pending {
        int channel = -1;
        int slot = 0;
    } pending_;
};

} // namespace kv90
