// kv90mix device commands against simulated boxes: arguments, outcomes and exit codes.
#include "DeviceCommands.h"

#include "DeviceChecks.h"
#include "FileCommands.h"
#include "model/PresetFiles.h"
#include "sim/SimBox.h"
#include "support/CliOutcome.h"
#include "support/FakeChannels.h"
#include "support/QtApp.h"
#include "support/TestDir.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace kv90;
using namespace kv90::cli;
using namespace kv90::test;
namespace fs = std::filesystem;

namespace {

// Runs a command as the tool would, from argument parsing to exit code, with a simulated box or
// nothing at the far end of the TCP link. What was opened is kept after each run, so that a test
// can show that a refusal came before any link was tried.
class DeviceTest : public ::testing::Test {
  protected:
    // The device commands wait in Qt's event loop, which needs an application object before the
    // first test runs.
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    using Outcome = CliOutcome;
    // A null box leaves the link with nobody to answer. The box belongs to the caller and keeps
    // its state between runs, so a test can store a preset in one run and recall it in the next.
    // The adjust function changes the parsed request before it is carried out, for what the
    // arguments cannot express, such as a password prompt.
    Outcome Run(std::vector<std::string> args, SimBox* box,
                const std::function<void(DeviceRequest&)>& adjust = nullptr) {
        FakeChannels channels;
        channels.netBox = box;
        auto request = ParseDeviceRequest(args);
        EXPECT_TRUE(request) << request.error();
        // The arguments are expected to parse, so a refusal here also fails the test, and opened
        // keeps what the run before left in it. Tests of the parser's own refusals therefore call
        // ParseDeviceRequest directly, and a refusal seen through Run comes from RunDeviceCommand.
        if (!request) return {kExitUsage, "", request.error()};
        if (adjust) adjust(request.value());
        std::ostringstream out, err;
        // The scaled timings shrink the link's waits, so that a run against an absent box ends
        // quickly.
        const int code =
            RunDeviceCommand(request.value(), channels, out, err, false, LinkTimings::Scaled(0.02));
        // Copied out because the channels, and their log with them, end with this call.
        opened = channels.log.opened;
        return {code, out.str(), err.str()};
    }
    std::string Path(const std::string& name) const { return dir.File(name); }

    TestDir dir{"kv90dev"};
    std::vector<std::string> opened;
};

} // namespace

// Covers the parser alone: no channels and no box exist here, so each refusal in the list must
// come from the arguments themselves.
TEST(DeviceArgs, ParsedOrRefusedWithAReason) {
    auto r =
        ParseDeviceRequest({"--tcp", "127.0.0.1:9000", "--password", "ab", "store", "3", "Live"});
    ASSERT_TRUE(r) << r.error();
    // The address is held as one number with its first part in the highest byte: 127 is 0x7F and
    // the final 1 is the lowest byte.
    EXPECT_EQ(r.value().ip, 0x7F000001u);
    EXPECT_EQ(r.value().port, 9000);
    EXPECT_EQ(r.value().password, "ab");
    EXPECT_EQ(r.value().args, (std::vector<std::string>{"3", "Live"}));
    EXPECT_EQ(ParseDeviceRequest({"--serial", "/dev/pts/3", "info"}).value().serialPort,
              "/dev/pts/3");
    // Without a port the parser fills in 9761, and localhost is taken although another host name,
    // box.local, is refused below.
    EXPECT_EQ(ParseDeviceRequest({"--tcp", "localhost", "info"}).value().port, 9761);

    // Several rows sit just past a limit or in a special range: port 0, preset 17, a name of eight
    // characters, a password of five, and module addresses that are broadcast, multicast or start
    // with 0. The others lack something or give two links at once.
    const std::vector<std::vector<std::string>> bad = {
        {"--tcp", "box.local", "info"},
        {"--tcp", "1.2.3.4:0", "info"},
        {"--tcp", "1.2.3.4", "--usb", "info"},
        {"info"},
        {"--usb"},
        {"--usb", "fly"},
        {"--usb", "store", "17", "x"},
        {"--usb", "store", "1", "eightchr"},
        {"--usb", "recall", "-1"},
        {"--usb", "memory-mode", "on"},
        {"--usb", "set-module-ip", "1.2.3"},
        {"--usb", "set-module-ip", "255.255.255.255"},
        {"--usb", "set-module-ip", "224.0.0.1"},
        {"--usb", "set-module-ip", "0.1.2.3"},
        {"--tcp", "::1", "info"},
        {"--tcp", "[::1]:9761", "info"},
        {"--usb", "lock", "12345"},
        {"--usb", "--password", "", "info"},
        {"--usb", "read"},
    };
    // The arguments are joined only to say which row was accepted when the check fails.
    for (const auto& args : bad) {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_FALSE(ParseDeviceRequest(args)) << joined;
    }
}

