/*
 * Keeps the bands as rows of scale positions and shows them in controls that are made only when a
 * row is laid out or asked for. Value setters and user entries both store into the row, refresh
 * what is shown and end in Change, which repaints the bypass buttons and emits OnChange. User
 * input arrives through the event filter and the type and bypass signal handlers; these also move
 * the current index with BeginUserAction but leave the highlight for SetNowIndex to move. Layout
 * builds the shown rows, places them and hides the rest.
 */
#include "TMyPEQGain.h"

#include "PeqCellWidgets.h"
#include "VclColor.h"
#include "response/PeqScale.h"
#include "response/ResponseColours.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv90 {

namespace {

// The order is the type number used by SetTypeValue and GetTypeValue: 0 is Peak, 3 is Low Cut. The
// blanks only pad the display and are trimmed where widths are measured.
const QStringList kTypeTexts = {" Peak       ", " Low Shelf  ", " High Shelf ", " Low Cut    ",
                                " High Cut   "};
const QStringList kHeaderTexts = {"EQ", "Frequency", "Q", "Gain", "Type", "Bypass"};
constexpr int kTitleHeight = 13;
constexpr int kCellMaxTyped = 7;

// Typing stops at seven characters; texts set by code (e.g. "20.16KHz") are shown whole.
class CellLengthValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // Invalid makes the edit refuse the eighth character while the seventh still passes.
        return input.size() > kCellMaxTyped ? Invalid : Acceptable;
    }
};

// A refresh rewrites every cell: one that shows the text already is left alone (setText lays
// the text out again even when it is the same). A cell being typed in is always set.
void ShowText(QLineEdit* cell, const QString& text) {
    if (!cell->hasFocus() && cell->text() == text) return;
    cell->setText(text);
}

void SetColourRole(QWidget* w, QPalette::ColorRole role, uint32_t bgr) {
    // Starts from the widget's present palette, so colours set earlier for other roles survive.
    QPalette pal = w->palette();
    pal.setColor(role, QColorOf(bgr));
    w->setPalette(pal);
}

} // namespace

// A row's values, and its controls once it has been shown or asked for: an editor of five
// bands does not carry the controls of fifty.
struct TMyPEQGain::Row {
    QLabel* number = nullptr;
    QLineEdit* cells[3] = {};
    QComboBox* type = nullptr;
    QPushButton* bypass = nullptr;
    // Until this is true, all the control pointers above are null and only the values below may be
    // used.
    bool built = false;
    // freq, q and gain are positions on the scales of PeqScale, not hertz, Q or dB. Any bypassFlag
    // other than 0 means bypassed.
    int freq = 0, q = 0, gain = 0, bypassFlag = 0;
    int typeIndex = 0;                  // -1: the list shows no selection
    uint32_t buttonColour = 0xFFFFFFFF; // none yet
    // Both colours record what the row shows or will show once built; the paint methods compare
    // against them to skip needless palette changes.
    uint32_t fontColour = 0;
};

TMyPEQGain::TMyPEQGain(QWidget* parent) : TMyPEQGain(parent, Traits{50, kTypeTexts, 10, false}) {}

TMyPEQGain::TMyPEQGain(QWidget* parent, Traits traits) : QGroupBox(parent), traits_(traits) {
    bypassText_ = "   BYPASS   ";
    editBackColor_ = BgrOf(palette().color(QPalette::Base));
    bypassBackColor_ = editBackColor_;
    for (const QString& text : kHeaderTexts) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        label->hide();
        headers_.push_back(label);
    }
    normalFontColor_ = BgrOf(palette().color(QPalette::Text));
    haveNormalFont_ = true;
    // All rows get their values at once, so setters and getters work before any control exists.
    // The editor owns these objects and frees them in its destructor.
    for (int r = 0; r < traits_.maxRows; ++r) {
        auto* row = new Row;
        row->fontColour = normalFontColor_;
        row->buttonColour = bypassBackColor_;
        rows_.push_back(row);
    }
    channelNumber_ = traits_.maxRows;
    resize(490, 420); // the rows are built and placed when the editor is laid out
}

