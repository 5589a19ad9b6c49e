#include "editor/dialogs/InformationDialog.h"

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
    message_->setWordWrap(true);
    message_->setMinimumWidth(300);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ok_ = new QPushButton;
    ok_->setObjectName("btnOK");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, this, [this] { Dismissed(); });

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(message_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

void InformationDialog::ShowText(const QString& text, std::function<void()> dismissed) {
    queue_.push_back({text, std::move(dismissed)});
    if (!isVisible()) ShowNext();
}

void InformationDialog::ShowNext() {
    if (queue_.empty()) return;
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    current_ = std::move(next.dismissed);
    setWindowTitle(texts_.Plain("SID_INFO_TITLE"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    message_->setText(next.text);
    adjustSize();
    open();
}

void InformationDialog::Dismissed() {
    auto done = std::move(current_);
    current_ = nullptr;
    if (done) done();
    ShowNext();
}

QString InformationDialog::Message() const {
    return message_->text();
}

void InformationDialog::ShowInformation(const std::string& sid, std::function<void()> dismissed) {
    ShowText(texts_.Text(sid), std::move(dismissed));
}

void InformationDialog::ShowMessage(const std::string& text) {
    ShowText(QString::fromStdString(text));
}

void InformationDialog::ReportFileError(const std::string& path, const std::string& reason) {
    ShowText(texts_.Text("SID_INFO_ERROR_FILE") + "\n" + QString::fromStdString(path) + ": " +
             QString::fromStdString(reason));
}

} // namespace kv90