// Small mistakes, each refused before the box is touched and said plainly on one line.
TEST_F(DeviceTest, SmallMistakesAreRefusedAtOnceOnOneSafeLine) {
    // One box serves all the rows, since none of them may reach it.
    SimBox box;
    // Two terminal sequences, one that sets the window title and one that turns text red. If
    // printed raw, they would act on the user's terminal, so the message must show them as text.
    const std::string escape = "\x1b]0;owned\x07\x1b[31m";
    // 1 << 20 is 1048576 characters, while the message must stay under 1000 bytes, so it cannot
    // quote the name in full.
    const std::string huge(1 << 20, 'x');
    const struct {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string mentions;
    } cases[] = {
        {"empty backup name", {"--tcp", "127.0.0.1", "backup", ""}, kExitUsage, "empty"},
        {"empty read name", {"--tcp", "127.0.0.1", "read", ""}, kExitUsage, "empty"},
        {"folder as file", {"--tcp", "127.0.0.1", "read", Path("") + "/"}, kExitUsage, "folder"},
        {"escapes in a file name",
         {"--tcp", "127.0.0.1", "write", Path(escape + ".prs")},
         kExitUsage,
         "\\x1b]0;owned\\x07\\x1b[31m"},
        {"megabyte file name", {"--tcp", "127.0.0.1", "write", huge}, kExitUsage, "more bytes"},
    };
    for (const auto& c : cases) {
        const auto r = Run(c.args, &box);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
        // An empty list shows that the file name was checked before the link was opened; the exit
        // code alone would not tell the order.
        EXPECT_TRUE(opened.empty()) << c.what;
        // On failure only the first 400 characters are printed, or the megabyte name could fill
        // the test log.
        EXPECT_NE(r.err.find(c.mentions), std::string::npos)
            << c.what << ": " << r.err.substr(0, 400);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.what;
        EXPECT_LT(r.err.size(), 1000u) << c.what;
    }
    // The reason an address is refused is the right one.
    const auto v6 = ParseDeviceRequest({"--tcp", "::1", "info"});
    ASSERT_FALSE(v6);
    // The list of bad arguments shows only that ::1 is refused. Its colons could also be read as a
    // host with a port, and a complaint about the port would mislead the user.
    EXPECT_NE(v6.error().find("IPv6"), std::string::npos) << v6.error();
}

// Takes one value through both directions: a gain set in the box must turn up in the file, and a
// gain set in a file must turn up in the box.
TEST_F(DeviceTest, InfoReadAndWrite) {
    SimConfig config;
    config.presets = 2;
    SimBox box(config);
    // A value set by hand, so that finding it in the file shows that the box was really read and
    // not just a default preset saved.
    box.MutableImage().inputs[2].gain = 55;
    const auto info = Run({"--tcp", "127.0.0.1", "info"}, &box);
    ASSERT_EQ(info.code, kExitOk) << info.err;
    EXPECT_NE(info.out.find("identification: KV-90MIX V010 20150725"), std::string::npos)
        << info.out;
    // The date comes from the last part of the identification, 20150725, split into year, month
    // and day.
    EXPECT_NE(info.out.find("firmware date:  2015-07-25"), std::string::npos);
    EXPECT_NE(info.out.find("stored presets: U01"), std::string::npos) << info.out;

    const auto read = Run({"--tcp", "127.0.0.1", "read", Path("box.prs")}, &box);
    ASSERT_EQ(read.code, kExitOk) << read.err;
    auto body = ReadPresetFile(Path("box.prs"));
    ASSERT_TRUE(body);
    // The byte is addressed directly, at index 687 counted from zero, and not through the model,
    // so a shift in the file's layout shows here.
    EXPECT_EQ(body.value()[472 + 216 - 1], 55); // InC gain

    // This starts from a default image, not from the file just read, and its gain of 12 differs
    // from the 55 in the box, so the last check cannot pass unless the write took effect.
    LUnitControl edited;
    edited.image.inputs[2].gain = 12;
    ASSERT_TRUE(SavePresetFile(edited, Path("new.prs")));
    const auto write = Run({"--tcp", "127.0.0.1", "write", Path("new.prs")}, &box);
    ASSERT_EQ(write.code, kExitOk) << write.err;
    EXPECT_EQ(box.Image().inputs[2].gain, 12);
}

