/*
 * Shows the name of one preset for confirmation and, in store mode, lets it be edited. Prepare
 * records the preset and the mode, showEvent sets captions and focus from them, and Ok sends both
 * back with the name in Confirmed. Prepare therefore has to run before each showing. Cancel emits
 * nothing from this class.
 */
#include "editor/dialogs/PresetNameDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kv90 {

namespace {
// The validator pattern in the constructor repeats this 7, so the two have to change together.
constexpr int kNameLength = 7;
} // namespace

PresetNameDialog::PresetNameDialog(Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), texts_(texts) {
    setObjectName("fmStoreName");
    title_ = MakeLabel("lTitle");
    caption_ = MakeLabel("lblPresetName");
    name_ = new QLineEdit("Default");
    name_->setObjectName("edName");
    name_->setMaxLength(kNameLength);
    // The box keeps one byte per character: printable ASCII only.
    name_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[\\x20-\\x7E]{0,7}"), name_));
    name_->setMinimumWidth(120);
    ok_ = MakeButton("btnOK");
    cancel_ = MakeButton("bnCancel");
    // Return confirms the preset chosen in the list, from the name field or from a button (the
    // field's Return reaches the default button as well, so it needs no handler of its own).
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &PresetNameDialog::Ok);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(title_);
    row->addWidget(caption_);
    row->addWidget(name_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(row);
    layout->addLayout(ButtonRow(ok_, cancel_));
}

void PresetNameDialog::Prepare(int index, bool storeMode, const QString& title,
                               const QString& name) {
    presetIndex_ = index;
    storeMode_ = storeMode;
    title_->setText(title);
    name_->setText(name);
    // Recall shows the name in a disabled field, and Ok still reads and returns its text.
    name_->setEnabled(storeMode);
}

void PresetNameDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain("SID_PST_NAME"));
    caption_->setText(texts_.Text("SID_PST_NAME"));
    ok_->setText(texts_.Text("SID_EXIT_OK"));
    cancel_->setText(texts_.Text("SID_EXIT_CANCEL"));
    QDialog::showEvent(event);
    if (storeMode_) {
        name_->setFocus();
        name_->selectAll();
    } else {
        // The disabled field cannot take the focus, so OK gets it.
        ok_->setFocus();
    }
}

void PresetNameDialog::Ok() {
    QString name = name_->text().left(kNameLength);
    // "ABC" becomes "ABC" and four blanks, and an empty name becomes seven blanks, so receivers
    // get exactly 7 characters.
    name = name.leftJustified(kNameLength, ' ');
    name_->setText(name);
    accept();
    // Emitted after accept, so this dialog is already hidden when a receiver opens another window
    // or starts a transfer.
    Q_EMIT Confirmed(presetIndex_, storeMode_, name);
}

} // namespace kv90
