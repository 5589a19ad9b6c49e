// The editor window: linking over the real transports, pages, languages, meters, a lost
// link, one instance per user, and closing.
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "editor/Meters.h"
#include "editor/SingleInstance.h"
#include "editor/dialogs/ConnectionDialog.h"
#include "editor/texts/Texts.h"
#include "support/EditorRig.h"
#include "support/LinkTestKit.h"
#include "support/TestDir.h"
#include "widgets/LProgressBar.h"
#include "widgets/LRectLed.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv90;
using namespace kv90::test;

namespace {

void SetPresetName(UnitImage& image, const char* name) {
    std::memcpy(image.presetName, name, 7);
}

} // namespace

// Start-up links over TCP and over a pseudo-terminal, reads the unit, and the window shows
// what the box holds.
TEST(EditorLink, OverTcpAndPtyTheWindowShowsTheBox) {
    for (const bool pty : {false, true}) {
        SimService sim({}, {}, [](SimBox& box) {
            UnitImage& image = box.MutableImage();
            SetPresetName(image, "Stage 1");
            image.inputs[2].gain = 37;
            image.inputs[0].gain = 12;
            image.effects.effectVolume = 55;
        });
        EditorOptions options;
        options.timings.startConnect = options.timings.runConnect = options.timings.scanStep = 1;
        if (pty) {
            options.linkIp = 0; // no network candidate: the serial port alone
            options.serialPorts << QString::fromStdString(sim.PtyPath());
        } else {
            options.linkIp = 0x7F000001u;
            options.port = uint16_t(sim.Port());
        }
        options.language = Language::English;
        MainWindow window(options);
        QSignalSpy ready(&window.Signals(), &EditorSignals::LinkReadySignal);
        window.show();
        window.StartLinking();
        ASSERT_TRUE(WaitFor([&] { return ready.count() > 0; }, 10000)) << (pty ? "pty" : "tcp");
        const QString port = pty ? QString::fromStdString(sim.PtyPath()) : "IP : 127.0.0.1";
        EXPECT_TRUE(window.windowTitle().endsWith("Connected Port => " + port))
            << window.windowTitle().toStdString();
        EXPECT_EQ(window.findChild<QLabel*>("lbPstName")->text(), "Stage 1");
        for (const char* name : {"isGainInC", "isGainBackupInC", "isGainExtraInC"})
            EXPECT_EQ(window.findChild<QSlider*>(name)->value(), 37) << name;
        EXPECT_EQ(window.findChild<QSlider*>("isGainInA")->value(), 12);
        EXPECT_EQ(window.findChild<QSlider*>("isGainOut5")->value(), 55);
        EXPECT_EQ(window.findChild<QLineEdit*>("cvdGainBackupOut5")->text(), "55");
        EXPECT_TRUE(window.findChild<QPushButton*>("rzbMenuLink")->isChecked());
        EXPECT_EQ(window.findChild<QPushButton*>("rzbMenuLink")->text(), "Link");
    }
}

TEST(EditorPages, EachPageShowsExactlyItsPairAndTheShownPageDoesNothing) {
    EditorRig rig;
    MainWindow& w = *rig.window;
    // Mic B's page opens while the microphones are separate (the default image links them).
    w.Session().Model().image.system.micLink = 0;
    w.RefreshAll();
    QSignalSpy changed(&w.Signals(), &EditorSignals::PageChanged);
    EXPECT_EQ(w.CurrentPage(), kGainPage);
    for (int page : {0, 1, 2, 3, 4, 5, 6, 7, 8, 3}) {
        const int before = changed.count();
        w.PageButton(page)->click();
        EXPECT_EQ(changed.count(), before + 1) << page;
        EXPECT_EQ(w.CurrentPage(), page);
        for (int other = 0; other < kPageCount; ++other) {
            EXPECT_EQ(w.PlotGroup(other)->isVisible(), other == page) << page << " " << other;
            EXPECT_EQ(w.ParamGroup(other)->isVisible(), other == page) << page << " " << other;
            EXPECT_EQ(w.PageButton(other)->isChecked(), other == page);
        }
    }
    w.PageButton(3)->click(); // the page shown
    EXPECT_EQ(changed.count(), 10);
    // The floating buttons go with their pages.
    w.ShowPage(0);
    EXPECT_TRUE(rig.Find<QWidget>("vrbMicAandB")->isVisible());
    EXPECT_FALSE(rig.Find<QWidget>("vrbHiModeAuto")->isVisible());
    w.ShowPage(5);
    EXPECT_TRUE(rig.Find<QWidget>("vrbHiModeAuto")->isVisible());
    EXPECT_FALSE(rig.Find<QWidget>("vrbMicEqBypass")->isVisible()); // not on the subwoofer
    w.ShowPage(6);
    EXPECT_TRUE(rig.Find<QWidget>("vrbMicEqBypass")->isVisible());
}

