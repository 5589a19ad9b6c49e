/*
 * Puts messages in a queue and shows them in a modal dialog without blocking the caller. The
 * MessageView methods all end in ShowText, which queues the message and shows the front of the
 * queue if the dialog is hidden. The queue holds what is waiting, while current_ holds the
 * callback of the message on screen.
 */
#include "editor/dialogs/InformationDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kv90 {

InformationDialog::InformationDialog(Texts& texts, QWidget* parent)
    : QDialog(parent), texts_(texts) {
    setObjectName("fmInformation");
    setModal(true);
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    message_ = new QLabel;
    message_->setObjectName("lbMessage");
    // Lets the user select the message with the mouse to copy it.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ok_ = new QPushButton;
    ok_->setObjectName("btnOK");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Raised for OK, Escape and the close button alike, so the callback runs whichever way the
    // dialog is closed.
    connect(this, &QDialog::finished, this, [this] { Dismissed(); });

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(icon, 0, Qt::AlignTop);
    detail_ = MakeDetailLine();
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    lines->addWidget(message_);
    lines->addWidget(detail_);
    row->addLayout(lines, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // Sized to the message at every showing: a wrapped message is never cut.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void InformationDialog::ShowText(const QString& text, std::function<void()> dismissed) {
    ShowText(text, QString(), std::move(dismissed));
}

void InformationDialog::ShowText(const QString& text, const QString& detail,
                                 std::function<void()> dismissed) {
    queue_.push_back({text, detail, std::move(dismissed)});
    if (!isVisible()) ShowNext();
}

// Takes the entry off the queue before opening, and does nothing when the queue is empty.
void InformationDialog::ShowNext() {
    if (queue_.empty()) return;
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    current_ = std::move(next.dismissed);
    setWindowTitle(texts_.Plain("SID_INFO_TITLE"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    SetMessage(message_, next.text);
    SetDetail(detail_, next.detail);
    open();
}

// The callback is moved out and current_ cleared before the call, because the callback may itself
// call ShowText and so store a new one there.
void InformationDialog::Dismissed() {
    auto done = std::move(current_);
    current_ = nullptr;
    if (done) done();
    ShowNext();
}

QString InformationDialog::Message() const {
    return message_->text();
}

// Takes a text key and looks it up in the current language, whereas ShowMessage shows its text as
// given.
void InformationDialog::ShowInformation(const std::string& sid, std::function<void()> dismissed) {
    ShowText(texts_.Text(sid), std::move(dismissed));
}

void InformationDialog::ShowMessage(const std::string& text) {
    ShowText(QString::fromStdString(text));
}

// The null callback makes an empty function, so nothing further runs for this message when it is
// dismissed.
void InformationDialog::ReportFileError(const std::string& path, const std::string& reason) {
    // The reason wraps with the message; the path, which cannot wrap, has a line of its own.
    ShowText(texts_.Text("SID_INFO_ERROR_FILE") + "\n" + QString::fromStdString(reason),
             QString::fromStdString(path), nullptr);
}

} // namespace kv90
