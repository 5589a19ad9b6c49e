/*
 * Turns a page's table into Qt widgets. Build works in two passes: it first makes a frame and grid
 * for each section, sorted into columns or stacked pages, then has Create make each control and
 * puts it into the grid of its section. The two passes are joined by section name through the
 * grids map, so a control may come anywhere in the list. Widget names, tags and caption keys are
 * set on the way, and handlers later find the controls by those names.
 */
#include "editor/params/PageBuilder.h"

#include "editor/pages/BandTable.h"
#include "editor/pages/LevelMeter.h"
#include "editor/texts/Texts.h"
#include "widgets/LElideLabel.h"
#include "widgets/LPowerButton.h"
#include "widgets/LPushButton.h"
#include "widgets/LRectLed.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <map>

namespace kv90 {

namespace {

// The channel whose suffix ends a control's name, for the controls that carry no other tag.
int ChannelOfName(const std::string& name) {
    // The longest match is not sought: the first fit counting down from channel 8 wins. The name
    // must be longer than the suffix and end in it, so "rzbGainMute" + suffix + "R" does not match
    // that channel and needs a tag of its own. Without a match the result is -1.
    for (int ch = 8; ch >= 0; --ch) {
        const std::string s = ChannelSuffix(ch);
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0)
            return ch;
    }
    return -1;
}

} // namespace

QButtonGroup* PageBuilder::RadioGroup(QWidget* area, int id) {
    const QString name = QString("grpRadio%1").arg(id);
    // Only direct children of the area are searched, so a group of the same id in a nested area is
    // not picked up. The area is the group's parent and deletes it.
    if (auto* g = area->findChild<QButtonGroup*>(name, Qt::FindDirectChildrenOnly)) return g;
    auto* g = new QButtonGroup(area);
    g->setObjectName(name);
    g->setExclusive(true);
    return g;
}

