// Preset and unit files through the File menu, against in-process boxes: a whole-box backup
// restored into a fresh box, a download cut off, a preset file saved and opened byte for byte
// as the command-line tool reads the box, the questions asked before settings or a file are
// replaced, and files that are refused without changing anything.
#include "DeviceCommands.h"
#include "DialogTestKit.h"
#include "FileCommands.h"
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "editor/dialogs/ConfirmDialog.h"
#include "editor/dialogs/ConnectionDialog.h"
#include "model/FileIo.h"
#include "model/PresetFiles.h"
#include "support/EditorRig.h"
#include "support/TestDir.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace kv90;
using namespace kv90::test;
namespace fs = std::filesystem;

namespace {

Bytes Read(const std::string& path) {
    auto file = ReadFileBytes(path, 1 << 20);
    return file ? file.value().bytes : Bytes{};
}

void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// `kv90mix --tcp 127.0.0.1 COMMAND FILE` against `box`.
bool Tool(SimBox& box, const char* command, const std::string& path) {
    FakeChannels channels;
    channels.netBox = &box;
    auto request = cli::ParseDeviceRequest({"--tcp", "127.0.0.1", command, path});
    if (!request) return false;
    std::ostringstream out, err;
    return cli::RunDeviceCommand(request.value(), channels, out, err, false,
                                 LinkTimings::Scaled(0.02)) == cli::kExitOk;
}

// `kv90mix show FILE` reads the unit file and lists each of `lines` among the presets.
void ExpectUnitShows(const std::string& path, std::initializer_list<const char*> lines) {
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunUnitCommand({"show", path}, out, err), cli::kExitOk) << err.str();
    for (const char* line : lines)
        EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n" << out.str();
}

QString MessageShown(MainWindow& w) {
    QDialog* info = Shown(w, "fmInformation");
    if (!info) return "(no message)";
    const QString text = info->findChild<QLabel*>("lbMessage")->text();
    Click(info, "btnOK");
    return text;
}

} // namespace

// Upload three stored presets into a unit file the tool can read, then download that file
// into a fresh box: both boxes then hold the same presets.
TEST(FileDialogs, UploadThenDownloadIntoAFreshBox) {
    TestDir dir("kv90files");
    SimConfig config;
    config.presets = 3;
    SimBox original(config);
    {
        EditorRig rig(&original);
        ASSERT_TRUE(rig.Link());
        ScriptedChooser& files = ScriptFiles(*rig.window);
        files.saves.push_back(QString::fromStdString(dir.File("room.backup"))); // becomes .unt
        rig.window->Menus().Item("Upload")->trigger();
        ASSERT_TRUE(WaitFor([&] { return fs::exists(dir.File("room.unt")); }, 10000));
    }
    ExpectUnitShows(dir.File("room.unt"),
                    {"U01  \"USER01 \"", "U02  \"USER02 \"", "U03  \"USER03 \"", "U04  (empty)"});

    SimBox fresh;
    EditorRig rig(&fresh);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    SequenceLog ended(w);
    ScriptFiles(w).opens.push_back(QString::fromStdString(dir.File("room.unt")));
    w.Menus().Item("Download")->trigger();
    QDialog* ask = Shown(w, "fmConfirm");
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(ask->findChild<QLabel*>("lbMessage")->text().startsWith("Every preset"));
    EXPECT_FALSE(fresh.Eeprom().IsStored(1)) << "written before the answer";
    Click(ask, "btnOK");
    ASSERT_TRUE(ended.Done(Sequence::Download, 15000));
    for (int n = 1; n <= 17; ++n) {
        ASSERT_EQ(fresh.Eeprom().IsStored(n), original.Eeprom().IsStored(n)) << n;
        if (!original.Eeprom().IsStored(n)) continue;
        const auto a = original.Eeprom().PresetImage(n);
        const auto b = fresh.Eeprom().PresetImage(n);
        // A download writes the image bytes 0 to 1565.
        EXPECT_EQ(std::memcmp(a.Bytes().data(), b.Bytes().data(), 1566), 0) << n;
    }
}

