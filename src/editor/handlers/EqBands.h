// The bands of the channel equalisers: which band is selected, the band editor's edits, the
// band trackbars and their keys, the band lists' scrolling and the echo/reverb list switch.
// Every edit ends in the model (which sends the band) and in the band's curve, marker and
// overlay and the channel's total.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>

class QScrollArea;

namespace kv90 {

class EqContext;

class EqBands : public QObject {
    Q_OBJECT
  public:
    enum Field { kFreq, kQ, kGain };

    explicit EqBands(EqContext& context);

    // No band selected in any channel (now index 15, no highlight, no overlay).
    void ClearBandSelection();
    // Band 1 selected in every channel, or in one.
    void SelectFirstBands();
    void SelectFirstBand(int channel);
    // The band trackbars and their value texts show a band (without running their handlers).
    void ShowBandOnSliders(int channel, double q, double gainDb, double freqHz);
    // The channel's frequency box takes the band keys, once the window is up.
    void FocusBandKeys(int channel);
    // Shows band `band` as selected: marker, overlay, total, trackbars, key help.
    void ShowSelected(int channel, int band, bool takeKeys);
    // Presses the band's button; band -1 releases the channel's pressed button.
    void PressBandButton(int channel, int band);
    // What follows a stored band edit: button, section, marker, overlay, total, trackbars.
    void ShowEditedBand(int channel, int band);
    // The band's curve section and marker as the band editor holds it.
    void DrawBand(int channel, int band);
    // The band editor shows the model's bands. Nothing is written back into the model.
    void FillEditor(int channel);
    // A band changed in the model by someone else: its row, curve and marker follow.
    void ShowModelBand(int channel, int band);
    // The band editor's change handler.
    void BandEdited(int channel);
    // Moves a band trackbar of the selected band by `steps` (keys, mouse wheel).
    void StepTrackbar(int channel, Field field, int steps);
    // Applies the trackbar moves still waiting for the curve timer, or drops them.
    void FlushPending();
    void DiscardPending();
    // Echo (7) or reverb (8): its band list in front, unless it already is.
    void ShowEffectList(int channel);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FillBand(int channel, int band);
    void TrackbarChanged(int channel, Field field, int position);
    bool BandKey(int channel, int key);
    // Keys on the plot: the band keys, and Page Up / Page Down / Home / End to choose a band.
    bool PlotKey(int channel, int key);
    void SelectEffectList(int tag);

    EqContext& c_;
    // Coalesces the band trackbars' moves: the band is written once the events are handled.
    QTimer tmEqCurve_;
    struct Pending {
        int channel = -1;
        std::array<bool, 3> set{};
        std::array<int, 3> position{};
    } pending_;
};

} // namespace kv90
