// fmMicABSelect: asks before the settings of one microphone are copied to the linked pair
// ("Are you Sure to Copy A to A+B?"). OK confirms, Cancel leaves the microphones as they are.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kv90 {

class Texts;

class MicRoutingDialog : public QDialog {
    Q_OBJECT
  public:
    MicRoutingDialog(Texts& texts, QWidget* parent = nullptr);

    // The microphone whose settings go to the pair: 0 mic A, 1 mic B. Set before showing.
    void SetSourceMic(int mic) { sourceMic_ = mic; }
    int SourceMic() const { return sourceMic_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Texts& texts_;
    int sourceMic_ = 0;
    QLabel* message_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kv90
