/*
 * Gives the link code a window to drive during a scan: texts, progress and button state are pushed
 * in through the ConnectionView methods, and the buttons call back through the functions from
 * SetActions. The window is modal but opened with show, so the caller is not held up. The enabled
 * state of the buttons also decides whether Escape and the close box do anything.
 */
#include "editor/dialogs/ConnectionDialog.h"

#include "editor/texts/Texts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv90 {

ConnectionDialog::ConnectionDialog(Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), texts_(texts) {
    setObjectName("fmNetwork");
    setModal(true);
    scan_ = new QLabel("No Device found.");
    scan_->setObjectName("lblScan");
    scan_->setMinimumWidth(320);
    deviceId_ = new QLabel("0/10");
    deviceId_->setObjectName("lblDeviceID");
    deviceId_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress_ = new QProgressBar;
    progress_->setObjectName("pbScan");
    progress_->setRange(0, 31);
    progress_->setTextVisible(false);
    ports_ = new QComboBox;
    ports_->setObjectName("cbCOM");
    ports_->hide();
    rescan_ = new QPushButton;
    rescan_->setObjectName("btnOK");
    demo_ = new QPushButton;
    demo_->setObjectName("btnExit");
    connect(rescan_, &QPushButton::clicked, this, [this] {
        // Looked up at each click, so SetActions may come after construction; until then a click
        // does nothing.
        if (onRescan_) onRescan_();
    });
    connect(demo_, &QPushButton::clicked, this, [this] {
        if (onDemo_) onDemo_();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(scan_, 1);
    top->addWidget(deviceId_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(rescan_);
    buttons->addWidget(demo_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(progress_);
    layout->addWidget(ports_);
    layout->addLayout(buttons);
}

void ConnectionDialog::SetActions(std::function<void()> rescan, std::function<void()> demo) {
    onRescan_ = std::move(rescan);
    onDemo_ = std::move(demo);
}

void ConnectionDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain("SID_CONNECT"));
    rescan_->setText(texts_.Text("SID_START_SCAN"));
    demo_->setText(texts_.Text("SID_DEMO"));
    QDialog::showEvent(event);
}

// The base reject is not called, so the dialog does not hide by itself: it stays until something
// hides it, such as CloseScanDialog. While the buttons are disabled, Escape has no effect.
void ConnectionDialog::reject() {
    if (demo_->isEnabled() && onDemo_) onDemo_();
}

void ConnectionDialog::ShowScanDialog() {
    if (!isVisible()) show();
    raise();
}

void ConnectionDialog::CloseScanDialog() {
    // Not reject or close, which would run the demo action.
    hide();
}

bool ConnectionDialog::ScanDialogVisible() const {
    return isVisible();
}

void ConnectionDialog::SetScanText(const std::string& text) {
    scan_->setText(QString::fromStdString(text));
}

void ConnectionDialog::SetScanCounter(const std::string& text) {
    deviceId_->setText(QString::fromStdString(text));
}

void ConnectionDialog::SetScanProgress(int max, int position) {
    // A negative max keeps the present one. The position is capped because QProgressBar ignores a
    // value beyond its maximum: max -1 and position 40 on the initial range show 31.
    if (max >= 0) progress_->setMaximum(max);
    progress_->setValue(std::min(position, progress_->maximum()));
}

void ConnectionDialog::SetScanButtonsEnabled(bool enabled) {
    rescan_->setEnabled(enabled);
    demo_->setEnabled(enabled);
}

QString ConnectionDialog::ScanText() const {
    return scan_->text();
}

} // namespace kv90