// Returns the row with its controls in place, making them on the first call. It is const because
// lookups such as CellWidget need it, hence the cast for parenting and connecting. The stored
// values are the source for every control, so a row changed before it was built comes up right.
// The caller must pass a valid index.
TMyPEQGain::Row& TMyPEQGain::Built(int r) const {
    Row& row = *rows_[size_t(r)];
    if (row.built) return row;
    auto* self = const_cast<TMyPEQGain*>(this);
    // Set before the controls are filled: RefreshCell below returns at once for a row that is not
    // marked as built, and the cells would stay empty.
    row.built = true;
    row.number = new PeqNumberCell(QString::number(r + 1), self);
    QFont f = row.number->font();
    f.setPointSize(12);
    row.number->setFont(f);
    // The band colours repeat when there are more rows than colours.
    SetColourRole(row.number, QPalette::WindowText, BandColours[size_t(r) % BandColours.size()]);
    for (QLineEdit*& cell : row.cells) {
        cell = new PeqValueCell(self);
        cell->setAlignment(Qt::AlignCenter);
        cell->setValidator(new CellLengthValidator(cell));
        // The event filter recognises the editor's controls and finds their row by this property;
        // a control without it is passed over.
        cell->setProperty("row", r);
        cell->installEventFilter(self);
        SetColourRole(cell, QPalette::Base, editBackColor_);
        SetColourRole(cell, QPalette::Text, row.fontColour);
    }
    row.type = new PeqTypeCell(self);
    row.type->setProperty("row", r);
    row.type->installEventFilter(self);
    SetColourRole(row.type, QPalette::Base, editBackColor_);
    self->FillTypeBox(row.type, row.typeIndex);
    // activated comes only from a choice by the user, not from setCurrentIndex, so a type set by
    // code does not run this handler. The new type is stored before Change, so listeners already
    // read it.
    connect(row.type, &QComboBox::activated, self, [self, r](int index) {
        self->rows_[size_t(r)]->typeIndex = index;
        self->BeginUserAction(r);
        self->Change();
    });
    row.bypass = new PeqBypassCell(bypassText_, self);
    row.bypass->setProperty("row", r);
    row.bypass->installEventFilter(self);
    row.bypass->setAutoFillBackground(true);
    SetColourRole(row.bypass, QPalette::Button, row.buttonColour);
    connect(row.bypass, &QPushButton::clicked, self, [self, r] {
        self->BeginUserAction(r);
        // Any flag other than 0 becomes 0, and 0 becomes 1.
        self->rows_[size_t(r)]->bypassFlag = self->rows_[size_t(r)]->bypassFlag ? 0 : 1;
        self->PaintBypass(r);
        self->Change();
    });
    for (Cell c : {Cell::Freq, Cell::Q, Cell::Gain})
        self->RefreshCell(r, c);
    // A child made while its parent is already visible stays hidden until shown, so it is shown
    // here. In a hidden editor the cells appear along with it, except those past the channel
    // number, which are hidden explicitly.
    for (QWidget* w : {static_cast<QWidget*>(row.number), static_cast<QWidget*>(row.cells[0]),
                       static_cast<QWidget*>(row.cells[1]), static_cast<QWidget*>(row.cells[2]),
                       static_cast<QWidget*>(row.type), static_cast<QWidget*>(row.bypass)})
        if (r >= channelNumber_)
            w->hide();
        else if (isVisible())
            w->show();
    return row;
}

TMyPEQGain::~TMyPEQGain() {
    // Children outlive this body; keep their focus-out events away from a dying editor.
    for (Row* row : rows_) {
        if (row->built) {
            for (QLineEdit* cell : row->cells)
                cell->removeEventFilter(this);
            row->type->removeEventFilter(this);
            row->bypass->removeEventFilter(this);
        }
        // This frees the values only; the controls are children of the editor and are deleted by
        // Qt.
        delete row;
    }
    // The empty list also makes eventFilter pass on any event that still arrives.
    rows_.clear();
}

