/*
 * Builds one channel's band table out of a TMyPEQGain editor, a radio group of band buttons laid
 * over its rows and a row of column titles. The editor decides the layout: whenever it emits
 * LaidOut, PlaceButtons moves the buttons onto the number cells, PlaceHeader lines the titles up
 * with the cells of row 0, and NameCells renews the accessible names. A language change enters the
 * same chain at PlaceHeader. Channels 0 to 2 get a scroll box around the editor; the others show
 * it in full.
 */
#include "editor/pages/BandTable.h"

#include "editor/params/ControlTable.h"
#include "editor/texts/Texts.h"
#include "model/UnitImage.h"
#include "widgets/TMyPEQGain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kv90 {

namespace {

// Band captions: the last three bands of the microphones and the music are L, M and H.
QString BandCaption(int channel, int band) {
    // With a count of 10, bands 0 to 6 read 1 to 7 and bands 7, 8 and 9 read L, M and H. Channels
    // above 2 are numbered throughout.
    const int count = kBandCount[channel];
    if (channel <= 2 && band >= count - 3) return QString("LMH"[band - (count - 3)]);
    return QString::number(band + 1);
}

constexpr int kVisibleInputRows = 10; // 240 pixels of a scroll box

} // namespace

BandTable::BandTable(int channel, Texts& texts, const std::string& headerKey, QWidget* parent)
    : QWidget(parent), texts_(texts), channel_(channel) {
    const std::string suffix = ChannelSuffix(channel);
    const int bands = kBandCount[channel];
    // Created without a parent; the scroll box or the layout further down takes ownership.
    editor_ = new TMyPEQGain;
    editor_->setObjectName(QString::fromStdString("peqPeq" + suffix));
    editor_->setProperty("tag", channel);
    editor_->setFlat(true);
    editor_->SetChannelNumber(bands);
    editor_->SetTopBottomSpace(0);
    editor_->setFixedHeight(bands * kRowPitch + 16);

    group_ = new QButtonGroup(this);
    group_->setObjectName(QString::fromStdString("grpEq" + suffix));
    for (int b = 0; b < bands; ++b) {
        // The buttons are children of the editor, so they scroll with its rows and can be placed
        // in its own coordinates.
        auto* button = new QPushButton(BandCaption(channel, b), editor_);
        button->setObjectName(QString::fromStdString("rzbEq" + std::to_string(b + 1) + suffix));
        button->setCheckable(true);
        button->setProperty("tag", b);
        button->setProperty("bandButton", true);
        button->setFocusPolicy(Qt::NoFocus);
        group_->addButton(button, b);
        buttons_.push_back(button);
    }
    connect(editor_, &TMyPEQGain::LaidOut, this, [this] {
        // New texts can need wider columns: the page makes room.
        const int least = editor_->minimumSizeHint().width();
        // A new size is requested only when the minimum has changed. Otherwise every layout pass
        // of the editor would ask the parent layout for another one.
        if (least != editorLeast_) {
            editorLeast_ = least;
            updateGeometry();
        }
        PlaceButtons();
    });

    // Column titles: the words of the header text, each over its column.
    headerText_ = new QLabel(this);
    // This label is never shown. It holds the bound header text, which PlaceHeader and NameCells
    // split into words.
    headerText_->setObjectName(QString::fromStdString("lbEq" + suffix));
    headerText_->hide();
    header_ = new QWidget;
    header_->setObjectName(QString::fromStdString("pnlEqTitles" + suffix));
    header_->setFixedHeight(18);
    for (int k = 0; k < 6; ++k) {
        auto* title = new QLabel(header_);
        title->setAlignment(Qt::AlignCenter);
        title->setProperty("columnTitle", true);
        titles_.push_back(title);
    }
    // Without a key the label stays empty and the column titles come out blank.
    if (!headerKey.empty()) texts.Bind(headerText_, headerKey);
    connect(&texts, &Texts::LanguageChanged, this, &BandTable::PlaceHeader);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(header_);
    if (channel <= 2) {
        scroll_ = new QScrollArea;
        scroll_->setObjectName(QString::fromStdString("scbPeq" + suffix));
        scroll_->setWidget(editor_);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setFrameShape(QFrame::NoFrame);
        // The box is at most ten rows high: 10 * 24 + 16 = 256 pixels, however many bands there
        // are. A channel with fewer bands gets a box just as high as its editor.
        scroll_->setFixedHeight(std::min(bands, kVisibleInputRows) * kRowPitch + 16);
        layout->addWidget(scroll_);
    } else {
        layout->addWidget(editor_);
    }
    NameCells();
}

