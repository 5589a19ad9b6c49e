/*
 * Answers accessibility queries about the band editor straight from the editor and its controls,
 * keeping no copy of values or selection. PeqAccessibleFor is the way in: it makes a table object
 * for the editor itself and a cell object for a control that CellOf finds in a shown row. The
 * table reaches its cells through CellWidget, and a cell finds its row again through CellOf, so
 * both directions rest on the same mapping of rows and columns. Pressing a button cell clicks the
 * real button and so runs the editor's own handler.
 */
#include "PeqAccessible.h"

#include "TMyPEQGain.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace kv90 {

namespace {

// Looks at the direct parent only, which is enough because the editor creates its cell controls as
// its own children. Gives nullptr for an object that is no widget or has another parent.
TMyPEQGain* EditorOf(QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    return w ? qobject_cast<TMyPEQGain*>(w->parentWidget()) : nullptr;
}

class PeqTable : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit PeqTable(TMyPEQGain* editor) : QAccessibleWidget(editor, QAccessible::Table) {}

    TMyPEQGain* Editor() const { return static_cast<TMyPEQGain*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The children are the cells, row by row; labels and buttons outside the table are left
    // out.
    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // Cells count along the rows: with six columns, index 8 is row 1, column 2. indexOfChild
        // does the reverse, 1 * 6 + 2.
        return cellAt(index / columnCount(), index % columnCount());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        int row = 0, column = 0;
        // The child is recognised by its widget and not by its interface pointer. A header label
        // of the editor is not a cell, so it ends in -1.
        if (!child || !Editor()->CellOf(qobject_cast<QWidget*>(child->object()), &row, &column))
            return -1;
        return row * columnCount() + column;
    }

    // --- QAccessibleTableInterface ---
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // CellWidget gives null for a row or column outside the shown table, and builds the row's
        // controls if they do not exist yet.
        QWidget* w = Editor()->CellWidget(row, column);
        return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    }
    int rowCount() const override { return Editor()->GetChannelNumber(); }
    int columnCount() const override { return TMyPEQGain::kColumns; }
    QString columnDescription(int column) const override { return Editor()->ColumnTitle(column); }
    QString rowDescription(int row) const override {
        auto* number = qobject_cast<QLabel*>(Editor()->CellWidget(row, 0));
        return number ? number->text() : QString();
    }
    // The selected band is the selected row.
    int SelectedRow() const {
        // The editor's current index can lie beyond the rows now shown, for instance after the
        // channel number was lowered; that counts as no selection.
        const int now = Editor()->GetNowIndex();
        return now >= 0 && now < rowCount() ? now : -1;
    }
    int selectedCellCount() const override { return SelectedRow() >= 0 ? columnCount() : 0; }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        if (const int r = SelectedRow(); r >= 0)
            for (int c = 0; c < columnCount(); ++c)
                if (QAccessibleInterface* cell = cellAt(r, c)) cells << cell;
        return cells;
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return SelectedRow() >= 0 ? 1 : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        return SelectedRow() >= 0 ? QList<int>{SelectedRow()} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row == SelectedRow(); }
    // A band is chosen with the keyboard or the mouse, which also redraws the plot.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}
};