// Narrows an argument to float precision for editors whose traits ask for it, before it is turned
// into a position.
double TMyPEQGain::Arg(double v) const {
    return traits_.singleArguments ? double(float(v)) : v;
}

// --- reading -------------------------------------------------------------------------------

int TMyPEQGain::FreqPosition(int i) const {
    return ValidRow(i) ? rows_[size_t(i)]->freq : 0;
}
int TMyPEQGain::QPosition(int i) const {
    return ValidRow(i) ? rows_[size_t(i)]->q : 0;
}
int TMyPEQGain::GainPosition(int i) const {
    return ValidRow(i) ? rows_[size_t(i)]->gain : 0;
}

double TMyPEQGain::GetFreqValue(int i) const {
    return ValidRow(i) ? PeqFreqOfPosition(rows_[size_t(i)]->freq) : 0.0;
}
double TMyPEQGain::GetGainValue(int i) const {
    return ValidRow(i) ? PeqGainOfPosition(rows_[size_t(i)]->gain, traits_.gainStepsPerDb) : 0.0;
}
double TMyPEQGain::GetQValue(int i) const {
    // Returns the Q that belongs to the position. SetQValue takes the position itself, so a result
    // from here must not be passed back to it.
    return ValidRow(i) ? PeqQOfPosition(rows_[size_t(i)]->q) : 0.0;
}
int TMyPEQGain::GetTypeValue(int i) const {
    return ValidRow(i) ? rows_[size_t(i)]->typeIndex : 0;
}
int TMyPEQGain::GetBypassValue(int i) const {
    return ValidRow(i) ? rows_[size_t(i)]->bypassFlag : 0;
}

// --- writing -------------------------------------------------------------------------------

void TMyPEQGain::SetFreqValue(int i, double hertz) {
    if (!ValidRow(i)) return;
    rows_[size_t(i)]->freq = PeqFreqPosition(Arg(hertz));
    RefreshCell(i, Cell::Freq);
    Change();
}

void TMyPEQGain::SetGainValue(int i, double dB) {
    if (!ValidRow(i)) return;
    rows_[size_t(i)]->gain = PeqGainPosition(Arg(dB), traits_.gainStepsPerDb);
    // The cell is given the argument and not the value of the stored position, unlike the
    // frequency and Q cells. Committing the cell later rewrites it from the position.
    ShowGain(i, Arg(dB));
    Change();
}

void TMyPEQGain::SetQValue(int i, double qPosition) {
    if (!ValidRow(i)) return;
    // The argument is already a position, so the gain conversion at one step per unit serves to
    // turn it into a whole number.
    rows_[size_t(i)]->q = PeqGainPosition(Arg(qPosition), 1); // truncated, saturated
    RefreshCell(i, Cell::Q);
    Change();
}

void TMyPEQGain::SetTypeValue(int i, int type) {
    if (!ValidRow(i)) return;
    // A type the list does not hold leaves no selection (index -1).
    Row& row = *rows_[size_t(i)];
    row.typeIndex = type >= 0 && type < traits_.typeTexts.size() ? type : -1;
    if (row.built) row.type->setCurrentIndex(row.typeIndex);
    Change();
}

void TMyPEQGain::SetBypassValue(int i, int flag) {
    if (!ValidRow(i)) return;
    // The flag is stored as given; the button takes its colour in Change.
    rows_[size_t(i)]->bypassFlag = flag;
    Change();
}

