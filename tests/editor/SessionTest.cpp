// The editor as an installer uses it: linking with edits the box has not seen, stopping a
// transfer, links made again by themselves, and what the status line says about each action.
#include "DialogTestKit.h"
#include "editor/EditHistory.h"
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ConnectionDialog.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/dialogs/PresetListDialog.h"
#include "link/TransportChannels.h"
#include "model/PresetFiles.h"
#include "support/EditorRig.h"
#include "support/LinkTestKit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStatusBar>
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
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(row - 1, 1)).center());
}

// The music gain of the box, the model and the window's slider.
struct Gains {
    int box, model, slider;
};
Gains MusicGain(EditorRig& rig, const SimBox& box) {
    return {box.Image().inputs[2].gain, rig.window->Session().Model().image.inputs[2].gain,
            rig.Find<QSlider>("isGainInC")->value()};
}

bool UndoEnabled(MainWindow& w) {
    return w.Menus().Item("Undo")->isEnabled();
}

} // namespace

// Edits made before the link (the demonstrator) are not thrown away without a question: the
// link asks, and each answer does what it says to both the box and the editor.
TEST(EditorSessionLink, EditsTheBoxHasNotSeenAreKeptSentOrLeftAsTheUserSays) {
    struct Case {
        const char* button;
        SettingsSource source;
    };
    const Case cases[] = {
        {"btnRead", SettingsSource::Box},
        {"btnSend", SettingsSource::Editor},
        {"bnCancel", SettingsSource::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        SimBox box;
        box.MutableImage().inputs[2].gain = 50;
        const UnitImage boxBefore = box.Image();
        EditorRig rig(&box);
        MainWindow& w = *rig.window;
        SequenceLog ended(w);
        // Two edits in the demonstrator, one undo step each.
        rig.Find<QSlider>("isGainInC")->setValue(20);
        QTest::qWait(5);
        rig.Find<QSlider>("isGainInC")->setValue(33);
        ASSERT_TRUE(WaitFor([&] { return UndoEnabled(w); }));
        const size_t before = rig.channels.log.sent.size();

        w.StartLinking();
        QDialog* question = Shown(w, "fmLinkChoice");
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->findChild<QLabel*>("lbMessage")->text(),
                  "The editor holds settings the unit has not received. Send them to the unit, or "
                  "read the unit's settings and discard them?");
        // Nothing of the box was read, nothing of the editor sent, while the question is open.
        EXPECT_EQ(w.Session().Model().image.inputs[2].gain, 33);
        EXPECT_TRUE(Changes(rig.channels.log, before).size() <= 3u); // presence, id, lock
        Click(question, c.button);

        const LinkManager& link = w.Session().Link();
        if (c.source == SettingsSource::Cancel) {
            EXPECT_TRUE(WaitFor([&] { return !link.HasTransport(); }));
            EXPECT_FALSE(link.IsLinked());
            EXPECT_FALSE(link.Relinking());
            const Gains g = MusicGain(rig, box);
            EXPECT_EQ(g.model, 33);
            EXPECT_EQ(g.slider, 33);
            EXPECT_EQ(std::memcmp(&box.Image(), &boxBefore, sizeof boxBefore), 0);
            EXPECT_TRUE(UndoEnabled(w));
            EXPECT_FALSE(rig.Find<QPushButton>("rzbMenuLink")->isChecked());
            // The edits are still unseen: the next link asks again.
            w.StartLinking();
            question = Shown(w, "fmLinkChoice");
            ASSERT_NE(question, nullptr);
            Click(question, "bnCancel");
            EXPECT_TRUE(WaitFor([&] { return !link.HasTransport(); }));
            continue;
        }
        ASSERT_TRUE(ended.Done(Sequence::UnitRead));
        if (c.source == SettingsSource::Box) {
            const Gains g = MusicGain(rig, box);
            EXPECT_EQ(g.box, 50);
            EXPECT_EQ(g.model, 50);
            EXPECT_EQ(g.slider, 50);
            EXPECT_FALSE(UndoEnabled(w)); // the box's settings replaced the edits
            EXPECT_EQ(w.LinkActivity(),
                      "Linked over IP : 127.0.0.1; the unit's settings were read.");
            continue;
        }
        // Sent: the preset-file path (muted while it loads), and the history survives.
        ASSERT_TRUE(ended.Done(Sequence::PresetFileApply));
        EXPECT_EQ(w.LinkActivity(),
                  "Linked over IP : 127.0.0.1; the editor's settings are sent to the unit.");
        Gains g = MusicGain(rig, box);
        EXPECT_EQ(g.box, 33);
        EXPECT_EQ(g.model, 33);
        const UnitImage& image = w.Session().Model().image;
        EXPECT_EQ(std::memcmp(box.Image().inputs, image.inputs, sizeof image.inputs), 0);
        EXPECT_EQ(std::memcmp(&box.Image().effects, &image.effects, sizeof image.effects), 0);
        ASSERT_TRUE(UndoEnabled(w));
        Actions(w).History().Undo();
        ASSERT_TRUE(WaitFor([&] { return box.Image().inputs[2].gain == 20; }));
        g = MusicGain(rig, box);
        EXPECT_EQ(g.model, 20);
        EXPECT_EQ(g.slider, 20);
    }
}

