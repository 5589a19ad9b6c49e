// fmLockPassWord: the password prompt of a locked box. The box checks the password; the link
// manager waits for its verdict and continues the read, asks again or gives up.
#pragma once

#include "link/LinkViews.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv90 {

class Texts;

class UnlockDialog : public QDialog, public UnlockPrompt {
    Q_OBJECT
  public:
    explicit UnlockDialog(Texts& texts, QWidget* parent = nullptr);

    // What OK and Cancel do (the link manager's SubmitUnlock and CancelUnlock).
    void SetActions(std::function<void(const std::string&)> submit, std::function<void()> cancel);

    // --- UnlockPrompt ---
    void ShowUnlockDialog() override;
    void CloseUnlockDialog() override;
    void ResetUnlockField() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override; // Escape and the close box give up as Cancel does

  private:
    void Ok();

    Texts& texts_;
    QLabel* caption_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::function<void(const std::string&)> onSubmit_;
    std::function<void()> onCancel_;
};

} // namespace kv90