// The unit file goes into a second box, so presets found there can only have come from the file.
TEST_F(DeviceTest, BackupAndRestoreAUnit) {
    SimConfig config;
    config.presets = 3;
    SimBox box(config);
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "backup", Path("room.unt")}, &box).code, kExitOk);
    auto unit = ReadUnitFile(Path("room.unt"));
    ASSERT_TRUE(unit);
    // File records count from 0 and the box's presets from 1: with three presets, records[2] is
    // the last in use and records[3] the first free one, which are IsStored(3) and IsStored(4) in
    // the box.
    EXPECT_TRUE(UnitRecordInUse(unit.value().records[2]));
    EXPECT_FALSE(UnitRecordInUse(unit.value().records[3]));

    SimBox fresh;
    const auto restore = Run({"--tcp", "127.0.0.1", "restore", Path("room.unt")}, &fresh);
    ASSERT_EQ(restore.code, kExitOk) << restore.err;
    EXPECT_TRUE(fresh.Eeprom().IsStored(3));
    // Free records must stay free: a restore that wrote them too would leave the new box with
    // presets that nobody stored.
    EXPECT_FALSE(fresh.Eeprom().IsStored(4));
}

// The steps share one box and build on each other: recall needs the preset stored before it, and
// the reset at the end must remove that same preset.
TEST_F(DeviceTest, PresetOperations) {
    SimBox box;
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "store", "4", "Live"}, &box).code, kExitOk);
    EXPECT_TRUE(box.Eeprom().IsStored(4));
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "recall", "4"}, &box).code, kExitOk);
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "memory-mode", "u01"}, &box).code, kExitOk);
    // The mode is accepted in lower case, and the box holds U01 as 2, not 1.
    EXPECT_EQ(box.Eeprom().MemoryMode(), 2);
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "set-module-ip", "127.0.0.9"}, &box).code, kExitOk);
    // The four bytes are kept in the order in which the address is written.
    EXPECT_EQ(box.ModuleIp(), (std::array<uint8_t, 4>{127, 0, 0, 9}));
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "factory-reset"}, &box).code, kExitOk);
    EXPECT_FALSE(box.Eeprom().IsStored(4));
}

// One box is locked once and then approached with no password, a wrong one and the right one; only
// the last may get an answer.
TEST_F(DeviceTest, LockAndPasswords) {
    SimBox box;
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "lock", "ab"}, &box).code, kExitOk);
    // Ends the session between runs. The next command then has to get past the lock by itself and
    // cannot profit from the session that set it.
    box.LinkClosed();
    const auto noPassword = Run({"--tcp", "127.0.0.1", "info"}, &box);
    EXPECT_EQ(noPassword.code, kExitDifferent);
    EXPECT_NE(noPassword.err.find("locked"), std::string::npos) << noPassword.err;
    box.LinkClosed();
    const auto wrong = Run({"--tcp", "127.0.0.1", "--password", "zz", "info"}, &box);
    EXPECT_EQ(wrong.code, kExitDifferent);
    EXPECT_NE(wrong.err.find("wrong password"), std::string::npos) << wrong.err;
    box.LinkClosed();
    const auto right = Run({"--tcp", "127.0.0.1", "--password", "ab", "info"}, &box);
    EXPECT_EQ(right.code, kExitOk) << right.err;
    EXPECT_NE(right.out.find("locked (opened"), std::string::npos);
}