// A link made with nothing unseen asks nothing.
TEST(EditorSessionLink, NoQuestionWithoutUnseenEdits) {
    SimBox box;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    EXPECT_FALSE(rig.Find<QDialog>("fmLinkChoice")->isVisible());
}

// The progress window's Cancel stops a restore half-way and says what the box holds.
TEST(EditorSessionCancel, CancelInTheProgressWindowStopsARestoreAndSaysWhatTheBoxHolds) {
    SimBox box;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    SequenceLog ended(w);
    UnitFileContent unit;
    unit.records.assign(17, Bytes(kPresetRecordSize, kUnusedRecordByte));
    for (int k = 0; k < 2; ++k) {
        Bytes record(kPresetRecordSize, 0);
        record[0] = uint8_t(k + 1);
        std::copy(kDefaultImage.Bytes().begin(), kDefaultImage.Bytes().end(), record.begin() + 1);
        record[1] = kStoredPresetMark;
        unit.records[size_t(k)] = record;
    }
    QDialog* progress = rig.Find<QDialog>("fmProcess");
    int blocks = 0;
    rig.channels.log.onTransmit = [&](const Bytes& frame) {
        if (frame[5] == Code::Download && ++blocks == 40) {
            ASSERT_TRUE(progress->isVisible());
            Click(progress, "bnCancel");
        }
    };
    w.Session().Link().StartDownload(unit);
    EXPECT_EQ(progress->findChild<QPushButton*>("bnCancel")->text(), "&Cancel");
    ASSERT_TRUE(WaitFor([&] { return !ended.results.empty(); }));
    rig.channels.log.onTransmit = nullptr;
    EXPECT_EQ(ended.results.front().outcome, Outcome::Cancelled);
    QDialog* info = Shown(w, "fmInformation");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->findChild<QLabel*>("lbMessage")->text(),
              "The operation was cancelled.\nThe unit holds a partial download: download the "
              "file again before using its presets.");
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(w.centralWidget()->isEnabled());
    EXPECT_TRUE(w.Session().Link().IsLinked());
    EXPECT_EQ(w.Feedback(), "Not done: The operation was cancelled.");
    EXPECT_TRUE(box.Eeprom().IsStored(1));
    EXPECT_TRUE(box.Eeprom().IsStored(2)); // begun, not finished
    EXPECT_LT(blocks, 64);
    Click(info, "btnOK");
}

namespace {

// Real transports to a simulator that can go away and come back; the serial list is what
// exists at each scan.
class Relink : public ::testing::TestWithParam<bool> {};

LinkTimings RealTransportTimings() {
    LinkTimings t = FastTimings();
    for (int* reply : {&t.serialOpenReply, &t.netOpenReply, &t.presenceReply, &t.identReply,
                       &t.linkedReply, &t.sequenceReply, &t.longReply})
        *reply = std::max(*reply, 300);
    t.relinkFirst = 100;
    t.relinkLongest = 800;
    return t;
}

} // namespace