// Every caption bound to a key shows that key's text in the language chosen; nothing shows a
// key, and no bound caption is empty.
TEST(EditorLanguage, SwitchingRewritesEveryCaption) {
    EditorRig rig(nullptr, Language::ChineseGB);
    MainWindow& w = *rig.window;
    Texts& texts = w.GetTexts();
    const QString chineseGain = rig.Find<QPushButton>("rzbMenuGain")->text();
    for (const Language language : {Language::English, Language::ChineseGB}) {
        w.SetLanguage(language);
        int bound = 0;
        for (int page = 0; page < kPageCount; ++page) {
            w.ShowPage(page);
            for (QObject* o : w.findChildren<QObject*>()) {
                QString text;
                if (auto* l = qobject_cast<QLabel*>(o))
                    text = l->text();
                else if (auto* b = qobject_cast<QAbstractButton*>(o))
                    text = b->text();
                else if (auto* a = qobject_cast<QAction*>(o))
                    text = a->text();
                else
                    continue;
                auto* widget = qobject_cast<QWidget*>(o);
                const bool shown = widget ? widget->isVisible() : true;
                if (shown) {
                    EXPECT_FALSE(text.startsWith("SID_")) << o->objectName().toStdString();
                }
                const std::string key = texts.BoundKey(o);
                if (key.empty()) continue;
                ++bound;
                QString expected = texts.Text(key);
                if (qobject_cast<QLabel*>(o)) expected = Texts::StripMnemonic(expected);
                EXPECT_EQ(text, expected) << o->objectName().toStdString() << " " << key;
                EXPECT_FALSE(text.trimmed().isEmpty()) << o->objectName().toStdString();
                if (key != "SID_DISCONNECT") {
                    EXPECT_NE(text, "SID_DISCONNECT") << key << " is missing from the table";
                }
            }
        }
        EXPECT_GT(bound, 300);
    }
    EXPECT_EQ(rig.Find<QPushButton>("rzbMenuGain")->text(), chineseGain);
    // The language menu can always be found: its title is in the other language.
    EXPECT_EQ(w.Menus().Menu("LanguageSel")->title(), "Lan&guage");
    w.SetLanguage(Language::English);
    EXPECT_EQ(w.Menus().Menu("LanguageSel")->title(), QString::fromUtf8("语言(&G)"));
    EXPECT_TRUE(w.Menus().Item("English")->isChecked());
    EXPECT_FALSE(w.Menus().Item("ChineseSimplified")->isChecked());
    EXPECT_FALSE(w.Menus().Item("ChineseTraditional")->isVisible());
}