// Stores all five values before the single Change, so listeners are told once and find the whole
// band in its new state. Five separate setters would emit OnChange five times, with half-updated
// bands in between.
void TMyPEQGain::SetEqParamValue(int i, double hertz, double qPosition, double dB, int type,
                                 int bypass) {
    if (!ValidRow(i)) return;
    Row& row = *rows_[size_t(i)];
    row.freq = PeqFreqPosition(Arg(hertz));
    row.q = PeqGainPosition(Arg(qPosition), 1);
    row.gain = PeqGainPosition(Arg(dB), traits_.gainStepsPerDb);
    row.typeIndex = type >= 0 && type < traits_.typeTexts.size() ? type : -1;
    if (row.built) row.type->setCurrentIndex(row.typeIndex);
    row.bypassFlag = bypass;
    RefreshCell(i, Cell::Freq);
    RefreshCell(i, Cell::Q);
    ShowGain(i, Arg(dB));
    Change();
}

// Moves the highlight to row a; -1 removes it but keeps the current index. The middle branch
// finishes what BeginUserAction started. If row 2 was current and the user clicks in row 5, the
// previous index is 2 and the current one already 5; SetNowIndex(5) then restores the colour of
// row 2 and highlights row 5. A further call with 5 finds both indexes equal and returns.
void TMyPEQGain::SetNowIndex(int a) {
    if (a == -1) {
        PaintRowFont(nowIndex_, normalFontColor_);
        return;
    }
    if (a == nowIndex_) {
        if (previousIndex_ == nowIndex_) return;
        PaintRowFont(previousIndex_, normalFontColor_);
        previousIndex_ = nowIndex_;
        PaintRowFont(a, kCurrentColour);
        return;
    }
    PaintRowFont(nowIndex_, normalFontColor_);
    nowIndex_ = a;
    PaintRowFont(a, kCurrentColour);
}

// Makes row a current without highlighting it. The row that was highlighted before, whether still
// current or already the previous one after a user action, goes back to the normal colour, and so
// does row a itself.
void TMyPEQGain::ParkNowIndex(int a) {
    if (a != nowIndex_) {
        PaintRowFont(nowIndex_, normalFontColor_);
        nowIndex_ = a;
    } else if (previousIndex_ != nowIndex_) {
        PaintRowFont(previousIndex_, normalFontColor_);
        previousIndex_ = nowIndex_;
    }
    PaintRowFont(a, normalFontColor_);
}

void TMyPEQGain::SetColor(int i, uint32_t colour) {
    // Only shown rows can be coloured, while PaintRowFont alone would accept a hidden one as well.
    if (i < 0 || i >= channelNumber_) return;
    PaintRowFont(i, colour);
}

void TMyPEQGain::SetEqTypeString(const QString& text, int i) {
    // Changes the stored text only; lists already built show it after ChangeLanguage. The same
    // holds for SetBypassString.
    if (i >= 0 && i < traits_.typeTexts.size()) traits_.typeTexts[i] = text;
}

void TMyPEQGain::SetBypassString(const QString& text) {
    bypassText_ = text;
}

void TMyPEQGain::ChangeLanguage() {
    for (Row* row : rows_) {
        if (!row->built) continue;
        // Refilling clears the list, so the selection is put back from the stored index. Rows not
        // built yet pick up the new texts when they are.
        FillTypeBox(row->type, row->typeIndex);
        row->bypass->setText(bypassText_);
    }
    // The columns take the new texts' widths.
    updateGeometry();
    Layout();
}

// --- properties ----------------------------------------------------------------------------

void TMyPEQGain::SetChannelNumber(int n) {
    // With 50 rows at most, 60 becomes 50 and -1 becomes 0. Rows beyond the number keep their
    // values and are only hidden.
    channelNumber_ = std::clamp(n, 0, traits_.maxRows);
    Layout();
    update();
}

void TMyPEQGain::SetUpdownVisable(bool on) {
    updownVisable_ = on;
    Layout();
}

void TMyPEQGain::SetTitleVisable(bool on) {
    titleVisable_ = on;
    for (QLabel* h : headers_)
        h->setVisible(on);
    Layout();
}

