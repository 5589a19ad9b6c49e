// fmLockSetup: the password that locks the box's operation. OK sends it; the link then ends,
// and the next link meets the locked box.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv90 {

class Texts;

// The password the lock dialog proposes.
inline constexpr const char* kDefaultLockPassword = "1234";

class LockSetupDialog : public QDialog {
    Q_OBJECT
  public:
    explicit LockSetupDialog(Texts& texts, QWidget* parent = nullptr);

    // What OK does with the password (the link manager's SetLock).
    void SetAction(std::function<void(const std::string&)> lock) { lock_ = std::move(lock); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Ok();

    Texts& texts_;
    QLabel* caption_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* exit_;
    std::function<void(const std::string&)> lock_;
};

} // namespace kv90
