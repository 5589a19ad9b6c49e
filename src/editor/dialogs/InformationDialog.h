// fmInformation: one message with an OK button. It takes its caption and button text anew at
// every showing; messages that arrive while it is open wait their turn.
#pragma once

#include "link/LinkViews.h"

#include <QDialog>
#include <deque>
#include <functional>

class QLabel;
class QPushButton;

namespace kv90 {

class Texts;

class InformationDialog : public QDialog, public MessageView {
    Q_OBJECT
  public:
    InformationDialog(Texts& texts, QWidget* parent = nullptr);

    // Shows `text` (already in the current language); `dismissed` runs when OK closes it.
    void ShowText(const QString& text, std::function<void()> dismissed = {});
    // The same with a line naming a file under the message.
    void ShowText(const QString& text, const QString& detail, std::function<void()> dismissed);
    QString Message() const;

    // --- MessageView ---
    void ShowInformation(const std::string& sid, std::function<void()> dismissed) override;
    void ShowMessage(const std::string& text) override;
    void ReportFileError(const std::string& path, const std::string& reason) override;

  private:
    struct Pending {
        QString text;
        QString detail;
        std::function<void()> dismissed;
    };
    void ShowNext();
    void Dismissed();

    Texts& texts_;
    QLabel* message_;
    QLabel* detail_;
    QPushButton* ok_;
    std::deque<Pending> queue_;
    std::function<void()> current_;
};

} // namespace kv90