// These failures show only once the link is tried, so they exit with kExitDifferent and not with
// kExitUsage, which stands for mistakes in the arguments or files.
TEST_F(DeviceTest, BoxFailuresExitOneWithTheReason) {
    SimConfig wrongModel;
    wrongModel.id = "KV-80MIX V010 20150725";
    SimBox other(wrongModel);
    const auto refused = Run({"--tcp", "127.0.0.1", "info"}, &other);
    EXPECT_EQ(refused.code, kExitDifferent);
    // The whole of the error output is compared, so nothing may be added before or after this
    // message.
    EXPECT_EQ(refused.err, "kv90mix: Unit's Type Error !!\n");

    const auto nobody = Run({"--tcp", "127.0.0.1", "read", Path("never.prs")}, nullptr);
    EXPECT_EQ(nobody.code, kExitDifferent);
    EXPECT_NE(nobody.err.find("no box answered"), std::string::npos) << nobody.err;
    // A read that fails must leave no file behind, not even an empty one, as it could be taken for
    // a saved preset.
    EXPECT_FALSE(fs::exists(Path("never.prs")));

    // This box does answer, unlike the one before, yet the backup still fails and must leave no
    // file either.
    SimBox empty;
    const auto noPresets = Run({"--tcp", "127.0.0.1", "backup", Path("x.unt")}, &empty);
    EXPECT_EQ(noPresets.code, kExitDifferent);
    EXPECT_FALSE(fs::exists(Path("x.unt")));
}

// A file is read and checked in full before linking, so a bad one can never leave the box half
// written.
TEST_F(DeviceTest, BadFilesExitTwoBeforeTheBoxIsTouched) {
    SimBox box;
    const auto r = Run({"--tcp", "127.0.0.1", "write", Path("missing.prs")}, &box);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_TRUE(opened.empty());
    const auto u = Run({"--tcp", "127.0.0.1", "restore", Path("missing.unt")}, &box);
    EXPECT_EQ(u.code, kExitUsage);
    EXPECT_TRUE(opened.empty());
    // A system block of 0xFF would have the box report U255 and sixteen empty presets.
    LUnitControl m;
    // Only the system block is spoiled and the file is then encoded as usual, so the refusal has
    // to come from checking the block's content and not from a damaged file.
    m.systemBlock.fill(0xFF);
    Bytes unit = EncodeUnitFile(m);
    std::ofstream(Path("ff.unt"), std::ios::binary)
        .write(reinterpret_cast<const char*>(unit.data()), std::streamsize(unit.size()));
    const auto ff = Run({"--tcp", "127.0.0.1", "restore", Path("ff.unt")}, &box);
    EXPECT_EQ(ff.code, kExitUsage);
    EXPECT_NE(ff.err.find("system block byte"), std::string::npos) << ff.err;
    EXPECT_TRUE(opened.empty());
}

