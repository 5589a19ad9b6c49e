/*
 * Asks whether to quit and reports a yes through a signal, closing nothing but itself. Its texts
 * are fetched at every showing, so a language switch takes effect at the next one.
 */
#include "editor/dialogs/ExitDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"

#include <QLabel>
#include <QPushButton>

namespace kv90 {

ExitDialog::ExitDialog(Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    setObjectName("fmExit");
    message_ = new QLabel;
    message_->setObjectName("lbExit");
    message_->setMinimumWidth(240);
    ok_ = new QPushButton;
    ok_->setObjectName("btnOK");
    cancel_ = new QPushButton;
    cancel_->setObjectName("btnCancel");
    // Enter keeps the program running.
    cancel_->setDefault(true);
    // Accepting first means the slots of Confirmed run with this dialog already closed.
    connect(ok_, &QPushButton::clicked, this, [this] {
        accept();
        Q_EMIT Confirmed();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    LayOutQuestion(this, message_, ok_, cancel_);
}

void ExitDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain("SID_EXIT"));
    message_->setText(texts_.Text("SID_EXIT_QUIT"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    cancel_->setText(texts_.Text("SID_EXIT_CANCEL"));
    QDialog::showEvent(event);
}

} // namespace kv90