// A download whose box goes away before it has acknowledged the last block is a failure that
// says how far it got: the window shows the link broken, never the end of a download.
TEST(FileDialogs, ADownloadCutOffIsAFailureThatSaysHowFarItGot) {
    TestDir dir("kv90files");
    SimConfig config;
    config.presets = 2;
    SimBox original(config);
    const std::string unit = dir.File("two.unt");
    ASSERT_TRUE(Tool(original, "backup", unit));

    struct StopPoint {
        const char* what;
        int block; // the download frame the box no longer answers, counted from 1
        const char* reason;
    };
    const StopPoint points[] = {
        {"first block", 1, "during record 1 of 17, block 0;"},
        {"second record", 33, "during record 2 of 17, block 0;"},
        {"last block", 64, "during record 2 of 17, block 31;"},
    };
    for (const StopPoint& p : points) {
        SCOPED_TRACE(p.what);
        SimBox fresh;
        EditorRig rig(&fresh);
        ASSERT_TRUE(rig.Link());
        MainWindow& w = *rig.window;
        SequenceLog ended(w);
        int blocks = 0;
        rig.channels.log.onTransmit = [&](const Bytes& frame) {
            if (frame[5] == Code::Download && ++blocks == p.block)
                rig.channels.last->GoSilent(true);
        };
        ScriptFiles(w).opens.push_back(QString::fromStdString(unit));
        w.Menus().Item("Download")->trigger();
        Click(Shown(w, "fmConfirm"), "btnOK");
        EXPECT_FALSE(ended.Done(Sequence::Download, 15000));
        std::string reason = "(the download did not end)";
        for (const SequenceResult& r : ended.results)
            if (r.sequence == Sequence::Download) reason = r.reason;
        EXPECT_NE(reason.find(p.reason), std::string::npos) << reason;
        EXPECT_NE(reason.find("the box holds a partial download"), std::string::npos) << reason;
        // The window says so and searches for the box by itself.
        EXPECT_TRUE(WaitFor([&] { return w.Session().Link().Relinking(); }));
        EXPECT_TRUE(w.LinkActivity().startsWith("Link lost.")) << w.LinkActivity().toStdString();
        EXPECT_FALSE(rig.Find<QDialog>("fmProcess")->isVisible());
        EXPECT_TRUE(w.centralWidget()->isEnabled());
    }
}

// Save writes what `kv90mix read` writes of the same box; opening the file in front of a
// fresh box makes that box read back the same bytes. Replacing a file asks first.
TEST(FileDialogs, PresetFileRoundTripMatchesTheTool) {
    TestDir dir("kv90files");
    SimBox source;
    UnitImage& image = source.MutableImage();
    std::memcpy(image.presetName, "Stage 1", 7);
    image.inputs[2].gain = 37;
    image.inputs[0].gain = 12;
    image.effects.effectVolume = 55;
    image.voiceOutputs[1].compThreshold = 90;
    const std::string saved = dir.File("stage.prs");
    {
        EditorRig rig(&source);
        ASSERT_TRUE(rig.Link());
        ScriptFiles(*rig.window).saves.push_back(QString::fromStdString(saved));
        rig.window->Menus().Item("Save")->trigger();
        ASSERT_TRUE(fs::exists(saved));
        rig.window->Session().Link().Disconnect();
    }
    ASSERT_TRUE(Tool(source, "read", dir.File("tool.prs")));
    const Bytes file = Read(saved);
    ASSERT_EQ(file.size(), kPresetFileSize);
    EXPECT_EQ(file, Read(dir.File("tool.prs")));

    SimBox target;
    {
        EditorRig rig(&target);
        ASSERT_TRUE(rig.Link());
        MainWindow& w = *rig.window;
        SequenceLog ended(w);
        ScriptedChooser& files = ScriptFiles(w);
        files.opens.push_back(QString::fromStdString(saved));
        w.Menus().Item("Open")->trigger();
        ASSERT_TRUE(ended.Done(Sequence::PresetFileApply));
        EXPECT_EQ(target.Image().inputs[2].gain, 37);

        // The same name again: asked, refused (Return keeps the file: Cancel is the default),
        // asked, refused, asked, accepted.
        Write(saved, Bytes(10, 'x'));
        for (const std::string answer : {"Return", "bnCancel", "btnOK"}) {
            files.saves.push_back(QString::fromStdString(saved));
            w.Menus().Item("Save")->trigger();
            QDialog* ask = Shown(w, "fmConfirm");
            ASSERT_NE(ask, nullptr);
            EXPECT_TRUE(qobject_cast<ConfirmDialog*>(ask)->Question().contains("stage.prs"));
            if (answer == "Return")
                QTest::keyClick(ask, Qt::Key_Return);
            else
                Click(ask, answer.c_str());
            EXPECT_FALSE(ask->isVisible()) << answer;
            EXPECT_EQ(Read(saved).size(), answer == "btnOK" ? kPresetFileSize : 10u) << answer;
        }
        w.Session().Link().Disconnect();
    }
    ASSERT_TRUE(Tool(target, "read", dir.File("target.prs")));
    EXPECT_EQ(Read(dir.File("target.prs")), file);
    EXPECT_EQ(Read(saved), file);
}

