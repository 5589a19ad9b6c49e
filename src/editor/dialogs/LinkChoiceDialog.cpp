/*
 * Offers three answers and hands the chosen one to the callback given to Ask. The buttons and
 * Escape all meet in Answer, which closes the dialog first and runs the callback afterwards.
 */
#include "editor/dialogs/LinkChoiceDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace kv90 {

// The window flags ask for a title but no close button, which leaves the buttons and the keyboard
// for answering.
LinkChoiceDialog::LinkChoiceDialog(Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), texts_(texts) {
    setObjectName("fmLinkChoice");
    message_ = MakeLabel("lbMessage");
    message_->setWordWrap(true);
    message_->setMinimumWidth(360);
    send_ = MakeButton("btnSend");
    read_ = MakeButton("btnRead");
    cancel_ = MakeButton("bnCancel");
    // Enter must not discard anything by accident.
    cancel_->setDefault(true);
    connect(send_, &QPushButton::clicked, this, [this] { Answer(SettingsSource::Editor); });
    connect(read_, &QPushButton::clicked, this, [this] { Answer(SettingsSource::Box); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Answer(SettingsSource::Cancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(send_);
    buttons->addWidget(read_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(message_);
    layout->addLayout(buttons);
    // Sized to the message at every showing: a wrapped message is never cut.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void LinkChoiceDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain("SID_INFO_TITLE"));
    SetMessage(message_, texts_.Text("SID_LINK_UNSEEN_EDITS"));
    send_->setText(texts_.Text("SID_LINK_SEND_EDITOR"));
    read_->setText(texts_.Text("SID_LINK_READ_UNIT"));
    cancel_->setText(texts_.Text("SID_EXIT_CANCEL"));
    QDialog::showEvent(event);
}

// Returns at once; the answer arrives later through the callback, which replaces any earlier one.
void LinkChoiceDialog::Ask(std::function<void(SettingsSource)> answer) {
    answer_ = std::move(answer);
    open();
}

// Escape arrives here. Without this override the dialog would close and the callback would never
// hear of it.
void LinkChoiceDialog::reject() {
    Answer(SettingsSource::Cancel);
}

// The callback is taken out before closing, so it runs once and may itself call Ask again.
void LinkChoiceDialog::Answer(SettingsSource source) {
    auto answer = std::exchange(answer_, nullptr);
    // Calls the base class by name, since plain reject() would come back into this method.
    if (source == SettingsSource::Cancel)
        QDialog::reject();
    else
        accept();
    if (answer) answer(source);
}

} // namespace kv90
