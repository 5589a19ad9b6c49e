#include "editor/dialogs/MicRoutingDialog.h"

#include "editor/texts/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kv90 {

MicRoutingDialog::MicRoutingDialog(Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    setObjectName("fmMicABSelect");
    setModal(true);
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    message_ = new QLabel;
    message_->setObjectName("lbMessage");
    message_->setMinimumWidth(240);
    ok_ = new QPushButton;
    ok_->setObjectName("btnOK");
    cancel_ = new QPushButton;
    cancel_->setObjectName("bnCancel");
    cancel_->setDefault(true); // copying over a microphone is the step to think twice about
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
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

void MicRoutingDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Text("SID_INFO_TITLE"));
    message_->setText(texts_.Text(sourceMic_ == 1 ? "SID_COPY_B_TO_A" : "SID_COPY_A_TO_B"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    cancel_->setText(texts_.Text("SID_EXIT_CANCEL"));
    QDialog::showEvent(event);
}

} // namespace kv90
