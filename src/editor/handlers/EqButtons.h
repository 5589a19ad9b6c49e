// The buttons over the channel plots and on the gain page: EQ reset (with its confirmation),
// the channel EQ bypass with its "BYPASS" text on the plot, show-all-EQ, and the toggles that
// choose which microphone and which effect the gain page's small plots mirror.
#pragma once

#include <QObject>

namespace kv90 {

class EqBands;
class EqContext;
class EqResetDialog;

class EqButtons : public QObject {
    Q_OBJECT
  public:
    EqButtons(EqContext& context, EqBands& bands, EqResetDialog& resetDialog);

    // Every band of the channel back to its default, sent to the box; band 1 selected.
    void ResetChannelEq(int channel);
    // The bypass button and the plot's "BYPASS" text of channel 0..6 from eqBypassMask.
    void ShowEqBypass(int channel);
    void ShowEqBypassAll();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ResetClick(int channel);
    void BypassClick(int channel);
    void ShowAllClick(int channel);
    void GainPlotToggle(bool microphone, int tag);

    EqContext& c_;
    EqBands& bands_;
    EqResetDialog& resetDialog_;
};

} // namespace kv90
