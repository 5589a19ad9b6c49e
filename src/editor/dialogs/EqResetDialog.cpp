#include "editor/dialogs/EqResetDialog.h"

#include "editor/texts/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kv90 {

EqResetDialog::EqResetDialog(Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    setObjectName("fmPeqRst");
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    message_ = new QLabel;
    message_->setObjectName("lbReset");
    message_->setMinimumWidth(240);
    ok_ = new QPushButton;
    ok_->setObjectName("btnOK");
    cancel_ = new QPushButton;
    cancel_->setObjectName("btnCancel");
    cancel_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT ResetConfirmed(resetChannel_);
        accept();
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

void EqResetDialog::showEvent(QShowEvent* event) {
    // The texts are taken anew at every showing, so a language switch shows at the next one.
    setWindowTitle(texts_.Text("SID_PEQRST"));
    message_->setText(texts_.Text("SID_PEQRST_RESET"));
    ok_->setText(texts_.Text("SID_PEQRST_OK"));
    cancel_->setText(texts_.Text("SID_PEQRST_CANCEL"));
    QDialog::showEvent(event);
}

} // namespace kv90
