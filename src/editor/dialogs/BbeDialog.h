// fmBbe: the music channel's BBE bands and its mode (off, on, automatic). It keeps its
// positions between showings; the window refresh sets them from the model.
#pragma once

#include "editor/dialogs/BandPairDialog.h"

class QButtonGroup;
class QLabel;
class QToolButton;

namespace kv90 {

class BbeDialog : public BandPairDialog {
    Q_OBJECT
  public:
    BbeDialog(LUnitControl& model, Texts& texts, QWidget* parent = nullptr);

    // Bands and mode from the model (nothing is sent).
    void Reload();

  Q_SIGNALS:
    // sbBbeAuto: what the automatic mode does.
    void AutoHelpRequested();

  protected:
    ChannelIndex Channel() const override { return ChannelIndex::InC; }
    void showEvent(QShowEvent* event) override;

  private:
    QButtonGroup* modes_;
    QLabel* modeCaption_;
};

} // namespace kv90