void TMyPEQGain::SetTopBottomSpace(int pixels) {
    topBottomSpace_ = pixels;
    Layout();
}

void TMyPEQGain::SetLabelColor(uint32_t c) {
    if (c == labelColor_) return;
    labelColor_ = c;
    for (QLabel* h : headers_)
        SetColourRole(h, QPalette::WindowText, c);
}

void TMyPEQGain::SetEditBackColor(uint32_t c) {
    if (c == editBackColor_) return;
    editBackColor_ = c;
    for (Row* row : rows_) {
        // A row not built yet takes the new colour from editBackColor_ when it is built.
        if (!row->built) continue;
        for (QLineEdit* cell : row->cells)
            SetColourRole(cell, QPalette::Base, c);
        SetColourRole(row->type, QPalette::Base, c);
    }
}

void TMyPEQGain::SetBypassBackColor(uint32_t c) {
    if (c == bypassBackColor_) return;
    bypassBackColor_ = c;
    // Bypassed rows keep their own colour; PaintBypass changes only the others.
    for (int r = 0; r < int(rows_.size()); ++r)
        PaintBypass(r);
}

// --- rows ----------------------------------------------------------------------------------

QLineEdit* TMyPEQGain::FreqCell(int r) const {
    return ValidRow(r) ? Built(r).cells[0] : nullptr;
}
QLineEdit* TMyPEQGain::QCell(int r) const {
    return ValidRow(r) ? Built(r).cells[1] : nullptr;
}
QLineEdit* TMyPEQGain::GainCell(int r) const {
    return ValidRow(r) ? Built(r).cells[2] : nullptr;
}
QComboBox* TMyPEQGain::TypeBox(int r) const {
    return ValidRow(r) ? Built(r).type : nullptr;
}
QPushButton* TMyPEQGain::BypassButton(int r) const {
    return ValidRow(r) ? Built(r).bypass : nullptr;
}
uint32_t TMyPEQGain::BypassButtonColor(int r) const {
    return ValidRow(r) ? rows_[size_t(r)]->buttonColour : 0;
}
uint32_t TMyPEQGain::CellFontColor(int r) const {
    return ValidRow(r) ? rows_[size_t(r)]->fontColour : 0;
}

// The common end of every value change. A listener that calls a value setter from OnChange sets
// off OnChange again, so it needs a guard of its own.
void TMyPEQGain::Change() {
    // The buttons always show the flags, also when no one listens.
    for (int r = 0; r < int(rows_.size()); ++r)
        PaintBypass(r);
    Q_EMIT OnChange(this);
}

// Remembers the row left behind without repainting anything, so that SetNowIndex can still take
// the highlight off it. It is called before the signals go out, so listeners already see the new
// row as current.
void TMyPEQGain::BeginUserAction(int row) {
    previousIndex_ = nowIndex_;
    nowIndex_ = row;
}

// Takes over what was typed into a cell. The row must be built, and the Cell value doubles as the
// index into its cells. An entry that cannot be parsed leaves the stored value alone, and the
// refresh then puts the old text back. The row becomes current and OnChange goes out in either
// case.
void TMyPEQGain::CommitCell(int r, Cell cell) {
    Row& row = *rows_[size_t(r)];
    QLineEdit* edit = row.cells[int(cell)];
    const std::string text = edit->text().toLatin1().toStdString();
    std::optional<int> position;
    switch (cell) {
    case Cell::Freq:
        position = ParseFreqEntry(text);
        break;
    case Cell::Q:
        position = ParseQEntry(text);
        break;
    case Cell::Gain:
        position = ParseGainEntry(text, traits_.gainStepsPerDb == 2);
        break;
    }
    if (position) {
        int& stored = cell == Cell::Freq ? row.freq : cell == Cell::Q ? row.q : row.gain;
        stored = *position;
    }
    // The text is made from the stored position, so the user sees the value the scale can hold
    // rather than the one typed.
    RefreshCell(r, cell);
    // After a refused entry the cursor goes to the end of the restored text.
    if (!position) edit->setCursorPosition(int(edit->text().size()));
    BeginUserAction(r);
    Change();
}