namespace {
// Counts user and system time of all threads in the process, so a busy loop shows whether it spins
// in the program's own code or in system calls.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Whole seconds and microseconds come in separate fields: 1 s and 250000 us give 1.25.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

// Waiting on a box that never answers blocks in the event loop instead of polling it.
TEST_F(DeviceTest, WaitingForASilentBoxSleeps) {
    // The steady clock never jumps when the system time is set, which would spoil the ratio
    // checked below.
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = ProcessCpuSeconds();
    FakeChannels channels; // no box behind the TCP link
    auto request = ParseDeviceRequest({"--tcp", "127.0.0.1", "info"});
    ASSERT_TRUE(request);
    std::ostringstream out, err;
    // Called directly and not through Run, whose factor of 0.02 gives shorter waits. At 0.1 the
    // wait is long enough to compare with the processor time.
    EXPECT_EQ(
        RunDeviceCommand(request.value(), channels, out, err, false, LinkTimings::Scaled(0.1)),
        kExitDifferent);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = ProcessCpuSeconds() - cpu0;
    // Shows that the command really waited; a quick failure would say nothing about how it waits.
    EXPECT_GT(wall, 0.3);
    // The limit is a share of the time waited, so it holds on slow machines too: a wait of 0.5 s
    // may use less than 0.1 s of processor time.
    EXPECT_LT(cpu, 0.2 * wall) << "cpu " << cpu << " s in " << wall << " s";
}

// A preset write is read back: what the apply leaves unsent but the box has a command for is
// sent by the tool; what the box cannot hold at all is named, and the write fails.
TEST_F(DeviceTest, WriteNamesTheValuesTheBoxDoesNotHold) {
    LUnitControl m;
    // Saved before the fields are changed, so the first write shows that a preset the box can hold
    // in full passes the same read-back without complaint.
    ASSERT_TRUE(SavePresetFile(m, Path("clean.prs")));
    m.image.inputs[0].limit = 80;       // no command: the limit channel 0 is micLimit
    m.image.inputs[2].keyShift = 7;     // has a command the apply does not send
    m.image.voiceOutputs[0].agc = 10;   // AGC exists on Out3 only
    m.image.voiceOutputs[1].delayB = 5; // Out2 has no second delay
    m.image.system.muteFlags = 0x06;    // mute codes 0 and 2, not sent by the apply
    ASSERT_TRUE(SavePresetFile(m, Path("odd.prs")));

    SimBox box;
    const auto clean = Run({"--tcp", "127.0.0.1", "write", Path("clean.prs")}, &box);
    EXPECT_EQ(clean.code, kExitOk) << clean.err;

    // The same box is used again, so before this write it holds the values of the clean preset.
    const auto odd = Run({"--tcp", "127.0.0.1", "write", Path("odd.prs")}, &box);
    EXPECT_EQ(odd.code, kExitDifferent);
    EXPECT_EQ(odd.out, "");
    const struct {
        const char* field;
        bool named;
    } fields[] = {
        {"inputs[0].limit: file 80, box 100", true},
        {"voiceOutputs[0].agc: file 10", true},
        {"voiceOutputs[1].delayB: file 5", true},
        {"keyShift", false},
        {"muteFlags", false},
    };
    // Each row compares found with expected, so a value that should go unmentioned fails the test
    // when it is named, just as a missing one does.
    for (const auto& f : fields)
        EXPECT_EQ(odd.err.find(f.field) != std::string::npos, f.named) << f.field << "\n"
                                                                       << odd.err;
    // Three of the five changed values are counted, the rows marked true above; keyShift and
    // muteFlags were taken and must not be in the number.
    EXPECT_NE(odd.err.find("did not take 3 value(s)"), std::string::npos) << odd.err;
    // The two values left out of the message must really be in the box, or the silence about them
    // would hide a loss.
    EXPECT_EQ(box.Image().inputs[2].keyShift, 7);
    EXPECT_EQ(box.Image().system.muteFlags, 0x06);
}

// What the box cannot keep is refused before anything is sent, saying which character; what
// the box holds is printed with its unprintable bytes escaped.
TEST_F(DeviceTest, NamesAreCheckedByCharacterAndPrintedSafely) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } refused[] = {
        {{"--usb", "store", "4", "A\nB"}, "control character U+000A"},
        {{"--usb", "store", "6", "\x01\x1b[31m"}, "control character U+0001"},
        {{"--usb", "store", "6", "Ünïcødé"}, "'Ü' (U+00DC)"}, // 7 characters, 11 bytes
        {{"--usb", "store", "6", "Eightchr"}, "has 8 characters"},
        {{"--usb", "store", "6", "\xFF"}, "not valid UTF-8"},
        {{"--usb", "lock", "\xC3\xA9"}, "password holds a character the box cannot store"},
        {{"--usb", "--password", "a\tb", "info"}, "password holds a control character"},
    };
    for (const auto& c : refused) {
        const auto r = ParseDeviceRequest(c.args);
        // Must stop the test here, since the next line reads the error, which a successful result
        // does not have.
        ASSERT_FALSE(r) << c.says;
        EXPECT_NE(r.error().find(c.says), std::string::npos) << r.error();
    }
    // Seven characters with the space, the longest name accepted: "Eightchr", one longer, is
    // refused above.
    EXPECT_TRUE(ParseDeviceRequest({"--usb", "store", "6", "Seven 7"}));

    SimConfig config;
    config.presets = 1;
    SimBox box(config);
    UnitImage named = box.Eeprom().PresetImage(1);
    // The name is put straight into the simulated box, as the command line would refuse it. The 7
    // bytes are the escape character, "[31m", "X" and the newline; the closing zero is not copied.
    std::memcpy(named.presetName, "\x1b[31mX\n", 7);
    box.MutableEeprom().StorePreset(1, named);
    const auto info = Run({"--tcp", "127.0.0.1", "info"}, &box);
    ASSERT_EQ(info.code, kExitOk) << info.err;
    EXPECT_EQ(info.out.find('\x1b'), std::string::npos);
    // Both control bytes come out as text with capital hex digits, \x1B and \x0A, whereas the file
    // name in an error message is expected with small ones.
    EXPECT_NE(info.out.find("U01 \"\\x1B[31mX\\x0A\""), std::string::npos) << info.out;
}