QSize BandTable::minimumSizeHint() const {
    // Every column in view: the editor's own minimum, and the scroll box's bar beside it.
    QSize size = QWidget::minimumSizeHint();
    // The horizontal scroll bar is switched off, so columns beyond the width of the box could not
    // be reached. The vertical bar and the frame on both sides take their share of that width and
    // are added.
    int width = editor_->minimumSizeHint().width();
    if (scroll_)
        width += scroll_->verticalScrollBar()->sizeHint().width() + 2 * scroll_->frameWidth();
    size.setWidth(std::max(size.width(), width));
    return size;
}

// Returns null for a band outside the table, so callers have to check the result.
QPushButton* BandTable::BandButton(int band) const {
    return band >= 0 && band < int(buttons_.size()) ? buttons_[size_t(band)] : nullptr;
}

void BandTable::PlaceButtons() {
    for (int b = 0; b < int(buttons_.size()); ++b) {
        const QRect r = editor_->NumberRect(b);
        // The button is a little larger than the number it covers, and raising it keeps it above
        // the editor's other child widgets.
        buttons_[size_t(b)]->setGeometry(r.x() - 6, r.y() - 1, 30, r.height() + 2);
        buttons_[size_t(b)]->raise();
    }
    PlaceHeader();
}

void BandTable::PlaceHeader() {
    const QStringList words = headerText_->text().split(' ', Qt::SkipEmptyParts);
    // Column spans of row 0 in the header's coordinates.
    const QPoint offset = editor_->mapTo(this, QPoint(0, 0)) - header_->pos();
    // A cell that does not exist gives an empty rectangle, and so a title of no width.
    QRect spans[6] = {editor_->NumberRect(0),
                      editor_->FreqCell(0) ? editor_->FreqCell(0)->geometry() : QRect(),
                      editor_->QCell(0) ? editor_->QCell(0)->geometry() : QRect(),
                      editor_->GainCell(0) ? editor_->GainCell(0)->geometry() : QRect(),
                      editor_->TypeBox(0) ? editor_->TypeBox(0)->geometry() : QRect(),
                      editor_->BypassButton(0) ? editor_->BypassButton(0)->geometry() : QRect()};
    spans[0].adjust(-8, 0, 8, 0);
    for (int k = 0; k < 6; ++k) {
        QLabel* title = titles_[size_t(k)];
        // Words beyond the sixth are dropped, and columns without a word get an empty title.
        title->setText(k < words.size() ? words[k] : QString());
        const QRect r = spans[k];
        title->setGeometry(r.x() + offset.x(), 0, r.width(), header_->height());
    }
    NameCells();
}

void BandTable::NameCells() {
    // Column words as the header shows them; a cell is "<column> <band>", e.g. "Gain 3".
    QStringList words = headerText_->text().split(' ', Qt::SkipEmptyParts);
    // Padded to the number of columns, because words[c] below is read for each column without a
    // check.
    while (words.size() < TMyPEQGain::kColumns)
        words << QString();
    editor_->SetHeaderTexts(words);
    const QString bands = texts_.Plain("SID_ACC_BANDS");
    editor_->setAccessibleName(bands);
    editor_->setAccessibleDescription(texts_.Plain("SID_ACC_BANDS_HELP"));
    if (scroll_) scroll_->setAccessibleName(bands);
    for (int b = 0; b < int(buttons_.size()); ++b) {
        const QString band = BandCaption(channel_, b);
        buttons_[size_t(b)]->setAccessibleName(texts_.Plain("SID_ACC_BAND").arg(band));
        // Column 0 is left out: it is the number, whose band button has just been named.
        for (int c = 1; c < TMyPEQGain::kColumns; ++c)
            if (QWidget* cell = editor_->CellWidget(b, c))
                cell->setAccessibleName(words[c] + " " + band);
    }
}

} // namespace kv90
