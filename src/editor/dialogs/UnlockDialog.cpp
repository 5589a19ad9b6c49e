/*
 * Shows the prompt and hands the typed password to a callback, without judging it. OK leaves the
 * dialog open; the owner of the callbacks then closes it with CloseUnlockDialog or clears it for
 * another try with ResetUnlockField. Giving up runs through reject(), which closes first and
 * reports afterwards. SetActions has to come before the dialog is used, since an unset callback is
 * skipped silently.
 */
#include "editor/dialogs/UnlockDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv90 {

namespace {
// Four characters, as many as the field accepts, so the untouched field looks filled.
constexpr const char* kHiddenPassword = "****";
} // namespace

UnlockDialog::UnlockDialog(Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), texts_(texts) {
    setObjectName("fmLockPassWord");
    setWindowTitle("UnLock");
    caption_ = MakeLabel("lblLockPassword");
    password_ = new QLineEdit(kHiddenPassword);
    password_->setObjectName("edName");
    password_->setMaxLength(4);
    password_->setEchoMode(QLineEdit::Password);
    password_->setFixedWidth(90);
    ok_ = MakeButton("btnOK");
    cancel_ = MakeButton("bnCancel");
    // Return submits the password typed, wherever the focus is in the dialog.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &UnlockDialog::Ok);
    connect(cancel_, &QPushButton::clicked, this, &UnlockDialog::reject);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(caption_);
    row->addWidget(password_);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(row);
    layout->addLayout(ButtonRow(ok_, cancel_));
}

// Both callbacks are replaced together; an empty function switches its action off.
void UnlockDialog::SetActions(std::function<void(const std::string&)> submit,
                              std::function<void()> cancel) {
    onSubmit_ = std::move(submit);
    onCancel_ = std::move(cancel);
}

// open() returns at once, so the caller goes on running and hears the answer through the
// callbacks.
void UnlockDialog::ShowUnlockDialog() {
    open();
}

void UnlockDialog::CloseUnlockDialog() {
    // Not through reject(): closing on the link's word is no cancel.
    done(QDialog::Accepted);
}

// The placeholder is selected whole, so the first character typed replaces it.
void UnlockDialog::ResetUnlockField() {
    password_->setText(kHiddenPassword);
    password_->setFocus();
    password_->selectAll();
}

// Texts are fetched at each showing, so a changed language appears without rebuilding the dialog.
// The field is reset last, once the base class has handled the event.
void UnlockDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain("SID_UNLOCK_TITLE"));
    caption_->setText(texts_.Text("SID_UNLOCK_PASSWORD"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    cancel_->setText(texts_.Text("SID_EXIT_CANCEL"));
    QDialog::showEvent(event);
    ResetUnlockField();
}

// The dialog is closed before the callback runs, so the callback may open it again.
void UnlockDialog::reject() {
    QDialog::reject();
    if (onCancel_) onCancel_();
}

// Characters outside Latin-1 do not survive this conversion.
void UnlockDialog::Ok() {
    if (onSubmit_) onSubmit_(password_->text().toLatin1().toStdString());
}

} // namespace kv90