// Wrong addresses, ports that are none and output files that cannot be written are refused
// at once with exit 2, before any link is tried.
TEST_F(DeviceTest, RefusedBeforeLinking) {
    fs::create_directory(Path("folder"));
    std::ofstream(Path("plain")) << "x";
    std::ofstream(Path("locked.prs")) << "x";
    // The file has to be written first, because once it is read-only it could not be opened for
    // writing here.
    fs::permissions(Path("locked.prs"), fs::perms::owner_read | fs::perms::group_read);
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--tcp", "8.8.8.8", "info"}, "8.8.8.8: this address may not be reached here"},
        {{"--serial", Path("missing"), "info"}, "the port does not exist"},
        {{"--serial", Path("folder"), "info"}, "is a folder, not a serial port"},
        {{"--serial", Path("plain"), "info"}, "is not a serial port"},
        {{"--serial", "/dev/null", "info"}, "is not a serial port"},
        {{"--tcp", "127.0.0.1", "read", Path("no/such/folder/x.prs")}, "does not exist"},
        {{"--tcp", "127.0.0.1", "backup", Path("folder")}, "is not a regular file"},
        {{"--tcp", "127.0.0.1", "read", Path("locked.prs")}, "is read-only; it is not replaced"},
    };
    // A working box stands behind the TCP link, so those rows cannot fail merely because nobody
    // answers.
    SimBox box;
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const auto r = Run(c.args, &box);
        EXPECT_EQ(r.code, kExitUsage) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(opened.empty()) << c.says;
        // The short limit catches a refusal that comes only after a link has been waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.says;
    }
    // Told to, the tool replaces a read-only file, which stays read-only.
    const auto forced = Run({"--tcp", "127.0.0.1", "--force", "read", Path("locked.prs")}, &box);
    EXPECT_EQ(forced.code, kExitOk) << forced.err;
    // The file held a single byte before, so the full preset size shows that it was replaced.
    EXPECT_EQ(fs::file_size(Path("locked.prs")), kPresetFileSize);
    // The new file must take over the old one's mode. The mask keeps only the read, write and
    // execute bits for the comparison.
    EXPECT_EQ(fs::status(Path("locked.prs")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read);
}

// The password reaches the box but never the tool's output; given on the command line it
// earns one note that others can see it, from the environment or a prompt none.
TEST_F(DeviceTest, PasswordsNeverShow) {
    SimConfig config;
    config.lockPassword = "Zq7x";
    const std::string secret = "Zq7x";
    // The exit code has a default, so only the row with the wrong password has to give one.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(DeviceRequest&)> adjust;
        bool noted;
        int code = kExitOk;
    };
    const Case cases[] = {
        {"command line", {"--tcp", "127.0.0.1", "--password", secret, "info"}, nullptr, true},
        {"environment",
         {"--tcp", "127.0.0.1", "info"},
         [](DeviceRequest& r) {
             ::setenv("KV90MIX_PASSWORD", "Zq7x", 1);
             // The variable is set only around this call, so the later rows cannot pick up the
             // password from it. ASSERT_TRUE can be used because the lambda returns nothing; a
             // failure leaves the lambda, not the test.
             ASSERT_TRUE(TakePasswordFromEnvironment(r));
             ::unsetenv("KV90MIX_PASSWORD");
         },
         false},
        {"prompt",
         {"--tcp", "127.0.0.1", "info"},
         [](DeviceRequest& r) {
             // Stands in for the terminal prompt, so this row needs no terminal; the real prompt
             // has its own test below.
             r.askPassword = [] { return std::optional<std::string>("Zq7x"); };
         },
         false},
        {"wrong one",
         {"--tcp", "127.0.0.1", "--password", "Zq7y", "info"},
         nullptr,
         true,
         kExitDifferent},
    };
    for (const Case& c : cases) {
        // A new locked box for each row, since one opened by the row before might let the next in
        // without its password.
        SimBox box(config);
        const auto r = Run(c.args, &box, c.adjust);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
        EXPECT_EQ((r.out + r.err).find(secret), std::string::npos) << c.what;
        // Works in both directions: the note must appear for a password among the arguments and
        // must be absent for the other two ways.
        EXPECT_EQ(r.err.find("can be seen by other users") != std::string::npos, c.noted) << c.what;
    }
    ::setenv("KV90MIX_PASSWORD", "\x01", 1);
    // A password from the environment passes the same character check as one given as an option,
    // and the message names the variable so that the user knows where to look.
    DeviceRequest bad;
    const auto env = TakePasswordFromEnvironment(bad);
    ::unsetenv("KV90MIX_PASSWORD");
    ASSERT_FALSE(env);
    EXPECT_NE(env.error().find("KV90MIX_PASSWORD: the password holds a control character"),
              std::string::npos);
}