// A control of the band editor as a table cell. Its role follows the control: an editable
// value, the type list, the bypass switch, or the band's number.
class PeqCell : public QAccessibleWidget,
                public QAccessibleTableCellInterface,
                public QAccessibleTextInterface {
  public:
    PeqCell(QWidget* w, TMyPEQGain* editor, int column)
        : QAccessibleWidget(w, RoleOf(w, column)), editor_(editor), column_(column) {
        if (qobject_cast<QAbstractButton*>(w)) addControllingSignal("clicked(bool)");
    }

    // Line edits and combo boxes are told by their type, and what remains by its column: 0 is the
    // number label, anything else the bypass button. It is static because the constructor needs
    // the role before the cell's own members are set.
    static QAccessible::Role RoleOf(QWidget* w, int column) {
        if (qobject_cast<QLineEdit*>(w)) return QAccessible::EditableText;
        if (qobject_cast<QComboBox*>(w)) return QAccessible::ComboBox;
        if (column == 0) return QAccessible::RowHeader;
        return QAccessible::CheckBox; // bypass
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        // A reader reads a value cell's text, as in any edit field.
        if (t == QAccessible::TextInterface && Edit())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The row is looked up on each call and not stored. It is -1 once the control's row is no
    // longer among those shown.
    int Row() const {
        int row = -1, column = -1;
        return editor_ && editor_->CellOf(widget(), &row, &column) ? row : -1;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            if (auto* e = qobject_cast<QLineEdit*>(widget())) return e->text();
            // The type texts are padded with blanks for display; a reader gets them trimmed.
            if (auto* c = qobject_cast<QComboBox*>(widget())) return c->currentText().trimmed();
        }
        // An accessible name set on the widget takes precedence; only without one does the visible
        // text of a button or label serve as the name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (auto* b = qobject_cast<QAbstractButton*>(widget())) return b->text().trimmed();
            if (auto* l = qobject_cast<QLabel*>(widget())) return l->text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const int row = Row();
        if (qobject_cast<QLineEdit*>(widget())) {
            s.editable = !static_cast<QLineEdit*>(widget())->isReadOnly();
            s.selectableText = true;
        }
        // Column 5 is the bypass button. It is an ordinary push button, so the checked state is
        // taken from the band's flag, where any value but 0 counts as bypassed. For row -1 the
        // flag reads as 0.
        if (column_ == 5 && editor_) {
            s.checkable = true;
            s.checked = editor_->GetBypassValue(row) != 0;
        }
        // Without the test for row >= 0, a cell whose row is hidden would match a current index of
        // -1.
        s.selected = editor_ && row >= 0 && row == editor_->GetNowIndex();
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QAbstractButton*>(widget())) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        if (name == pressAction())
            if (auto* b = qobject_cast<QAbstractButton*>(widget())) {
                // click() emits the clicked signal, so the flag toggles, the button is repainted
                // and OnChange goes out just as for a mouse click.
                b->click();
                return;
            }
        QAccessibleWidget::doAction(name);
    }

    // --- QAccessibleTableCellInterface ---
    bool isSelected() const override { return editor_ && Row() == editor_->GetNowIndex(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return Row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override {
        return editor_ ? QAccessible::queryAccessibleInterface(editor_) : nullptr;
    }

    // --- QAccessibleTextInterface, for the value cells ---
    QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(widget()); }
    // The end is one past the last selected character: two characters selected from position 3
    // give 3 and 5. With no selection, or an index other than 0, both stay 0.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && Edit() && Edit()->hasSelectedText()) {
            *start = int(Edit()->selectionStart());
            *end = *start + int(Edit()->selectedText().size());
        }
    }
    int selectionCount() const override { return Edit() && Edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        if (Edit()) Edit()->deselect();
    }
    void setSelection(int, int start, int end) override {
        // QLineEdit wants a start and a length where the interface gives a start and an end: 2 to
        // 5 becomes start 2, length 3.
        if (Edit()) Edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Edit() ? int(Edit()->cursorPosition()) : 0; }
    void setCursorPosition(int position) override {
        if (Edit()) Edit()->setCursorPosition(position);
    }
    QString text(int start, int end) const override {
        // The end is excluded here too: 0 to 2 of "10.00" gives "10".
        return Edit() ? Edit()->text().mid(start, end - start) : QString();
    }
    int characterCount() const override { return Edit() ? int(Edit()->text().size()) : 0; }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

  private:
    TMyPEQGain* editor_;
    int column_;
};

} // namespace

// The editor itself is tried first, then its cells. A non-null EditorOf proves that the object is
// a widget, which the static casts below rely on. CellOf then rejects the editor's other children,
// such as header labels, and controls of rows that are not shown. Each successful call makes a new
// object that the caller takes over.
QAccessibleInterface* PeqAccessibleFor(QObject* object) {
    if (auto* editor = qobject_cast<TMyPEQGain*>(object)) return new PeqTable(editor);
    TMyPEQGain* editor = EditorOf(object);
    int row = 0, column = 0;
    if (editor && editor->CellOf(static_cast<QWidget*>(object), &row, &column))
        return new PeqCell(static_cast<QWidget*>(object), editor, column);
    return nullptr;
}

} // namespace kv90