// A level reply: 3-byte levels (the upper bytes of a float, in the order x0 x1 x2 = bytes 2,
// 3, 1 of the float) light the bars; the compressor bits light the LEDs of outputs that
// compress.
TEST(EditorMeters, LevelRepliesLightTheBarsAndLeds) {
    EditorRig rig;
    LUnitControl model;
    model.image.voiceOutputs[1].compRatio = 0; // Out2 does not compress
    Meters meters(rig.window.get(), nullptr);
    meters.SetModel(&model);
    auto level = [](float x, uint8_t* at) {
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        at[0] = uint8_t(bits >> 16);
        at[1] = uint8_t(bits >> 24);
        at[2] = uint8_t(bits >> 8);
    };
    struct Case {
        float in[10]; // mic A, mic B, music L, music R, Out1 L, Out1 R, Out2, Out3, Out4 L, Out4 R
        int expected[7];
    };
    const Case cases[] = {
        {{1.0f, 2.0f, 1.0f, 0.0f, 0.25f, 0.25f, 0.5f, 0.0f, 0.004f, 0.004f},
         {9, 10, 8, 6, 8, 0, 2}},
        {{0.0f, 1e-3f, 0.1f, 0.1f, 0.05f, 0.05f, 0.02f, 0.3f, 0.7f, 0.7f}, {0, 1, 5, 4, 3, 7, 8}},
    };
    for (const Case& c : cases) {
        uint8_t payload[44] = {};
        for (int k = 0; k < 10; ++k)
            level(c.in[k], payload + 9 + 3 * k);
        payload[39] = 0b1011; // Out1, Out2, Out4 compress
        payload[40] = 2;      // VOD present, BGM absent
        meters.LevelReply(payload);
        const char* bars[] = {"pbLevelBackupInA",  "pbLevelBackupInB",  "pbLevelBackupInC",
                              "pbLevelBackupOut1", "pbLevelBackupOut2", "pbLevelBackupOut3",
                              "pbLevelBackupOut4"};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(rig.Find<LProgressBar>(bars[i])->GetPosition(), c.expected[i]) << bars[i];
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(rig.Find<LProgressBar>(QString("pbLevelOut%1").arg(n))->GetPosition(),
                      c.expected[2 + n]);
    }
    const bool leds[] = {true, false, false, true};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(rig.Find<LRectLed>(QString("ilrCompLedOut%1").arg(n))->Active(), leds[n - 1]);
    EXPECT_EQ(rig.Find<QPushButton>("rzbIn1")->property("signal").toString(), "present");
    EXPECT_EQ(rig.Find<QPushButton>("rzbBackupIn2")->property("signal").toString(), "absent");

    // A 3-byte silence, a reply too short, and the meter reset.
    uint8_t silent[41];
    std::memset(silent, 0xFF, sizeof silent);
    silent[39] = silent[40] = 0;
    meters.LevelReply(std::span<const uint8_t>(silent, 40)); // ignored
    EXPECT_EQ(rig.Find<LProgressBar>("pbLevelBackupInA")->GetPosition(), 0);
    EXPECT_EQ(rig.Find<LProgressBar>("pbLevelBackupInB")->GetPosition(), 1);
    meters.LevelReply(silent);
    EXPECT_EQ(rig.Find<LProgressBar>("pbLevelBackupInB")->GetPosition(), 0);
    meters.ResetMeters();
    EXPECT_EQ(rig.Find<LProgressBar>("pbLevelOut4")->GetPosition(), 0);
    EXPECT_FALSE(rig.Find<LRectLed>("ilrCompLedOut1")->Active());
    EXPECT_EQ(rig.Find<QPushButton>("rzbIn2")->property("signal").toString(), "present");
}