// Returns a widget without a parent, which the caller must place or adopt, or null for a kind made
// elsewhere. Band editors and level bars return early and skip the common name, tag, caption and
// width steps at the end.
QWidget* PageBuilder::Create(const ControlRow& row, QWidget* area) {
    QWidget* w = nullptr;
    switch (row.kind) {
    case ControlKind::Slider:
    case ControlKind::Fader: {
        auto* s = new QSlider(row.kind == ControlKind::Fader ? Qt::Vertical : Qt::Horizontal);
        // The range must come before the value. A new QSlider runs from 0 to 99, so a start value
        // of 120 set first would be cut to 99.
        s->setRange(row.min, row.max);
        s->setPageStep(row.pageStep);
        s->setValue(row.value);
        if (row.kind == ControlKind::Fader) {
            s->setMinimumHeight(96);
            s->setTickPosition(QSlider::TicksBothSides);
            // Ten intervals over the range: 0..100 gives a tick every 10. The lower limit of 1
            // covers ranges below 10, where the division gives 0 and Qt would choose the interval
            // itself.
            s->setTickInterval(std::max(1, (row.max - row.min) / 10));
        } else {
            s->setMinimumWidth(64);
        }
        w = s;
        break;
    }
    case ControlKind::ValueBox:
    case ControlKind::EditBox: {
        auto* e = new QLineEdit;
        e->setReadOnly(row.kind == ControlKind::ValueBox);
        e->setAlignment(Qt::AlignCenter);
        e->setProperty("valueBox", row.kind == ControlKind::ValueBox);
        if (row.width > 0) e->setFixedWidth(row.width);
        // A box narrower than a digit only takes the keyboard for its page (band keys).
        if (row.width > 0 && row.width < 12) e->setProperty("keyBox", true);
        w = e;
        break;
    }
    case ControlKind::Label: {
        // Captions from the language tables elide (with the whole text as tooltip) where a
        // language's word does not fit; fixed texts and values are shown whole.
        auto* l = row.key.empty() ? new QLabel : new LElideLabel;
        l->setAlignment(Qt::AlignCenter);
        if (!row.text.empty()) l->setText(QString::fromStdString(row.text));
        if (row.small) l->setProperty("smallCaption", true);
        w = l;
        break;
    }
    case ControlKind::PushButton:
    case ControlKind::ToggleButton:
    case ControlKind::RadioButton: {
        auto* b = new LPushButton;
        // Toggles and radio buttons keep a state; the binder relies on this when it reads the
        // clicked state or calls setChecked.
        b->setCheckable(row.kind != ControlKind::PushButton);
        if (!row.text.empty()) b->setText(QString::fromStdString(row.text));
        // The row's tag becomes the button's id in its group. A negative group leaves the button
        // ungrouped.
        if (row.kind == ControlKind::RadioButton && row.group >= 0)
            RadioGroup(area, row.group)->addButton(b, row.tag);
        b->setProperty("kind", row.kind == ControlKind::ToggleButton  ? "toggle"
                               : row.kind == ControlKind::RadioButton ? "radio"
                                                                      : "push");
        w = b;
        break;
    }
    case ControlKind::PowerButton: {
        auto* b = new LPowerButton;
        if (!row.text.empty()) b->setText(QString::fromStdString(row.text));
        w = b;
        break;
    }
    case ControlKind::Led:
        w = new LRectLed;
        break;
    case ControlKind::Counter:
    case ControlKind::UpDown: {
        auto* c = new QSpinBox;
        // Range first here as well: a spin box starts with 0..99 and would cut a negative value to
        // 0.
        c->setRange(row.min, row.max);
        c->setValue(row.value);
        if (row.kind == ControlKind::Counter) {
            // Hidden explicitly, so that showing the page does not show it; it only holds a
            // number.
            c->hide();
        } else {
            c->setProperty("arrowsOnly", true);
            c->setFixedWidth(22);
        }
        w = c;
        break;
    }
    case ControlKind::Combo: {
        auto* c = new QComboBox;
        for (const std::string& item : row.items)
            c->addItem(QString::fromStdString(item));
        w = c;
        break;
    }
    case ControlKind::BandEditor: {
        const int channel = ChannelOfName(row.name);
        auto* table = new BandTable(channel, texts_, row.key);
        // The table gets the suffix "Table" so that a search for the row's name does not stop at
        // this outer widget.
        table->setObjectName(QString::fromStdString(row.name) + "Table");
        return table; // the editor inside carries the row's name
    }
    case ControlKind::BandButton:
        return nullptr; // made by the band table
    case ControlKind::LevelBar: {
        // The name must begin with "pbLevel"; what follows is joined to "Gain". "pbLevelOut1"
        // gives "GainOut1".
        const QString suffix = QString::fromStdString(row.name.substr(std::string("pbLevel").size()));
        return new LevelMeter(QString::fromStdString(row.name), "Gain" + suffix, false);
    }
    }
    w->setObjectName(QString::fromStdString(row.name));
    // An explicit tag wins, 0 included; otherwise the channel comes from the name, or -1 if that
    // fits none.
    w->setProperty("tag", row.tag >= 0 ? row.tag : ChannelOfName(row.name));
    if (!row.key.empty()) texts_.Bind(w, row.key);
    // Line edits got their width above, so only the other kinds are handled here.
    if (row.width > 0 && row.kind != ControlKind::ValueBox && row.kind != ControlKind::EditBox)
        w->setFixedWidth(row.width);
    return w;
}

