/*
 * Asks for a password of up to four visible ASCII characters and hands it to the callback
 * installed with SetAction. Every showing refills the captions and puts the proposed password
 * back, so text abandoned with Exit does not return. OK hides the dialog before it calls out.
 */
#include "editor/dialogs/LockSetupDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kv90 {

// These flags ask for a title bar without a close button, which leaves OK, Exit and Escape as the
// ways out.
LockSetupDialog::LockSetupDialog(Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), texts_(texts) {
    setObjectName("fmLockSetup");
    caption_ = MakeLabel("lblLockPassword");
    password_ = new QLineEdit;
    password_->setObjectName("edName");
    password_->setMaxLength(4);
    // The box takes one byte per character.
    password_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[\\x21-\\x7E]{0,4}"), password_));
    password_->setFixedWidth(90);
    ok_ = MakeButton("btnOK");
    exit_ = MakeButton("btnExit");
    // Return sets the password typed, wherever the focus is in the dialog.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &LockSetupDialog::Ok);
    connect(exit_, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(caption_);
    row->addWidget(password_);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(row);
    layout->addLayout(ButtonRow(ok_, exit_));
}

void LockSetupDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain("SID_LOCK_TITLE"));
    caption_->setText(texts_.Text("SID_LOCK_PASSWORD"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    exit_->setText(texts_.Text("SID_EXIT_CANCEL"));
    password_->setText(kDefaultLockPassword);
    QDialog::showEvent(event);
    password_->setFocus();
    password_->selectAll();
}

void LockSetupDialog::Ok() {
    // The validator also passes a short or empty text, so the callback can get 0 to 4 bytes.
    const std::string password = password_->text().toLatin1().toStdString();
    accept();
    // Without an installed action OK just closes the dialog.
    if (lock_) lock_(password);
}

} // namespace kv90