// A box that stops answering: the window says so and searches by itself, without a dialog in
// the way; the link button brings the connection dialog, and Demo there ends the search and
// the window goes on as the demonstrator.
TEST(EditorLink, ALostLinkIsSearchedForAndTheWindowStaysUsable) {
    SimBox box;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    rig.channels.netBox = nullptr; // gone for good
    rig.channels.last->GoSilent(true);
    ConnectionDialog& dialog = rig.window->Connection();
    const LinkManager& link = rig.window->Session().Link();
    ASSERT_TRUE(WaitFor([&] { return link.Relinking(); }));
    EXPECT_TRUE(rig.window->LinkActivity().startsWith("Link lost. Linking again in"));
    // What the search says follows a change of language.
    rig.window->SetLanguage(Language::ChineseGB);
    EXPECT_TRUE(rig.window->LinkActivity().startsWith(QString::fromUtf8("连接中断。")))
        << rig.window->LinkActivity().toStdString();
    rig.window->SetLanguage(Language::English);
    EXPECT_TRUE(rig.window->LinkActivity().startsWith("Link lost. Linking again in"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(rig.Find<QPushButton>("rzbMenuLink")->isChecked());
    EXPECT_EQ(rig.Find<QPushButton>("rzbMenuLink")->text(), "UnLink");
    rig.Find<QPushButton>("rzbMenuLink")->click();
    EXPECT_FALSE(link.Relinking());
    ASSERT_TRUE(WaitFor([&] {
        return dialog.isVisible() && dialog.ScanText() == "No Device found." &&
               rig.Find<QPushButton>("btnExit")->isEnabled();
    }));
    rig.Find<QPushButton>("btnExit")->click(); // Demo
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(rig.window->centralWidget()->isEnabled());
    rig.Find<QSlider>("isGainInC")->setValue(20);
    EXPECT_EQ(rig.window->Session().Model().image.inputs[2].gain, 20);
    EXPECT_EQ(rig.Find<QLineEdit>("cvdGainBackupInC")->text(), "20");
}

// The lock and the socket live only in a folder no other user can write to. With no such
// folder (the runtime folder and our own one under the temporary folder open to others),
// every start runs: none exits, no raise is sent, nothing is created there.
TEST(EditorInstance, UntrustedFoldersAreNotUsed) {
    TestDir dir("kv90instance");
    const QString key = QString("kv90mix-editor-test-%1").arg(QCoreApplication::applicationPid());
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const std::string open = dir.File("open"), tmp = dir.File("tmp");
    const std::string own = tmp + "/kv90mix-" + std::to_string(::geteuid());
    std::filesystem::create_directories(open);
    std::filesystem::create_directories(own);
    ::chmod(open.c_str(), 0777);
    ::chmod(own.c_str(), 0777);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(open));
    qputenv("TMPDIR", QByteArray::fromStdString(tmp));
    {
        EXPECT_FALSE(SingleInstance::PrivateFolder());
        SingleInstance first(key);
        int raised = 0;
        EXPECT_TRUE(first.Claim([&] { ++raised; }));
        SingleInstance second(key);
        EXPECT_TRUE(second.Claim([] {}));
        PumpFor(200);
        EXPECT_EQ(raised, 0);
        EXPECT_TRUE(std::filesystem::is_empty(open));
        EXPECT_TRUE(std::filesystem::is_empty(own));
    }
    // A runtime folder of our own, 0700, is used.
    ::chmod(open.c_str(), 0700);
    EXPECT_EQ(SingleInstance::PrivateFolder(), QString::fromStdString(open));
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
}

// A second start asks the running one to come forward and ends.
TEST(EditorInstance, ASecondStartRaisesTheFirstAndEnds) {
    const QString key = QString("kv90mix-editor-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(key);
    int raised = 0;
    ASSERT_TRUE(first.Claim([&] { ++raised; }));

    SingleInstance second(key);
    EXPECT_FALSE(second.Claim([] {}));
    ASSERT_TRUE(WaitFor([&] { return raised == 1; }, 3000));

    // The program itself: it exits at once with success and the first is raised again.
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KV90MIX_INSTANCE", key);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    editor.setProcessEnvironment(env);
    editor.start(KV90MIX_EDITOR_BIN, {});
    ASSERT_TRUE(editor.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([&] { return editor.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return raised == 2; }, 3000));
}

TEST(EditorClose, ClosingAsksFirst) {
    EditorRig rig;
    MainWindow& w = *rig.window;
    EXPECT_FALSE(w.close());
    auto* exit = rig.Find<QDialog>("fmExit");
    ASSERT_TRUE(WaitFor([&] { return exit->isVisible(); }));
    EXPECT_EQ(exit->windowTitle(), "Exit");
    rig.Find<QPushButton>("btnCancel")->click();
    EXPECT_FALSE(exit->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.ExitConfirmed());

    w.Menus().Item("Exit")->trigger();
    ASSERT_TRUE(exit->isVisible());
    exit->findChild<QPushButton*>("btnOK")->click();
    EXPECT_TRUE(w.ExitConfirmed());
    EXPECT_FALSE(w.isVisible());
}

// Without a display the program says so in one line and exits 2, instead of Qt's abort.
TEST(EditorStart, NoDisplayIsOneLineAndExitTwo) {
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    editor.setProcessEnvironment(env);
    editor.start(KV90MIX_EDITOR_BIN, {});
    ASSERT_TRUE(editor.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([&] { return editor.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.exitCode(), 2);
    const QString err = QString::fromUtf8(editor.readAllStandardError());
    EXPECT_TRUE(err.startsWith("kv90mix-editor: no display")) << err.toStdString();
    EXPECT_TRUE(err.contains("--screenshots"));
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(editor.readAllStandardOutput().isEmpty());
}
