/*
 * Appends each line to a list while the window is visible and selects it, so the view follows the
 * traffic. Lines that arrive while it is hidden are dropped, not kept for later.
 */
#include "editor/dialogs/HidDataDialog.h"

#include "editor/dialogs/DialogParts.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv90 {

HidDataDialog::HidDataDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("fmHidData");
    setWindowTitle("HID Data");
    list_ = new QListWidget;
    list_->setObjectName("hbHidData");
    QFont mono("DejaVu Sans Mono");
    mono.setStyleHint(QFont::Monospace);
    list_->setFont(mono);
    auto* clear = MakeButton("bnClear", "C&lear");
    connect(clear, &QPushButton::clicked, list_, &QListWidget::clear);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(list_, 1);
    layout->addLayout(ButtonRow(clear));
    resize(620, 420);
}

void HidDataDialog::MonitorLine(const std::string& line) {
    if (!isVisible()) return;
    // Makes room before adding: at 5000 lines the oldest goes and the new one restores 5000. An
    // item taken from the list belongs to the caller, hence the delete.
    while (list_->count() >= kMaxLines)
        delete list_->takeItem(0);
    list_->addItem(QString::fromStdString(line));
    list_->setCurrentRow(list_->count() - 1);
}

} // namespace kv90
