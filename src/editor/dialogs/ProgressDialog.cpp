/*
 * Shows how far a link sequence has come and passes the wish to cancel back through a callback.
 * The sequence drives it through the ProgressView methods: show, set the maximum, move the
 * position, close. Cancelling does not hide the window; only CloseProgress does.
 */
#include "editor/dialogs/ProgressDialog.h"

#include "editor/texts/Texts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv90 {

ProgressDialog::ProgressDialog(Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      texts_(texts) {
    setObjectName("fmProcess");
    bar_ = new QProgressBar;
    bar_->setObjectName("ProgressBar");
    bar_->setRange(0, 32);
    bar_->setMinimumWidth(380);
    status_ = new QLabel;
    status_->setObjectName("StatusBar");
    cancel_ = new QPushButton;
    cancel_->setObjectName("bnCancel");
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(bar_);
    layout->addWidget(status_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
}

// The base reject is left out on purpose, since it would hide the window while the sequence is
// still running.
void ProgressDialog::reject() {
    // The link closes the window once the sequence has stopped.
    if (isVisible() && onCancel_) onCancel_();
}

void ProgressDialog::ShowProgress(bool modal) {
    setWindowTitle(texts_.Plain("SID_PROCESS"));
    cancel_->setText(texts_.Text("SID_EXIT_CANCEL"));
    // Qt applies a new modality when a window is shown, so a change made while it is visible waits
    // for the next show.
    setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (!isVisible()) show();
    raise();
}

void ProgressDialog::SetProgressMax(int max) {
    // A maximum of 0 would turn the bar into a busy indicator, so it stays at least 1.
    bar_->setMaximum(std::max(1, max));
}

void ProgressDialog::SetProgressPosition(int position) {
    // QProgressBar ignores values outside its range; clamping makes position 40 of 32 show a full
    // bar instead. Set the maximum first, as it is the limit used here.
    bar_->setValue(std::clamp(position, 0, bar_->maximum()));
}

void ProgressDialog::SetProgressText(const std::string& text) {
    status_->setText(QString::fromStdString(text));
}

void ProgressDialog::CloseProgress() {
    closing_ = true;
    hide();
    closing_ = false;
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
    // A close request from the window system is dropped unless CloseProgress is at work.
    if (!closing_) event->ignore();
}

} // namespace kv90
