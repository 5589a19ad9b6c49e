// fmProcess: the progress window of the unit read and the transfers. It has no buttons and
// cannot be closed by the user; only the sequences close it.
#pragma once

#include "link/LinkViews.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace kv90 {

class Texts;

class ProgressDialog : public QDialog, public ProgressView {
    Q_OBJECT
  public:
    ProgressDialog(Texts& texts, QWidget* parent = nullptr);

    void ShowProgress(bool modal) override;
    void SetProgressMax(int max) override;
    void SetProgressPosition(int position) override;
    void SetProgressText(const std::string& text) override;
    void CloseProgress() override;

  protected:
    void reject() override {} // Escape does not close it
    void closeEvent(QCloseEvent* event) override;

  private:
    Texts& texts_;
    QProgressBar* bar_;
    QLabel* status_;
    bool closing_ = false;
};

} // namespace kv90
