// The box's presets and memory through the window's dialogs, against an in-process box:
// store and recall with their lists and the name dialog, factory default, the power-on
// memory mode.
#include "DialogTestKit.h"
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "editor/PresetActions.h"
#include "editor/dialogs/PresetListDialog.h"
#include "support/EditorRig.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

namespace {

void ChooseRow(QDialog* list, int row) {
    auto* table = list->findChild<QTableWidget*>("vledPresetName");
    ASSERT_NE(table, nullptr);
    const QRect cell = table->visualItemRect(table->item(row - 1, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

std::string Name(const UnitImage& image) {
    return std::string(image.presetName, image.presetName + 7);
}

} // namespace

// Store U03 under a name: the box keeps the settings and the name, the window and both lists
// show it. Then a recall over an edit asks first and brings the stored settings back.
TEST(PresetDialogs, StoreUnderANameThenRecallIt) {
    SimConfig config;
    config.presets = 2;
    SimBox box(config);
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    SequenceLog ended(w);
    auto* music = rig.Find<QSlider>("isGainInC");
    music->setValue(33);
    // The link takes the next acknowledge for the store's: let the edit's come first.
    ASSERT_TRUE(WaitFor([&] { return box.Image().inputs[2].gain == 33; }));

    rig.Find<QPushButton>("bStore")->click();
    QDialog* list = Shown(w, "fmStorePreset");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Store Preset");
    EXPECT_EQ(list->findChild<QLabel*>("lPresetSelect")->text(), "Store Preset");
    EXPECT_EQ(list->findChild<QTableWidget*>("vledPresetName")->rowCount(), 16);
    ChooseRow(list, 3);
    QDialog* name = Shown(w, "fmStoreName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->findChild<QLabel*>("lTitle")->text(), "U03 : ");
    auto* edit = name->findChild<QLineEdit*>("edName");
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->text(), "Default");
    edit->setText("Li");
    // Return in the name field stores: OK is the dialog's default.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "Li     "); // padded to seven
    EXPECT_FALSE(list->isVisible());
    ASSERT_TRUE(ended.Done(Sequence::Store));

    ASSERT_TRUE(WaitFor([&] { return box.Eeprom().IsStored(3); }));
    const UnitImage stored = box.Eeprom().PresetImage(3);
    EXPECT_EQ(Name(stored), "Li     ");
    EXPECT_EQ(stored.inputs[2].gain, 33);
    EXPECT_EQ(rig.Find<QLabel>("lbPstNum")->text(), "U03");
    EXPECT_EQ(rig.Find<QLabel>("lbPstName")->text(), "Li     ");
    EXPECT_EQ(w.PresetNames()[3], "Li     ");
    auto& presets = Actions(w).Presets();
    EXPECT_EQ(presets.StoreList().NameAt(3), "Li     ");
    EXPECT_EQ(presets.RecallList().NameAt(4), "Li     ");
    EXPECT_EQ(presets.RecallList().NameAt(2), "USER01 ");
    EXPECT_EQ(presets.RecallList().NameAt(1), "KTV1   ");

    // An edit not stored: the recall asks before it replaces it.
    music->setValue(60);
    ASSERT_TRUE(WaitFor([&] { return box.Image().inputs[2].gain == 60; }));
    ended.results.clear();
    const size_t before = rig.channels.log.sent.size();
    rig.Find<QPushButton>("bRecall")->click();
    list = Shown(w, "fmRecallPreset");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->findChild<QTableWidget*>("vledPresetName")->rowCount(), 17);
    ChooseRow(list, 4);
    name = Shown(w, "fmStoreName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->findChild<QLabel*>("lTitle")->text(), "U03 : ");
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->text(), "Li     ");
    Click(name, "btnOK");
    QDialog* confirm = Shown(w, "fmConfirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(Changes(rig.channels.log, before).empty()) << "recalled before the answer";
    Click(confirm, "btnOK");
    ASSERT_TRUE(ended.Done(Sequence::Recall));
    EXPECT_EQ(Changes(rig.channels.log, before).front(),
              Frame(CM_MCS_CMD(Address::Box, Cmd::RecallPreset, 3)));
    EXPECT_EQ(music->value(), 33);
    EXPECT_EQ(w.Session().Model().image.inputs[2].gain, 33);

    // Nothing changed since: row 1 recalls F01 at once.
    ended.results.clear();
    const size_t again = rig.channels.log.sent.size();
    rig.Find<QPushButton>("bRecall")->click();
    ChooseRow(Shown(w, "fmRecallPreset"), 1);
    name = Shown(w, "fmStoreName");
    EXPECT_EQ(name->findChild<QLabel*>("lTitle")->text(), "F01 : ");
    Click(name, "btnOK");
    ASSERT_TRUE(ended.Done(Sequence::Recall));
    EXPECT_FALSE(rig.Find<QDialog>("fmConfirm")->isVisible());
    EXPECT_EQ(Changes(rig.channels.log, again).front(),
              Frame(CM_MCS_CMD(Address::Box, Cmd::RecallPreset, 0)));
}

// Cancel in the name dialog keeps the list; without a box a store still names the lists.
TEST(PresetDialogs, CancelKeepsTheListAndDemoStoreNamesIt) {
    EditorRig rig;
    MainWindow& w = *rig.window;
    rig.Find<QPushButton>("bStore")->click();
    QDialog* list = Shown(w, "fmStorePreset");
    ASSERT_NE(list, nullptr);
    ChooseRow(list, 16);
    QDialog* name = Shown(w, "fmStoreName");
    ASSERT_NE(name, nullptr);
    Click(name, "bnCancel");
    EXPECT_FALSE(name->isVisible());
    EXPECT_TRUE(list->isVisible());
    ChooseRow(list, 16);
    name = Shown(w, "fmStoreName");
    name->findChild<QLineEdit*>("edName")->setText("Demo");
    Click(name, "btnOK");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Actions(w).Presets().RecallList().NameAt(17), "Demo   ");
    EXPECT_TRUE(rig.channels.log.sent.empty());
}

// Factory default asks first; OK returns the box to its factory state and the window shows it.
// Without a link it says so and sends nothing.
TEST(PresetDialogs, FactoryDefaultAsksThenResetsTheBox) {
    SimConfig config;
    config.presets = 3;
    SimBox box(config);
    box.MutableImage().inputs[2].gain = 71;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    SequenceLog ended(w);
    ASSERT_EQ(rig.Find<QSlider>("isGainInC")->value(), 71);

    w.Menus().Item("FactoryDefault")->trigger();
    QDialog* ask = Shown(w, "fmFactory");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->findChild<QLabel*>("lbMessage")->text(),
              "Are you Sure to Return Factory Default?");
    Click(ask, "bnCancel");
    PumpFor(50);
    EXPECT_EQ(box.Image().inputs[2].gain, 71);

    w.Menus().Item("FactoryDefault")->trigger();
    Click(Shown(w, "fmFactory"), "btnOK");
    ASSERT_TRUE(ended.Done(Sequence::FactoryDefault));
    EXPECT_EQ(box.Image().inputs[2].gain, kDefaultImage.inputs[2].gain);
    EXPECT_FALSE(box.Eeprom().IsStored(1));
    EXPECT_EQ(rig.Find<QSlider>("isGainInC")->value(), kDefaultImage.inputs[2].gain);

    EditorRig demo;
    demo.window->Menus().Item("FactoryDefault")->trigger();
    QDialog* info = Shown(*demo.window, "fmInformation");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->findChild<QLabel*>("lbMessage")->text(), "You Must Connect First !!");
    EXPECT_FALSE(demo.Find<QDialog>("fmFactory")->isVisible());
}

// Memorize, Forget, U01: one item ticked, the label, and the box's mode.
TEST(PresetDialogs, MemoryModeReachesTheBox) {
    SimBox box;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    const char* items[] = {"Memorize", "Forget", "U01"};
    for (int mode : {1, 2, 0}) {
        const size_t before = rig.channels.log.sent.size();
        w.Menus().Item(items[mode])->trigger();
        ASSERT_TRUE(WaitFor([&] { return box.Eeprom().MemoryMode() == mode; })) << mode;
        EXPECT_EQ(Changes(rig.channels.log, before).front(),
                  Frame(CM_MCS_CMD(Address::Box, Cmd::MemoryMode, mode)));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.Menus().Item(items[i])->isChecked(), i == mode) << mode;
        EXPECT_EQ(rig.Find<QLabel>("lbWorkingStatus")->text(),
                  QString("Working Status : ") + items[mode]);
    }
}
