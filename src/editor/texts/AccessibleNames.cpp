#include "editor/texts/AccessibleNames.h"

#include "editor/EditorContext.h"
#include "editor/params/ControlTable.h"
#include "editor/texts/Texts.h"
#include "widgets/LMyFFTDraw.h"
#include "widgets/LProgressBar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>

namespace kv90 {

namespace {

// Set on the names this class gave, so that it renews them and leaves others alone.
constexpr const char* kAutoName = "accAutoName";

bool Named(const QWidget* w) {
    return !w->accessibleName().isEmpty() && !w->property(kAutoName).toBool();
}

// An empty name leaves the control to its own caption, which stays current when code changes
// it (the link button, on/off switches).
void SetName(QWidget* w, const QString& name, const QString& description) {
    if (Named(w)) return;
    w->setAccessibleName(name);
    w->setAccessibleDescription(description);
    w->setProperty(kAutoName, !name.isEmpty());
}

// Controls a reader reaches: what takes the focus, and the read-only values the window shows.
bool IsControl(const QWidget* w) {
    if (qobject_cast<const QLabel*>(w)) return false;
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
        qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const LProgressBar*>(w))
        return true;
    return w->focusPolicy() != Qt::NoFocus;
}

// A caption label: a label with a text; one bound to a language key ranks before one that
// shows a value.
int CaptionRank(const QWidget* w, const Texts& texts) {
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label || label->text().trimmed().isEmpty()) return 0;
    return texts.BoundKey(label).empty() ? 1 : 2;
}

const QLabel* BestOf(const QLabel* a, const QLabel* b, const Texts& texts) {
    return CaptionRank(b, texts) > CaptionRank(a, texts) ? b : a;
}

QWidget* WidgetAt(const QGridLayout* grid, int row, int column) {
    QLayoutItem* item = grid->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

const QLabel* LabelBeside(const QLayout* layout, const QWidget* item, const Texts& texts) {
    const int index = layout->indexOf(item);
    if (index < 0) return nullptr;
    const QLabel* found = nullptr;
    if (const auto* grid = qobject_cast<const QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        // The nearest caption to the left on the same row, then the nearest above.
        for (int c = column - 1; c >= 0 && CaptionRank(found, texts) < 2; --c)
            found = BestOf(found, qobject_cast<QLabel*>(WidgetAt(grid, row, c)), texts);
        if (found && CaptionRank(found, texts) > 0) return found;
        for (int r = row - 1; r >= 0 && CaptionRank(found, texts) < 2; --r)
            found = BestOf(found, qobject_cast<QLabel*>(WidgetAt(grid, r, column)), texts);
        return CaptionRank(found, texts) > 0 ? found : nullptr;
    }
    for (int i = index - 1; i >= 0; --i) {
        QLayoutItem* before = layout->itemAt(i);
        if (before && CaptionRank(before->widget(), texts) > 0)
            return static_cast<QLabel*>(before->widget());
    }
    return nullptr;
}

} // namespace

AccessibleNames::AccessibleNames(EditorContext& editor) : QObject(&editor.Root()), editor_(editor) {
    setObjectName("accessibleNames");
    connect(&editor.GetTexts(), &Texts::LanguageChanged, this, &AccessibleNames::Apply);
    // Dialogs write their texts when they are shown: they are named once those stand.
    for (QDialog* d : editor_.Root().findChildren<QDialog*>())
        d->installEventFilter(this);
}

QString AccessibleNames::CaptionOf(const QWidget* w, const Texts& texts) {
    // The control itself, or the holder that stacks it with its neighbours in one cell.
    const QWidget* item = w;
    for (int depth = 0; item && depth < 3; ++depth, item = item->parentWidget()) {
        const QWidget* container = item->parentWidget();
        if (!container || !container->layout()) continue;
        if (const QLabel* label = LabelBeside(container->layout(), item, texts))
            return Texts::StripMnemonic(label->text()).simplified();
        if (container->inherits("QDialog") || container->property("section").isValid()) break;
    }
    return {};
}

