// fmExciter: the exciter of mic A or mic B. Its opener loads the mic's bands and on/off state
// from the model every time.
#pragma once

#include "editor/dialogs/BandPairDialog.h"

namespace kv90 {

class ExciterDialog : public BandPairDialog {
    Q_OBJECT
  public:
    ExciterDialog(LUnitControl& model, Texts& texts, QWidget* parent = nullptr);

    // Mic A (0) or mic B (1): its bands and on/off state from the model.
    void Load(int mic);
    int Mic() const { return mic_; }

  protected:
    ChannelIndex Channel() const override { return ChannelIndex(mic_); }
    void showEvent(QShowEvent* event) override;

  private:
    void ShowBypassCaption();

    QPushButton* bypass_;
    int mic_ = 0;
};

} // namespace kv90
