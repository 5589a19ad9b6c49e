#include "editor/dialogs/ExitDialog.h"

#include "editor/texts/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kv90 {

ExitDialog::ExitDialog(Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    setObjectName("fmExit");
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    message_ = new QLabel;
    message_->setObjectName("lbExit");
    message_->setMinimumWidth(240);
    ok_ = new QPushButton;
    ok_->setObjectName("btnOK");
    cancel_ = new QPushButton;
    cancel_->setObjectName("btnCancel");
    cancel_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT Confirmed();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(icon);
    row->addWidget(message_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

void ExitDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Text("SID_EXIT"));
    message_->setText(texts_.Text("SID_EXIT_QUIT"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    cancel_->setText(texts_.Text("SID_EXIT_CANCEL"));
    QDialog::showEvent(event);
}

} // namespace kv90
