// fmPeqRst: "Are you sure to RESET EQ ?". OK puts every band of the channel it was opened for
// back to its default; Cancel changes nothing.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kv90 {

class Texts;

class EqResetDialog : public QDialog {
    Q_OBJECT
  public:
    explicit EqResetDialog(Texts& texts, QWidget* parent = nullptr);

    // The channel (0..8) the next OK resets.
    void SetResetChannel(int channel) { resetChannel_ = channel; }
    int ResetChannel() const { return resetChannel_; }

  Q_SIGNALS:
    // Raised with the dialog already hidden; it closes afterwards.
    void ResetConfirmed(int channel);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Texts& texts_;
    int resetChannel_ = 0;
    QLabel* message_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kv90