void PageBuilder::Build(const PageTable& table, QWidget* area) {
    auto* columns = new QHBoxLayout(area);
    columns->setContentsMargins(4, 4, 4, 4);
    columns->setSpacing(4);
    std::map<int, QVBoxLayout*> columnLayouts;
    std::map<int, int> columnStretch;
    std::map<int, QWidget*> lastInColumn;
    std::map<std::string, QStackedWidget*> stacks;
    std::map<std::string, QGridLayout*> grids;
    for (const SectionRow& s : table.sections) {
        // A reference into the map, so that the first section of a column creates the layout and
        // later ones find it.
        auto*& column = columnLayouts[s.column];
        if (!column) {
            column = new QVBoxLayout;
            column->setSpacing(5);
        }
        // The column takes the largest stretch among its sections: 0, 1 and 0 give 1.
        columnStretch[s.column] = std::max(columnStretch[s.column], s.stretch);
        auto* frame = new QFrame;
        frame->setObjectName(QString::fromStdString(s.name));
        frame->setProperty("section", s.framed);
        auto* grid = new QGridLayout(frame);
        const int m = s.framed ? 4 : 0;
        grid->setContentsMargins(m, m, m, m);
        grid->setHorizontalSpacing(3);
        grid->setVerticalSpacing(3);
        grids[s.name] = grid;
        // Sections with the same stack name become pages of one stacked widget, numbered in table
        // order. The stack stands in the column of the first of them.
        if (!s.stack.empty()) {
            QStackedWidget*& stack = stacks[s.stack];
            if (!stack) {
                stack = new QStackedWidget;
                stack->setObjectName(QString::fromStdString(s.stack));
                column->addWidget(stack);
                lastInColumn[s.column] = stack;
            }
            stack->addWidget(frame);
            continue;
        }
        column->addWidget(frame);
        lastInColumn[s.column] = frame;
    }
    // The last section of a column takes the rest of the height.
    for (auto& [index, column] : columnLayouts) {
        // Stretch can be set only now that the last widget of each column is known. The map runs
        // by column number, which gives the order from left to right.
        column->setStretchFactor(lastInColumn[index], 1);
        columns->addLayout(column, columnStretch[index]);
    }
    std::map<std::string, int> lastRow;
    std::map<std::string, bool> grows;
    for (const ControlRow& row : table.controls) {
        QWidget* w = Create(row, area);
        if (!w) continue;
        const auto it = grids.find(row.section);
        QGridLayout* grid = it == grids.end() ? nullptr : it->second;
        // These get no cell but still need the area as parent: it owns them and makes them
        // findable by name. A control whose section is not in the table ends up here too.
        if (row.kind == ControlKind::Counter || !grid) {
            w->setParent(area);
            continue;
        }
        Qt::Alignment align = {};
        const bool tall = row.kind == ControlKind::Fader || row.kind == ControlKind::LevelBar;
        if (row.kind == ControlKind::Fader || row.kind == ControlKind::LevelBar)
            align = Qt::AlignHCenter;
        if (row.kind == ControlKind::BandEditor) align = Qt::AlignTop;
        // Controls that share a cell stand in a column there (a limiter's +, value and -).
        const QString cell = QString("cell_%1_%2").arg(row.row).arg(row.col);
        // The first control of a cell is added plainly. The second one moves both into a holder
        // named after the cell, and that name is how a third one recognises the holder.
        QLayoutItem* taken = grid->itemAtPosition(row.row, row.col);
        if (taken && taken->widget() && taken->widget()->objectName() == cell) {
            auto* box = static_cast<QVBoxLayout*>(taken->widget()->layout());
            // Inserts before the closing stretch. With stretch, two controls and stretch the count
            // is 4, so the third control goes in at index 3 and the group stays centred.
            box->insertWidget(box->count() - 1, w, 0, Qt::AlignHCenter);
            continue;
        }
        if (taken && taken->widget()) {
            QWidget* first = taken->widget();
            auto* holder = new QWidget;
            holder->setObjectName(cell);
            auto* box = new QVBoxLayout(holder);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(4);
            box->addStretch(1);
            // The first control must leave the grid before it joins the box. This deletes its
            // layout item, so `taken` must not be used afterwards.
            grid->removeWidget(first);
            box->addWidget(first, 0, Qt::AlignHCenter);
            box->addWidget(w, 0, Qt::AlignHCenter);
            box->addStretch(1);
            grid->addWidget(holder, row.row, row.col, row.rowSpan, row.colSpan);
            continue;
        }
        grid->addWidget(w, row.row, row.col, row.rowSpan, row.colSpan, align);
        // The lowest row in use, counting spans: row 1 with a span of 2 gives 2.
        lastRow[row.section] = std::max(lastRow[row.section], row.row + row.rowSpan - 1);
        if (tall) {
            // The last row a fader or meter covers takes the spare height, so the control grows
            // with the window.
            grid->setRowStretch(row.row + row.rowSpan - 1, 1);
            grows[row.section] = true;
        }
    }
    // Sections without anything to grow keep their controls at the top.
    for (auto& [name, grid] : grids)
        if (!grows[name]) grid->setRowStretch(lastRow[name] + 1, 1);
}

} // namespace kv90
