// A question before an operation that overwrites the box or a file: a message, OK and Cancel.
// fmFactory (factory default) is one; fmConfirm asks the others. Texts are looked up at every
// showing, so a language switch shows on the next question.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace kv90 {

class Texts;

class ConfirmDialog : public QDialog {
    Q_OBJECT
  public:
    ConfirmDialog(const QString& name, Texts& texts, QWidget* parent = nullptr);

    // Shows the text of `key` (and `detail` on a line of its own, e.g. a file name) and runs
    // `confirmed` after OK; Cancel and the close box do nothing.
    void Ask(const std::string& key, std::function<void()> confirmed, const QString& detail = {});
    // The same, waiting for the answer (for callers that must return it).
    bool AskNow(const std::string& key, const QString& detail = {});

    // The question as shown: the message, and the detail on a line of its own.
    QString Question() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Prepare(const std::string& key, const QString& detail);

    Texts& texts_;
    QLabel* message_;
    QLabel* detail_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::function<void()> confirmed_;
    std::string key_;
    QString detailText_;
};

} // namespace kv90
