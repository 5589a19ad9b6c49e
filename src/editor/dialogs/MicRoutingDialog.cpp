/*
 * Asks whether one microphone's settings may be copied over the other's and reports the answer
 * only as the dialog result, accepted or rejected; the copying itself is left to the code that
 * shows it.
 */
#include "editor/dialogs/MicRoutingDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"

#include <QLabel>
#include <QPushButton>

namespace kv90 {

MicRoutingDialog::MicRoutingDialog(Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    setObjectName("fmMicABSelect");
    setModal(true);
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

    LayOutQuestion(this, message_, ok_, cancel_);
}

void MicRoutingDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain("SID_INFO_TITLE"));
    // Chosen at each showing, so SetSourceMic has to come first. A value of 1 asks about B to A,
    // and any other value about A to B.
    message_->setText(texts_.Text(sourceMic_ == 1 ? "SID_COPY_B_TO_A" : "SID_COPY_A_TO_B"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    cancel_->setText(texts_.Text("SID_EXIT_CANCEL"));
    QDialog::showEvent(event);
}

} // namespace kv90