// The simulator goes away and comes back: the window says it links again, with a growing
// wait, and does so without a click.
TEST_P(Relink, TheWindowLinksAgainWhenTheBoxComesBack) {
    const bool pty = GetParam();
    SimService sim({}, {}, [](SimBox& box) { box.MutableImage().inputs[2].gain = 41; });
    TransportChannels::Config config;
    config.useHid = false;
    config.netPort = uint16_t(sim.Port());
    config.serialSource = [&sim, pty] {
        std::vector<SerialPort> ports;
        const QString path = QString::fromStdString(sim.PtyPath());
        if (pty && !path.isEmpty()) ports.push_back({path, path});
        return ports;
    };
    TransportChannels channels(config);
    EditorOptions options;
    options.channels = &channels;
    options.linkIp = pty ? 0u : 0x7F000001u;
    options.timings = RealTransportTimings();
    options.language = Language::English;
    auto window = std::make_unique<MainWindow>(options);
    QSignalSpy ready(&window->Signals(), &EditorSignals::LinkReadySignal);
    window->show();
    window->StartLinking();
    ASSERT_TRUE(WaitFor([&] { return ready.count() == 1; }, 10000));
    const LinkManager& link = window->Session().Link();

    sim.GoAway();
    ASSERT_TRUE(WaitFor([&] { return link.Relinking(); }, 10000));
    EXPECT_FALSE(window->Connection().isVisible()); // no dialog in the way
    EXPECT_TRUE(window->LinkActivity().startsWith("Link lost. Linking again in"))
        << window->LinkActivity().toStdString();
    // Attempts that find nothing wait longer each time.
    ASSERT_TRUE(WaitFor([&] { return link.RelinkAttempt() >= 3; }, 15000));
    EXPECT_TRUE(window->LinkActivity().contains("(attempt "))
        << window->LinkActivity().toStdString();

    sim.ComeBack();
    ASSERT_TRUE(WaitFor([&] { return ready.count() == 2; }, 15000))
        << window->LinkActivity().toStdString();
    EXPECT_TRUE(window->LinkActivity().startsWith("Linked again over "))
        << window->LinkActivity().toStdString();
    EXPECT_TRUE(link.IsLinked());
    EXPECT_FALSE(link.Relinking());
    EXPECT_EQ(window->findChild<QSlider*>("isGainInC")->value(), 41);
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Media, Relink, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "pty" : "tcp"); });

// A restore ends with the box restarting: the window links again by itself and reads it.
TEST(EditorSessionRelink, TheBoxIsLinkedAgainAfterARestoresRestart) {
    SimBox box;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    SequenceLog ended(w);
    QSignalSpy ready(&w.Signals(), &EditorSignals::LinkReadySignal);
    UnitFileContent unit;
    unit.records.assign(17, Bytes(kPresetRecordSize, kUnusedRecordByte));
    Bytes record(kPresetRecordSize, 0);
    record[0] = 2;
    UnitImage image = kDefaultImage;
    image.inputs[2].gain = 44;
    std::copy(image.Bytes().begin(), image.Bytes().end(), record.begin() + 1);
    record[1] = kStoredPresetMark;
    unit.records[1] = record;
    w.Session().Link().StartDownload(unit);
    ASSERT_TRUE(ended.Done(Sequence::Download));
    EXPECT_EQ(w.Feedback(), "The file was written into the unit; it restarts.");
    ASSERT_TRUE(WaitFor([&] { return ready.count() > 0; }, 8000)) << w.LinkActivity().toStdString();
    EXPECT_TRUE(w.LinkActivity().startsWith("Linked again over IP : 127.0.0.1"))
        << w.LinkActivity().toStdString();
    EXPECT_TRUE(w.Session().Link().IsLinked());
    EXPECT_TRUE(box.Eeprom().IsStored(2));
    EXPECT_EQ(w.Session().Model().presetSlotUsed[1], 1);
}

// The link button stops the search by itself; so does Demo.
TEST(EditorSessionRelink, UnlinkingOnPurposeLinksNothingAgain) {
    SimBox box;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    rig.Find<QPushButton>("rzbMenuLink")->click(); // unlink
    ASSERT_TRUE(WaitFor([&] { return !w.Session().Link().HasTransport(); }));
    EXPECT_EQ(w.LinkActivity(), "Unlinked.");
    QTest::qWait(300);
    EXPECT_FALSE(w.Session().Link().Relinking());
    EXPECT_FALSE(w.Session().Link().IsLinked());

    // A lost link searches until the user chooses Demo.
    rig.Find<QPushButton>("rzbMenuLink")->click();
    ASSERT_TRUE(WaitFor([&] { return w.Session().Link().IsLinked(); }));
    rig.channels.last->GoSilent(true);
    ASSERT_TRUE(WaitFor([&] { return w.Session().Link().Relinking(); }));
    rig.Find<QPushButton>("rzbMenuLink")->click(); // the dialog's scan instead
    EXPECT_FALSE(w.Session().Link().Relinking());
}