void AccessibleNames::NameControls(QWidget* root, const QString& context, const Texts& texts) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!IsControl(w) || Named(w)) continue;
        const QString caption = CaptionOf(w, texts);
        QString name = caption;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QString own = Texts::StripMnemonic(b->text()).simplified();
            // "+", "-", "b", "#": the caption says what they change. A Chinese mnemonic in
            // brackets would be read out, so those captions are given without it.
            name = own.size() <= 1 && !caption.isEmpty() ? caption + " " + own
                   : own.isEmpty()                       ? caption
                   : b->text().contains("(&")            ? own
                                                         : QString();
            if (name.isEmpty()) {
                SetName(w, {}, context);
                continue;
            }
        }
        if (name.isEmpty())
            if (auto* group = qobject_cast<QGroupBox*>(w->parentWidget()))
                name = Texts::StripMnemonic(group->title());
        if (name.isEmpty()) name = context;
        SetName(w, name, context);
    }
}

QString AccessibleNames::PageOf(const QWidget* w) const {
    for (const QWidget* a = w; a; a = a->parentWidget())
        for (int page = 0; page < kPageCount; ++page)
            if (a == editor_.ParamGroup(page) || a == editor_.PlotGroup(page))
                return Texts::StripMnemonic(editor_.PageButton(page)->text());
    return Texts::StripMnemonic(editor_.Root().windowTitle());
}

void AccessibleNames::NameOwnControls() {
    const Texts& t = editor_.GetTexts();
    const QString plotName = t.Plain("SID_ACC_PLOT");
    const QString keys = t.Plain("SID_PARAM").simplified() + "; " + t.Plain("SID_ACC_BAND_KEYS");
    for (LMyFFTDraw* plot : editor_.Root().findChildren<LMyFFTDraw*>()) {
        plot->SetBlockTextFormats(t.Text("SID_ACC_BAND_ITEM"), t.Text("SID_ACC_CUT_ITEM"));
        // The channel's title over the plot tells echo from reverb on the effect page.
        const QString suffix = plot->objectName().mid(QString("fftDraw").size());
        auto* title = editor_.Root().findChild<QLabel*>("lbFftChannel" + suffix);
        auto* small = editor_.Root().findChild<QLabel*>("lbFft" + plot->objectName().mid(3));
        const QString where = title ? title->text() : small ? small->text() : PageOf(plot);
        plot->setAccessibleName(plotName + ": " + Texts::StripMnemonic(where).simplified());
        plot->setAccessibleDescription(plot->MarkedBlocks().empty() ? PageOf(plot) : keys);
    }
    for (LProgressBar* bar : editor_.Root().findChildren<LProgressBar*>()) {
        bar->setAccessibleName(t.Plain("SID_ACC_LEVEL") + ": " + PageOf(bar));
        bar->setAccessibleDescription(PageOf(bar));
    }
    // A scroll box is named by what it holds.
    for (QScrollArea* scroll : editor_.Root().findChildren<QScrollArea*>())
        if (QWidget* inside = scroll->widget(); inside && scroll->focusPolicy() != Qt::NoFocus) {
            scroll->setAccessibleName(
                inside->accessibleName().isEmpty() ? PageOf(scroll) : inside->accessibleName());
            scroll->setAccessibleDescription(PageOf(scroll));
        }
}

void AccessibleNames::Apply() {
    NameOwnControls();
    for (int page = 0; page < kPageCount; ++page) {
        NameControls(editor_.PlotGroup(page), PageOf(editor_.PlotGroup(page)), editor_.GetTexts());
        NameControls(editor_.ParamGroup(page), PageOf(editor_.ParamGroup(page)),
                     editor_.GetTexts());
    }
    // The top bar, the bottom strip and the floating buttons.
    NameControls(&editor_.Root(), Texts::StripMnemonic(editor_.Root().windowTitle()),
                 editor_.GetTexts());
}

bool AccessibleNames::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QDialog*>(watched))
            QTimer::singleShot(0, dialog, [dialog, this] {
                NameControls(dialog, Texts::StripMnemonic(dialog->windowTitle()),
                             editor_.GetTexts());
            });
    return QObject::eventFilter(watched, event);
}

} // namespace kv90
