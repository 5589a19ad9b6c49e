// The cut filters: the low cut of the microphones, the music and the subwoofer, and the
// subwoofer's high cut. Each has a frequency trackbar with its box and a slope list; the low
// cut also a bypass button (slope 0 switches the filter off).
#pragma once

#include <QObject>
#include <QTimer>
#include <array>

namespace kv90 {

class EqBands;
class EqContext;
struct EqChannel;

class EqCutFilters : public QObject {
    Q_OBJECT
  public:
    EqCutFilters(EqContext& context, EqBands& bands);

    // The controls show the model's cut filters (their handlers do not run).
    void Fill(int channel);
    // A drag step of the low cut (slot 32) or the high cut (slot 33) to `hertz`.
    void DragTo(int channel, int slot, double hertz);
    // The end of a drag: the frequency boxes return to their normal colour.
    void EndDrag(int channel);
    // A cut filter changed in the model by someone else: controls and curve follow.
    void ShowModel(int channel);
    // Redraws the cut curves still waiting for the curve timer, or drops them.
    void FlushPending();
    void DiscardPending();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int LowSlope(const EqChannel& e) const;
    int HighSlope(const EqChannel& e) const;
    // Slope list change or bypass click: the curve at once, then the model.
    void SlopeChanged(int channel, bool lowCut, bool append);
    void FreqChanged(int channel, bool lowCut, int position);
    // Stores frequency and slope; the slot's other bytes are never sent and stay as they are.
    void Store(int channel, bool lowCut, int position, int slope, bool append);
    void DrawCut(int channel, bool lowCut, int position, int slope);
    void MarkDragged(int channel, bool lowCut, bool on);

    EqContext& c_;
    EqBands& bands_;
    QTimer tmHpLpCurve_;
    struct Pending {
        bool set = false;
        int position = 0;
        int slope = 0;
    };
    std::array<std::array<Pending, 2>, 9> pending_{}; // [channel][0 high cut, 1 low cut]
};

} // namespace kv90
