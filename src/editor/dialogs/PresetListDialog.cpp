/*
 * Lists presets in a read-only two-column table and reports the chosen row, leaving the store or
 * recall itself to the receiver of RowChosen. The mode fixes the row count and the number of the
 * first row for the life of the dialog. The table is filled with default names once, and SetNames
 * later replaces the user names in place. Captions and headers are fetched at each showing.
 */
#include "editor/dialogs/PresetListDialog.h"

#include "editor/dialogs/DialogParts.h"
#include "editor/texts/Texts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv90 {

namespace {
constexpr const char* kDefaultName = "Default";
// Padded with blanks to the 7 characters that preset names have.
constexpr const char* kFactoryName = "KTV1   ";
} // namespace

PresetListDialog::PresetListDialog(Mode mode, Texts& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mode_(mode),
      texts_(texts) {
    setObjectName(mode == Mode::Store ? "fmStorePreset" : "fmRecallPreset");
    select_ = MakeLabel("lPresetSelect");
    QFont bold = select_->font();
    bold.setBold(true);
    select_->setFont(bold);
    list_ = new QTableWidget(mode == Mode::Store ? 16 : 17, 2);
    list_->setObjectName("vledPresetName");
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    list_->setColumnWidth(0, 90);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->setDefaultSectionSize(22);
    QFont mono("DejaVu Sans Mono");
    mono.setStyleHint(QFont::Monospace);
    list_->setFont(mono);
    // Preset number of the top row. Number 0 is the factory preset, so table row 2 is U03 in the
    // store list and U02 in the recall list.
    const int first = mode == Mode::Store ? 1 : 0;
    for (int r = 0; r < list_->rowCount(); ++r) {
        const int number = first + r;
        auto* key = new QTableWidgetItem(
            number == 0 ? QString("F01") : QString("U%1").arg(number, 2, 10, QChar('0')));
        key->setTextAlignment(Qt::AlignCenter);
        list_->setItem(r, 0, key);
        list_->setItem(r, 1, new QTableWidgetItem(number == 0 ? kFactoryName : kDefaultName));
    }
    // High enough for every row at 22 pixels plus 30 for the header and frame: 382 when storing,
    // 404 when recalling.
    list_->setMinimumSize(260, 22 * list_->rowCount() + 30);
    // Rows are reported from 1 in both modes, so row 1 means U01 when storing but F01 when
    // recalling; a receiver needs the mode to tell them apart.
    connect(list_, &QTableWidget::cellClicked, this,
            [this](int row, int) { Q_EMIT RowChosen(row + 1); });
    connect(list_, &QTableWidget::cellActivated, this,
            [this](int row, int) { Q_EMIT RowChosen(row + 1); });
    cancel_ = MakeButton("bnCancel");
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(select_);
    layout->addWidget(list_, 1);
    layout->addLayout(ButtonRow(cancel_));
}

void PresetListDialog::SetNames(const std::array<QString, 17>& names) {
    const int first = mode_ == Mode::Store ? 1 : 0;
    for (int r = 0; r < list_->rowCount(); ++r) {
        const int number = first + r;
        // The factory row keeps its fixed name, so names[0] is never read.
        if (number == 0) continue;
        const QString& name = names[size_t(number)];
        list_->item(r, 1)->setText(name.isEmpty() ? QString(kDefaultName) : name);
    }
}

int PresetListDialog::RowCount() const {
    return list_->rowCount();
}

QString PresetListDialog::KeyAt(int row) const {
    // The table counts from 0. A row outside the list has no item and gives an empty string.
    const auto* item = list_->item(row - 1, 0);
    return item ? item->text() : QString();
}

QString PresetListDialog::NameAt(int row) const {
    const auto* item = list_->item(row - 1, 1);
    return item ? item->text() : QString();
}

void PresetListDialog::showEvent(QShowEvent* event) {
    const char* key = mode_ == Mode::Store ? "SID_SAVE_PRESET" : "SID_RECALL_PRESET";
    setWindowTitle(texts_.Plain(key));
    select_->setText(texts_.Plain(key));
    cancel_->setText(texts_.Text("SID_CANCEL"));
    list_->setHorizontalHeaderLabels({texts_.Text("SID_NUMBER"), texts_.Text("SID_NAME")});
    // Drops the choice of the previous showing, so the list opens with no row highlighted.
    list_->clearSelection();
    QDialog::showEvent(event);
}

} // namespace kv90
