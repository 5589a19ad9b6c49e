// fmProcess: the progress window of the unit read and the transfers. Only the sequences close
// it; its Cancel button (and Escape) asks the link to stop the sequence where it stands.
#pragma once

#include "link/LinkViews.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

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

    // What Cancel does (the link's CancelSequence).
    void SetCancelAction(std::function<void()> cancel) { onCancel_ = std::move(cancel); }

  protected:
    void reject() override; // Escape is Cancel
    void closeEvent(QCloseEvent* event) override;

  private:
    Texts& texts_;
    QProgressBar* bar_;
    QLabel* status_;
    QPushButton* cancel_;
    std::function<void()> onCancel_;
    bool closing_ = false;
};

} // namespace kv90
