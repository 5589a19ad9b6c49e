// What assistive technology reads from the program's own controls: the plot's bands with their
// values and the selected one, the band editor as a table of its own controls, the level bar's
// value, and buttons whose reader actions run the same handlers as a click.
#include "widgets/WidgetAccessibility.h"

#include "widgets/LMyFFTDraw.h"
#include "widgets/LPowerButton.h"
#include "widgets/LProgressBar.h"
#include "widgets/LPushButton.h"
#include "widgets/TMyPEQGain.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kv90;

namespace {

// As in the editor: the interfaces are in place before the first control is made.
const bool kInstalled = (InstallWidgetAccessibility(), true);

QAccessibleInterface* Of(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

} // namespace

TEST(WidgetAccessibility, PlotListsItsMarkersWithTheirValuesAndTheSelectedBand) {
    LMyFFTDraw plot;
    plot.resize(600, 250);
    plot.ApplyChannelPlotSettings();
    // Band 1 at 1 kHz, +3.0 dB, Q 1.26 (index 20); band 3 lettered; the low cut; slot 1 never
    // placed.
    plot.DrawBlock(3.0, plot.FrequencyPosition(1000), 0xFF, 0, false, BlockKind::NumberedCircle);
    plot.SetBlockParameter(0, 1000, 0.0, 1.26, 1); // a bypassed band's section is flat
    plot.DrawBlock(-2.5, plot.FrequencyPosition(250), 0xFF, 2, false, BlockKind::Mid);
    plot.SetBlockParameter(2, 250, -2.5, 0.71, 2);
    plot.DrawBlock(0, plot.FrequencyPosition(60), 0xFF, 32, false, BlockKind::HighPass);
    plot.SetBlockParameter(32, 59.7, 0, 0.05, 7);
    QAccessibleInterface* list = Of(&plot);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "Band 1: 1.00KHz, Q 1.26, +3.0dB");
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "Band M: 250.0Hz, Q 0.71, -2.5dB");
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), "HPF: 59.7Hz");
    EXPECT_EQ(list->indexOfChild(list->child(1)), 1);
    EXPECT_EQ(list->child(1)->parent(), list);

    // The selected band is the overlay's; the language's format names it.
    plot.SetOverlaySlot(2);
    plot.SetCurveDisplay(true);
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);
    EXPECT_EQ(list->text(QAccessible::Value), "Band M: 250.0Hz, Q 0.71, -2.5dB");
    plot.SetBlockTextFormats("频段 %1：%2，Q %3，%4", "%1：%2");
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), "频段 M：250.0Hz，Q 0.71，-2.5dB");
    plot.SetCurveDisplay(false);
    EXPECT_FALSE(list->child(1)->state().selected);
    EXPECT_TRUE(list->text(QAccessible::Value).isEmpty());
}