// A preset file over settings changed since they were last read, stored or saved asks first:
// declined, nothing reaches the box and the edit stays; accepted, the file's settings go in.
TEST(FileDialogs, OpeningAPresetFileOverUnsavedEditsAsksFirst) {
    TestDir dir("kv90files");
    LUnitControl fromFile;
    fromFile.image.inputs[2].gain = 37;
    Write(dir.File("room.prs"), EncodePresetFile(fromFile.BuildPresetBody()));

    SimBox box;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    SequenceLog ended(w);
    ScriptedChooser& files = ScriptFiles(w);
    rig.Find<QSlider>("isGainInC")->setValue(20);
    ASSERT_TRUE(WaitFor([&] { return box.Image().inputs[2].gain == 20; }));

    // Nothing reaches the box while the first question is open, after it is declined, or
    // while the second is open.
    const size_t sent = rig.channels.log.sent.size();
    for (const char* answer : {"bnCancel", "btnOK"}) {
        SCOPED_TRACE(answer);
        files.opens.push_back(QString::fromStdString(dir.File("room.prs")));
        w.Menus().Item("Open")->trigger();
        QDialog* ask = Shown(w, "fmConfirm");
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->findChild<QLabel*>("lbMessage")->text(),
                  "The current settings have not been stored or saved. Replace them anyway?");
        EXPECT_TRUE(Changes(rig.channels.log, sent).empty());
        EXPECT_EQ(rig.Find<QSlider>("isGainInC")->value(), 20);
        Click(ask, answer);
    }
    ASSERT_TRUE(ended.Done(Sequence::PresetFileApply));
    EXPECT_EQ(box.Image().inputs[2].gain, 37);
    EXPECT_EQ(rig.Find<QSlider>("isGainInC")->value(), 37);
}

// Declining to replace an existing unit file at the end of an upload asks for another name:
// the file asked about is left as it was and the upload goes into the new name.
TEST(FileDialogs, DecliningToReplaceAUnitFileAsksForAnotherName) {
    TestDir dir("kv90files");
    Write(dir.File("room.unt"), Bytes(10, 'x'));
    SimConfig config;
    config.presets = 2;
    SimBox box(config);
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    ScriptedChooser& files = ScriptFiles(w);
    files.saves = {QString::fromStdString(dir.File("room.unt")),
                   QString::fromStdString(dir.File("other"))}; // becomes other.unt
    // The question is asked in its own event loop: answered from a timer.
    QString asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QDialog* ask = w.findChild<QDialog*>("fmConfirm");
        if (!ask || !ask->isVisible()) return;
        asked = qobject_cast<ConfirmDialog*>(ask)->Question();
        answer.stop();
        Click(ask, "bnCancel");
    });
    answer.start(20);
    w.Menus().Item("Upload")->trigger();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir.File("other.unt")); }, 10000));
    EXPECT_TRUE(asked.contains("room.unt")) << asked.toStdString();
    EXPECT_EQ(Read(dir.File("room.unt")), Bytes(10, 'x'));
    ExpectUnitShows(dir.File("other.unt"),
                    {"U01  \"USER01 \"", "U02  \"USER02 \"", "U03  (empty)"});
}

// Files that are not preset or unit files: the message of each, and neither the model nor the
// box changes.
TEST(FileDialogs, BadFilesAreRefusedAndChangeNothing) {
    TestDir dir("kv90files");
    SimConfig config;
    config.presets = 1;
    SimBox box(config);
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    ScriptedChooser& files = ScriptFiles(w);

    LUnitControl good;
    Bytes preset = EncodePresetFile(good.BuildPresetBody());
    Bytes badHeader = preset;
    badHeader[3] = 'X';
    Write(dir.File("short.prs"), Bytes(preset.begin(), preset.end() - 1));
    Write(dir.File("long.prs"), [&] {
        Bytes b = preset;
        b.push_back(0);
        return b;
    }());
    Write(dir.File("header.prs"), badHeader);
    Bytes unit = EncodeUnitFile(good);
    Bytes unitHeader = unit;
    unitHeader[0] = '#';
    Write(dir.File("short.unt"), Bytes(unit.begin(), unit.begin() + long(kUnitFileMinSize)));
    Write(dir.File("header.unt"), unitHeader);

    const UnitImage before = w.Session().Model().image;
    const size_t sent = rig.channels.log.sent.size();
    for (const char* name : {"short.prs", "long.prs", "header.prs", "missing.prs"}) {
        files.opens.push_back(QString::fromStdString(dir.File(name)));
        w.Menus().Item("Open")->trigger();
        EXPECT_EQ(MessageShown(w), "Open File Error !!") << name;
    }
    for (const char* name : {"short.unt", "header.unt"}) {
        files.opens.push_back(QString::fromStdString(dir.File(name)));
        w.Menus().Item("Download")->trigger();
        EXPECT_EQ(MessageShown(w), "Download File Error !!") << name;
        EXPECT_FALSE(rig.Find<QDialog>("fmConfirm")->isVisible()) << name;
    }
    PumpFor(50);
    EXPECT_EQ(std::memcmp(&before, &w.Session().Model().image, sizeof before), 0);
    EXPECT_TRUE(Changes(rig.channels.log, sent).empty());
    EXPECT_TRUE(box.Eeprom().IsStored(1));
}