// The password prompt turns the terminal's echo off, and back on however it ends: a line
// typed, Ctrl-C, Ctrl-Z then the end of the program, a signal from elsewhere.
namespace {

// Also false when the settings cannot be read, so a lost terminal cannot pass the final check that
// echo is back.
bool EchoOn(int fd) {
    termios t{};
    return ::tcgetattr(fd, &t) == 0 && (t.c_lflag & ECHO) != 0;
}

// Gathers what the terminal sends until the text is in it, as a prompt may arrive in several
// pieces.
bool ReadUntil(int master, const std::string& text, int ms) {
    std::string seen;
    // A round counts as 10 ms even if poll returns sooner, so ms limits the number of rounds: 5000
    // allows 500.
    for (int waited = 0; waited < ms; waited += 10) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0) {
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            // Only a positive count is added; a failed read returns -1, which would turn into a
            // huge length as size_t.
            if (n > 0) seen.append(buf, size_t(n));
            if (seen.find(text) != std::string::npos) return true;
        }
    }
    return false;
}

} // namespace

// Each row runs the real prompt in a child process on a terminal of its own. The control bytes are
// typed, not sent as signals: the terminal turns \x03 into an interrupt and \x1a into a stop, as
// it does for a user.
TEST(PasswordPrompt, TerminalEchoComesBackOnEveryWayOut) {
    const struct {
        const char* what;
        std::vector<std::string> typed; // each written after the previous took effect
        int signal;                     // sent from outside at the end, 0 for none
        int endSignal;                  // how the prompt's process ended, 0 for exit
    } cases[] = {
        {"a line typed", {"1234\n"}, 0, 0},
        {"Ctrl-C", {"12\x03"}, 0, SIGINT},
        {"Ctrl-Z, then ended", {"\x1a"}, SIGTERM, SIGTERM},
        {"terminated", {}, SIGTERM, SIGTERM},
        {"hung up", {}, SIGHUP, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int master = -1;
        // Makes the new terminal the child's controlling terminal, without which typed control
        // characters would send it no signal. The parent keeps the master side, where it reads the
        // prompt and writes the keys.
        const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        // The child leaves through _exit, so it neither goes on with the loop as a second test run
        // nor runs the parent's exit handlers. It returns 0 only if the prompt gave back exactly
        // the line typed, 3 otherwise.
        if (child == 0) {
            const auto password = PromptPassword();
            ::_exit(password == std::optional<std::string>("1234") ? 0 : 3);
        }
        // Keep a descriptor of the terminal itself: its settings outlive the child.
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        // Nothing may be typed or signalled before the prompt is up: a signal that came earlier
        // would end the child before it had touched the echo.
        ASSERT_TRUE(ReadUntil(master, "Password: ", 5000));
        // Checked as soon as the prompt is seen, so PromptPassword has to switch echo off before
        // it prints.
        EXPECT_FALSE(EchoOn(slave)) << "echo is off while the password is typed";
        // The pause after each write gives the keys time to work; without it the outside signal
        // could arrive before Ctrl-Z has stopped the prompt.
        for (const std::string& keys : c.typed) {
            ASSERT_EQ(::write(master, keys.data(), keys.size()), ssize_t(keys.size()));
            ::usleep(100'000);
        }
        if (c.signal) {
            ::kill(child, c.signal);
            ::kill(child, SIGCONT); // a stopped prompt takes the signal when it runs again
        }
        int status = 0;
        // With no flags this returns only when the child has ended, not when it is merely stopped,
        // so after Ctrl-Z it still waits for the final signal.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Having restored the terminal, the prompt must still die of the signal and not exit with
        // a code, so that a shell sees how it ended.
        if (c.endSignal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endSignal) << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        // Read after the child is gone, so nothing can still change the setting: this is what the
        // user's shell would find.
        EXPECT_TRUE(EchoOn(slave));
        ::close(slave);
        ::close(master);
    }
}