void TMyPEQGain::RefreshCell(int r, Cell cell) {
    Row& row = *rows_[size_t(r)];
    if (!row.built) return; // built rows take their texts from the values then
    switch (cell) {
    case Cell::Freq:
        ShowText(row.cells[0], QString::fromStdString(PeqFreqText(PeqFreqOfPosition(row.freq))));
        break;
    case Cell::Q:
        ShowText(row.cells[1], QString::fromStdString(PeqQText(PeqQOfPosition(row.q))));
        break;
    case Cell::Gain:
        ShowGain(r, PeqGainOfPosition(row.gain, traits_.gainStepsPerDb));
        break;
    }
}

void TMyPEQGain::ShowGain(int r, double dB) {
    if (traits_.singleArguments) {
        // A float argument shows as the float it is (3.3f as 3.3, not 3.29999995...).
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.7g", dB);
        dB = std::strtod(buf, nullptr);
    }
    // For a row not built yet there is nothing to show; Built writes the text from the stored gain
    // later.
    if (rows_[size_t(r)]->built)
        ShowText(rows_[size_t(r)]->cells[2], QString::fromStdString(PeqGainText(dB)));
}

void TMyPEQGain::PaintBypass(int r) {
    Row& row = *rows_[size_t(r)];
    const uint32_t c = row.bypassFlag ? kBypassedColour : bypassBackColor_;
    // Change runs this for all rows each time, so an unchanged colour must cost no more than this
    // comparison.
    if (c == row.buttonColour) return;
    row.buttonColour = c;
    if (row.built) SetColourRole(row.bypass, QPalette::Button, c);
}

void TMyPEQGain::PaintRowFont(int r, uint32_t colour) {
    if (!ValidRow(r)) return;
    Row& row = *rows_[size_t(r)];
    if (row.fontColour == colour) return;
    // Recorded even without controls, because Built reads it when it colours the new cells.
    row.fontColour = colour;
    if (!row.built) return;
    for (QLineEdit* cell : row.cells)
        SetColourRole(cell, QPalette::Text, colour);
}

void TMyPEQGain::FillTypeBox(QComboBox* box, int select) {
    // Clearing and refilling move the current index; the blocker keeps those steps from being
    // signalled and holds until the function returns. A select of -1 leaves nothing selected.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(traits_.typeTexts);
    box->setCurrentIndex(select);
}

// Sees the events of the value cells, type lists and bypass buttons before they do. Returning true
// swallows an event; the others go on to the control.
bool TMyPEQGain::eventFilter(QObject* watched, QEvent* event) {
    const QVariant rowProperty = watched->property("row");
    if (!rowProperty.isValid() || rows_.empty()) return QGroupBox::eventFilter(watched, event);
    const int r = rowProperty.toInt();
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only arriving by keyboard is reported here; a mouse press in a value cell is announced
        // by OnEditMouseDown.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) Q_EMIT RowEntered(r);
    }
    if (auto* box = qobject_cast<QComboBox*>(watched)) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            bool handled = false;
            Q_EMIT OnPeqTypeMouseWheel(box, wheel->modifiers(), wheel->angleDelta().y(),
                                       wheel->position().toPoint(), &handled);
            // The wheel is swallowed whatever a listener puts into handled, so a type changes on
            // the wheel only if the listener changes it.
            return true; // the list itself does not change on the wheel
        }
        return QGroupBox::eventFilter(watched, event);
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Bypass buttons leave here, since only the focus report above concerns them.
    if (!edit || !ValidRow(r)) return QGroupBox::eventFilter(watched, event);
    const Row& row = *rows_[size_t(r)];
    const Cell cell = edit == row.cells[0]   ? Cell::Freq
                      : edit == row.cells[1] ? Cell::Q
                                             : Cell::Gain;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Handled before the edit sees the key, so it works for any text. The edit's own
        // returnPressed needs input its validator accepts, and "20.16KHz" with eight characters is
        // too long for that.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CommitCell(r, cell);
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        // Leaving a cell commits it even when nothing was typed, so moving the focus out also
        // makes its row current and emits OnChange. The event then goes on to the edit, which
        // needs it to end its editing state.
        CommitCell(r, cell);
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        BeginUserAction(r);
        const QPoint pos = mouse->position().toPoint();
        Q_EMIT OnEditMouseDown(this, mouse->button(), mouse->modifiers(), pos.x(), pos.y());
        break;
    }
    default:
        break;
    }
    return QGroupBox::eventFilter(watched, event);
}