TEST(WidgetAccessibility, BandEditorIsATableOfItsOwnControls) {
    TMyPEQGain editor;
    editor.SetChannelNumber(5);
    editor.resize(490, 150);
    editor.SetHeaderTexts({"EQ", "Frequency", "Q", "Gain", "Type", "Bypass"});
    editor.SetEqParamValue(2, 1000, 20, 3.0, 0, 0);
    QAccessibleInterface* table = Of(&editor);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->role(), QAccessible::Table);
    QAccessibleTableInterface* t = table->tableInterface();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rowCount(), 5);
    EXPECT_EQ(t->columnCount(), 6);
    EXPECT_EQ(table->childCount(), 30);
    EXPECT_EQ(t->columnDescription(3), "Gain");

    // Each cell is the control the keyboard reaches, and knows its place.
    const struct {
        int column;
        QWidget* widget;
        QAccessible::Role role;
    } cells[] = {{0, editor.CellWidget(2, 0), QAccessible::RowHeader},
                 {1, editor.FreqCell(2), QAccessible::EditableText},
                 {3, editor.GainCell(2), QAccessible::EditableText},
                 {4, editor.TypeBox(2), QAccessible::ComboBox},
                 {5, editor.BypassButton(2), QAccessible::CheckBox}};
    for (const auto& c : cells) {
        QAccessibleInterface* cell = t->cellAt(2, c.column);
        ASSERT_TRUE(cell) << c.column;
        EXPECT_EQ(cell->object(), c.widget) << c.column;
        EXPECT_EQ(cell->role(), c.role) << c.column;
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        ASSERT_TRUE(place) << c.column;
        EXPECT_EQ(place->rowIndex(), 2);
        EXPECT_EQ(place->columnIndex(), c.column);
        EXPECT_EQ(table->indexOfChild(cell), 2 * 6 + c.column);
    }
    // A reader reads the value cell's text and the bypass state.
    QAccessibleInterface* gain = t->cellAt(2, 3);
    ASSERT_TRUE(gain->textInterface());
    EXPECT_EQ(gain->textInterface()->text(0, gain->textInterface()->characterCount()), "3dB");
    QAccessibleInterface* bypass = t->cellAt(2, 5);
    EXPECT_FALSE(bypass->state().checked);
    QSignalSpy changed(&editor, &TMyPEQGain::OnChange);
    bypass->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(editor.GetBypassValue(2), 1);
    EXPECT_EQ(changed.count(), 1); // the same handler as a click
    EXPECT_TRUE(bypass->state().checked);
    // The band being edited is the selected row.
    editor.SetNowIndex(2);
    EXPECT_EQ(t->selectedRows(), QList<int>{2});
    EXPECT_TRUE(gain->tableCellInterface()->isSelected());
}

TEST(WidgetAccessibility, LevelBarIsAReadOnlyValue) {
    LProgressBar bar;
    bar.SetThirdNum(7);
    bar.SetMax(10);
    bar.SetPosition(6);
    QAccessibleInterface* level = Of(&bar);
    ASSERT_TRUE(level && level->valueInterface());
    EXPECT_EQ(level->role(), QAccessible::ProgressBar);
    EXPECT_EQ(level->valueInterface()->currentValue().toInt(), 6);
    EXPECT_EQ(level->valueInterface()->maximumValue().toInt(), 10);
    level->valueInterface()->setCurrentValue(2);
    EXPECT_EQ(bar.GetPosition(), 6);
    EXPECT_TRUE(level->state().readOnly);
}

// A reader's action on a button is a click: a toggle alone would show a state no handler saw.
TEST(WidgetAccessibility, ButtonActionsRunTheClickHandlers) {
    QWidget page;
    LPowerButton lamp(&page), momentary(&page);
    momentary.SetMomentary(true);
    LPushButton a("A", &page), b("B", &page); // one of two, as the page buttons
    QButtonGroup group;
    for (QPushButton* p : {&a, &b}) {
        p->setCheckable(true);
        group.addButton(p);
    }
    a.setChecked(true);
    const struct {
        QAbstractButton* button;
        QAccessible::Role role;
        bool checkedAfter;
    } cases[] = {{&lamp, QAccessible::CheckBox, true},
                 {&momentary, QAccessible::Button, false},
                 {&b, QAccessible::RadioButton, true}};
    for (const auto& c : cases) {
        QAccessibleInterface* iface = Of(c.button);
        ASSERT_TRUE(iface && iface->actionInterface());
        EXPECT_EQ(iface->role(), c.role);
        QSignalSpy clicked(c.button, &QAbstractButton::clicked);
        iface->actionInterface()->doAction(iface->actionInterface()->actionNames().value(0));
        EXPECT_EQ(clicked.count(), 1) << int(c.role);
        EXPECT_EQ(c.button->isChecked(), c.checkedAfter) << int(c.role);
        EXPECT_EQ(iface->state().checked, c.checkedAfter) << int(c.role);
    }
    EXPECT_FALSE(a.isChecked());
}
