/*
 * Asks for a confirmation in one of two ways: Ask returns at once and runs a callback after OK,
 * AskNow blocks and returns the answer. Both store the text key and detail first, because
 * showEvent reads them to fill the labels as the dialog appears.
 */
#include "editor/dialogs/ConfirmDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"

#include <QLabel>
#include <QPushButton>
#include <utility>

namespace kv90 {

ConfirmDialog::ConfirmDialog(const QString& name, Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), texts_(texts) {
    setObjectName(name);
    message_ = MakeLabel("lbMessage");
    detail_ = MakeDetailLine();
    ok_ = MakeButton("btnOK");
    cancel_ = MakeButton("bnCancel");
    // Enter must not overwrite anything by accident.
    cancel_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] {
        accept();
        // The callback is taken out of confirmed_ before it runs, so it can call Ask again without
        // its new callback being cleared afterwards.
        if (auto confirmed = std::exchange(confirmed_, nullptr)) confirmed();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel and Escape both end in rejected, which drops the callback and whatever it captured.
    connect(this, &QDialog::rejected, this, [this] { confirmed_ = nullptr; });

    LayOutQuestion(this, message_, ok_, cancel_, detail_);
}

void ConfirmDialog::Prepare(const std::string& key, const QString& detail) {
    key_ = key;
    detailText_ = detail;
}

void ConfirmDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain("SID_INFO_TITLE"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    cancel_->setText(texts_.Text("SID_EXIT_CANCEL"));
    SetMessage(message_, key_.empty() ? QString() : texts_.Text(key_));
    SetDetail(detail_, detailText_);
    QDialog::showEvent(event);
}

QString ConfirmDialog::Question() const {
    return detailText_.isEmpty() ? message_->text() : message_->text() + "\n" + detailText_;
}

void ConfirmDialog::Ask(const std::string& key, std::function<void()> confirmed,
                        const QString& detail) {
    Prepare(key, detail);
    confirmed_ = std::move(confirmed);
    open();
}

bool ConfirmDialog::AskNow(const std::string& key, const QString& detail) {
    Prepare(key, detail);
    // OK runs the same handler here, so no callback may be left over from an Ask.
    confirmed_ = nullptr;
    return exec() == QDialog::Accepted;
}

} // namespace kv90