void TMyPEQGain::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // Layout records the size it worked for, so a resize event for that same size does no work
    // twice.
    if (size() != laidOut_) Layout();
}

// The result is in column order: frequency, Q, gain, type, bypass. Sample texts stand for the
// value cells, so the widths do not jump as values change; the type and bypass columns are
// measured from their current texts.
std::array<int, 5> TMyPEQGain::ColumnNeeds() const {
    // What the widest text of each column takes: the value cells, the type list with its
    // arrow, the bypass button with its frame.
    const QFontMetrics fm(font());
    auto widest = [&](const QStringList& texts) {
        int w = 0;
        for (const QString& t : texts)
            w = std::max(w, fm.horizontalAdvance(t.trimmed()));
        return w;
    };
    constexpr int kCellPad = 10; // frame and the edit's own margins
    return {fm.horizontalAdvance("20.16KHz") + kCellPad, fm.horizontalAdvance("10.00") + kCellPad,
            fm.horizontalAdvance("+12.0dB") + kCellPad, widest(traits_.typeTexts) + 28,
            fm.horizontalAdvance(bypassText_.trimmed()) + 12};
}

QSize TMyPEQGain::minimumSizeHint() const {
    const std::array<int, 5> need = ColumnNeeds();
    // Five columns have four gaps between them; the number column is covered by kFirstCellLeft.
    int w = kFirstCellLeft + 4 * kColumnGap + kRightMargin;
    for (int n : need)
        w += n;
    return {w, QGroupBox::minimumSizeHint().height()};
}