// What the status line says, in each language: the link, undo (on the page that shows the
// change), a template, and the menus' hints.
TEST(EditorStatusLine, SaysWhatEachActionDidInEveryLanguage) {
    struct Case {
        Language language;
        QString linked, undo, redo, template2, memoryHint;
    };
    const Case cases[] = {
        {Language::English, "Linked over IP : 127.0.0.1; the unit's settings were read.",
         "Undo: LR Left delay 66.67ms -> 0.00ms", "Redo: LR Left delay 0.00ms -> 66.67ms",
         "Template applied: ", "All the parameters would be saved automatically"},
        {Language::ChineseGB, "已通过 IP : 127.0.0.1 连接；已读取机器的设置。",
         "撤销: 主输出 左声道延时 66.67ms -> 0.00ms", "重做: 主输出 左声道延时 0.00ms -> 66.67ms",
         "已套用模板：效果1 (立体声回声)", "在调试本设备时"},
        {Language::ChineseBIG5, "已透過 IP : 127.0.0.1 連線；已讀取機器的設定。",
         "復原: 主輸出 左聲道延時 66.67ms -> 0.00ms", "重做: 主輸出 左聲道延時 0.00ms -> 66.67ms",
         "已套用範本：效果1 (立體聲迴音)", "調整本設備時"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.language));
        SimBox box;
        EditorRig rig(&box, c.language);
        ASSERT_TRUE(rig.Link());
        MainWindow& w = *rig.window;
        EXPECT_EQ(w.LinkActivity(), c.linked);
        EXPECT_NE(w.statusBar(), nullptr);

        // An edit on the main output page, then the gain page; undo goes back to the page.
        w.ShowPage(3);
        rig.Find<QSlider>("isLDelayOut1")->setValue(3200);
        ASSERT_TRUE(WaitFor([&] { return box.Image().voiceOutputs[0].delayA == 3200; }));
        w.ShowPage(kGainPage);
        QTest::qWait(5);
        Actions(w).History().Undo();
        EXPECT_EQ(w.CurrentPage(), 3);
        EXPECT_EQ(w.Feedback(), c.undo);
        EXPECT_TRUE(WaitFor([&] { return box.Image().voiceOutputs[0].delayA == 0; }));
        w.ShowPage(kGainPage);
        Actions(w).History().Redo();
        EXPECT_EQ(w.CurrentPage(), 3);
        EXPECT_EQ(w.Feedback(), c.redo);

        w.Menus().Item("Effect2")->trigger();
        EXPECT_TRUE(w.Feedback().startsWith(c.template2)) << w.Feedback().toStdString();

        // A menu's hint shows on the same line.
        w.Menus().Item("Memorize")->showStatusText(&w);
        EXPECT_TRUE(w.Feedback().startsWith(c.memoryHint)) << w.Feedback().toStdString();
    }
}

// Storing over a stored preset and recalling an empty one ask first; Cancel sends nothing.
TEST(EditorStatusLine, StoreOverAPresetAndRecallOfAnEmptyOneAskFirst) {
    SimConfig config;
    config.presets = 2; // U01, U02
    SimBox box(config);
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    SequenceLog ended(w);
    QDialog* confirm = rig.Find<QDialog>("fmConfirm");

    struct Case {
        const char* list;
        int row;
        QString question; // empty: none
        const char* answer;
        Sequence sequence;
        QString feedback;
    };
    const Case cases[] = {
        {"bStore", 1, "This preset already holds a stored preset. Replace it?\nU01  USER01",
         "bnCancel", Sequence::Store, ""},
        {"bStore", 1, "This preset already holds a stored preset. Replace it?\nU01  USER01",
         "btnOK", Sequence::Store, "Stored as U01 \"USER01\"."},
        {"bStore", 5, "", nullptr, Sequence::Store, "Stored as U05 "},
        {"bRecall", 8, "This preset holds nothing stored. Recall it anyway?\nU07", "bnCancel",
         Sequence::Recall, ""},
        {"bRecall", 8, "This preset holds nothing stored. Recall it anyway?\nU07", "btnOK",
         Sequence::Recall, "Recalled U07."},
        {"bRecall", 3, "", nullptr, Sequence::Recall, "Recalled U02."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " row " + std::to_string(c.row) + " " +
                     (c.answer ? c.answer : "-"));
        ended.results.clear();
        const size_t before = rig.channels.log.sent.size();
        rig.Find<QPushButton>(c.list)->click();
        ChooseRow(Shown(w, c.list == std::string("bStore") ? "fmStorePreset" : "fmRecallPreset"),
                  c.row);
        Click(Shown(w, "fmStoreName"), "btnOK");
        if (!c.question.isEmpty()) {
            ASSERT_TRUE(WaitFor([&] { return confirm->isVisible(); }));
            EXPECT_EQ(qobject_cast<ConfirmDialog*>(confirm)->Question(), c.question);
            EXPECT_TRUE(Changes(rig.channels.log, before).empty()) << "sent before the answer";
            Click(confirm, c.answer);
        } else {
            EXPECT_FALSE(confirm->isVisible());
        }
        if (c.feedback.isEmpty()) {
            QTest::qWait(50);
            EXPECT_TRUE(Changes(rig.channels.log, before).empty());
            EXPECT_TRUE(ended.results.empty());
            continue;
        }
        ASSERT_TRUE(ended.Done(c.sequence));
        EXPECT_TRUE(w.Feedback().startsWith(c.feedback)) << w.Feedback().toStdString();
    }
    EXPECT_TRUE(box.Eeprom().IsStored(5));
}
