/*
 * Asks for confirmation and announces the chosen channel through a signal; the reset itself is
 * left to the connected slots. The opener sets the channel beforehand, since the dialog keeps the
 * last one set, or 0 at the start.
 */
#include "editor/dialogs/EqResetDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"

#include <QLabel>
#include <QPushButton>

namespace kv90 {

EqResetDialog::EqResetDialog(Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    setObjectName("fmPeqRst");
    message_ = new QLabel;
    message_->setObjectName("lbReset");
    message_->setMinimumWidth(240);
    ok_ = new QPushButton;
    ok_->setObjectName("btnOK");
    cancel_ = new QPushButton;
    cancel_->setObjectName("btnCancel");
    // Enter falls on Cancel, so it cannot reset a channel by accident.
    cancel_->setDefault(true);
    // Accepting last means that directly connected slots have finished before accepted is raised.
    connect(ok_, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT ResetConfirmed(resetChannel_);
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    LayOutQuestion(this, message_, ok_, cancel_);
}

void EqResetDialog::showEvent(QShowEvent* event) {
    // The texts are taken anew at every showing, so a language switch shows at the next one.
    setWindowTitle(texts_.Plain("SID_PEQRST"));
    message_->setText(texts_.Text("SID_PEQRST_RESET"));
    ok_->setText(texts_.Text("SID_PEQRST_OK"));
    cancel_->setText(texts_.Text("SID_PEQRST_CANCEL"));
    QDialog::showEvent(event);
}

} // namespace kv90