// Places the headers and all built rows for the present size, and builds the rows that are shown.
// It has to run after any change to the channel number, title, spacing or texts, as the setters
// do.
void TMyPEQGain::Layout() {
    laidOut_ = size();
    // Each column gets what its texts need; what is left is shared out evenly.
    std::array<int, 5> cw = ColumnNeeds();
    const int spare = std::max(0, width() - minimumSizeHint().width());
    // Whole pixels only: 23 spare pixels give each column 4, and the remaining 3 stay free at the
    // right.
    for (int k = 0; k < 5; ++k)
        cw[size_t(k)] += spare / 5;
    std::array<int, 5> left{};
    left[0] = kFirstCellLeft;
    for (int k = 1; k < 5; ++k)
        left[size_t(k)] = left[size_t(k - 1)] + cw[size_t(k - 1)] + kColumnGap;
    // The height left after the title, the space at the top and 16 pixels of margin is divided
    // among the rows. At a height of 420 with the title, no top space and ten rows this is (420 -
    // 13 - 16) / 10 = 39, so the row tops are 21, 60, 99 and so on.
    const int th = titleVisable_ ? kTitleHeight : 0;
    // No rows shown: nothing to divide the height by.
    const int rh = channelNumber_ > 0 ? (height() - topBottomSpace_ - th - 16) / channelNumber_ : 0;
    for (int k = 0; k < int(headers_.size()); ++k) {
        // Header 0 belongs to the band number, which has no entry in left and cw; header k stands
        // over the column at k - 1.
        if (k == 0)
            headers_[0]->setGeometry(kNumberLeft, topBottomSpace_, 20, rh);
        else
            headers_[size_t(k)]->setGeometry(left[size_t(k - 1)], topBottomSpace_,
                                             cw[size_t(k - 1)], rh);
    }
    // Leaves 20 pixels free to the right of each value cell.
    const int updown = updownVisable_ ? 20 : 0;
    for (int r = 0; r < int(rows_.size()); ++r) {
        const bool shown = r < channelNumber_;
        // A hidden row that was never built stays without controls. One built earlier goes on, so
        // that it is moved away and hidden.
        if (!shown && !rows_[size_t(r)]->built) continue;
        Row& row = Built(r);
        // Hidden rows are also parked far below the visible area.
        const int top = shown ? topBottomSpace_ + th + rh * r + 8 : 10000;
        const int cellTop = top - 1;
        const int cellHeight = row.cells[0]->sizeHint().height();
        row.number->setGeometry(kNumberLeft, top, 20, cellHeight);
        for (int k = 0; k < 3; ++k)
            row.cells[k]->setGeometry(left[size_t(k)], cellTop, cw[size_t(k)] - updown, cellHeight);
        // The list is given the full row height, while the other controls keep the height the edit
        // asks for.
        row.type->setGeometry(left[3], cellTop, cw[3], rh);
        row.bypass->setGeometry(left[4], cellTop, cw[4], cellHeight);
        // The selected types stay: a new size only moves the rows.
        for (QWidget* w : {static_cast<QWidget*>(row.number), static_cast<QWidget*>(row.cells[0]),
                           static_cast<QWidget*>(row.cells[1]), static_cast<QWidget*>(row.cells[2]),
                           static_cast<QWidget*>(row.type), static_cast<QWidget*>(row.bypass)})
            w->setVisible(shown);
    }
    // Sent when everything is in place, so a listener can read final positions, for example from
    // NumberRect.
    Q_EMIT LaidOut();
}

void TMyPEQGain::SetHeaderTexts(const QStringList& texts) {
    // Surplus texts are ignored, and headers without a new text keep the old one.
    for (int k = 0; k < int(headers_.size()) && k < texts.size(); ++k)
        headers_[size_t(k)]->setText(texts[k]);
}

// The one mapping from table columns to controls: 0 is the number, 1 to 3 the value cells, 4 the
// type and 5 the bypass button. CellOf searches through it, so the two cannot disagree. Hidden
// rows give nullptr, and a shown row is built on demand.
QWidget* TMyPEQGain::CellWidget(int row, int column) const {
    if (!ValidRow(row) || row >= channelNumber_ || column < 0 || column >= kColumns) return nullptr;
    const Row& r = Built(row);
    switch (column) {
    case 0:
        return r.number;
    case 1:
    case 2:
    case 3:
        return r.cells[column - 1];
    case 4:
        return r.type;
    default:
        return r.bypass;
    }
}

bool TMyPEQGain::CellOf(const QWidget* w, int* row, int* column) const {
    if (!w) return false;
    for (int r = 0; r < channelNumber_ && r < int(rows_.size()); ++r) {
        // A control cannot belong to a row without controls, and asking CellWidget would build
        // that row just to search it. When nothing matches, row and column are left as the caller
        // set them.
        if (!rows_[size_t(r)]->built) continue;
        for (int c = 0; c < kColumns; ++c)
            if (CellWidget(r, c) == w) {
                *row = r;
                *column = c;
                return true;
            }
    }
    return false;
}

QString TMyPEQGain::ColumnTitle(int column) const {
    return column >= 0 && column < int(headers_.size()) ? headers_[size_t(column)]->text()
                                                        : QString();
}

QRect TMyPEQGain::NumberRect(int row) const {
    // Builds nothing: a row without controls has no place yet and gives an empty rectangle.
    return ValidRow(row) && rows_[size_t(row)]->built ? rows_[size_t(row)]->number->geometry()
                                                      : QRect();
}

} // namespace kv90
