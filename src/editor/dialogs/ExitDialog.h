// fmExit: "Are you sure to quit ?". OK confirms the close of the main window, Cancel keeps the
// program running.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kv90 {

class Texts;

class ExitDialog : public QDialog {
    Q_OBJECT
  public:
    ExitDialog(Texts& texts, QWidget* parent = nullptr);

  Q_SIGNALS:
    void Confirmed();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Texts& texts_;
    QLabel* message_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace kv90
