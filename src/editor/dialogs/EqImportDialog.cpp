/*
 * Shows two response curves on one plot with a text report, and holds a callback until the user
 * decides. Preview fills the widgets, stores the callback and opens the dialog; Apply closes it
 * and runs the callback, while a rejection drops it. Heading, plot and report come from Preview,
 * the fixed texts from showEvent.
 */
#include "editor/dialogs/EqImportDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"
#include "response/ResponseColours.h"
#include "widgets/LMyFFTDraw.h"

#include <QColor>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv90 {

namespace {

constexpr int kRequestedPlot = 0;
constexpr int kSnappedPlot = 1;
constexpr uint32_t kRequestedColour = 0x00FFFF; // yellow (0x00BBGGRR)
constexpr uint32_t kSnappedColour = kSkyBlue;

// Takes red from the lowest byte, then green, then blue: 0x00FFFF gives red 255, green 255, blue
// 0, which the style sheet receives as #ffff00.
QString Swatch(uint32_t bgr) {
    const QColor c(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
    return QString("QLabel { color: %1; background: black; padding: 2px 6px; }").arg(c.name());
}

} // namespace

EqImportDialog::EqImportDialog(Texts& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    setObjectName("fmEqImport");
    heading_ = MakeLabel("lbEqImportSource");
    heading_->setWordWrap(true);
    plot_ = new LMyFFTDraw;
    plot_->setObjectName("fftEqImport");
    plot_->ApplyChannelPlotSettings();
    plot_->setMinimumSize(560, 220);
    requested_ = MakeLabel("lbEqImportRequested");
    // The label uses the same constant as its curve, which lets it serve as the plot's legend.
    requested_->setStyleSheet(Swatch(kRequestedColour));
    snapped_ = MakeLabel("lbEqImportSnapped");
    snapped_->setStyleSheet(Swatch(kSnappedColour));
    report_ = new QPlainTextEdit;
    report_->setObjectName("memoEqImport");
    report_->setReadOnly(true);
    report_->setLineWrapMode(QPlainTextEdit::NoWrap);
    report_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    report_->setMinimumHeight(150);
    apply_ = MakeButton("btnApply");
    cancel_ = MakeButton("bnCancel");
    // Enter falls on Cancel, so applying takes a deliberate choice.
    cancel_->setDefault(true);
    // The dialog is closed before the callback runs. The callback is moved into a local first, so
    // it can call Preview again without replacing the function that is still running.
    connect(apply_, &QPushButton::clicked, this, [this] {
        accept();
        if (auto apply = std::move(onApply_)) apply();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Escape and the window's close button also end in rejected, so this one connection covers
    // every way of cancelling and releases what the callback captured.
    connect(this, &QDialog::rejected, this, [this] { onApply_ = nullptr; });

    auto* legend = new QHBoxLayout;
    legend->addWidget(requested_);
    legend->addWidget(snapped_);
    legend->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(heading_);
    layout->addWidget(plot_, 1);
    layout->addLayout(legend);
    layout->addWidget(report_);
    layout->addLayout(ButtonRow(apply_, cancel_));
    resize(760, 600);
}

// A further call replaces the callback of the one before.
void EqImportDialog::Preview(const EqImport& import, const QString& channel, const QString& source,
                             const QString& report, std::function<void()> apply) {
    heading_->setText(channel + " : " + source);
    // The plot draws its oldest curve last: the snapped one, which is what the box will get,
    // stays on top where the two agree.
    plot_->FFTDraw(import.snappedCurve.data(), int(import.snappedCurve.size()), kSnappedPlot,
                   kSnappedColour, LMyFFTDraw::psLine);
    plot_->FFTDraw(import.requestedCurve.data(), int(import.requestedCurve.size()), kRequestedPlot,
                   kRequestedColour, LMyFFTDraw::psLine);
    report_->setPlainText(report);
    onApply_ = std::move(apply);
    // Returns at once, so whatever the callback refers to must live until the user has answered.
    open();
}

void EqImportDialog::showEvent(QShowEvent* event) {
    setWindowTitle(texts_.Plain("SID_EQ_IMPORT_TITLE"));
    requested_->setText(texts_.Text("SID_EQ_IMPORT_REQUESTED"));
    snapped_->setText(texts_.Text("SID_EQ_IMPORT_SNAPPED"));
    apply_->setText(texts_.Text("SID_EQ_IMPORT_APPLY"));
    cancel_->setText(texts_.Text("SID_CANCEL"));
    QDialog::showEvent(event);
}

} // namespace kv90
