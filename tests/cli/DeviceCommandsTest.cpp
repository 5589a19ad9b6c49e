// kv90mix device commands against simulated boxes: arguments, outcomes and exit codes.
#include "DeviceCommands.h"

#include "FileCommands.h"
#include "model/PresetFiles.h"
#include "sim/SimBox.h"
#include "support/CliOutcome.h"
#include "support/FakeChannels.h"
#include "support/QtApp.h"
#include "support/TestDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>

using namespace kv90;
using namespace kv90::cli;
using namespace kv90::test;
namespace fs = std::filesystem;

namespace {

class DeviceTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    using Outcome = CliOutcome;
    Outcome Run(std::vector<std::string> args, SimBox* box) {
        FakeChannels channels;
        channels.netBox = box;
        auto request = ParseDeviceRequest(args);
        EXPECT_TRUE(request) << request.error();
        if (!request) return {kExitUsage, "", request.error()};
        std::ostringstream out, err;
        const int code =
            RunDeviceCommand(request.value(), channels, out, err, false, LinkTimings::Scaled(0.02));
        opened = channels.log.opened;
        return {code, out.str(), err.str()};
    }
    std::string Path(const std::string& name) const { return dir.File(name); }

    TestDir dir{"kv90dev"};
    std::vector<std::string> opened;
};

} // namespace

TEST(DeviceArgs, ParsedOrRefusedWithAReason) {
    auto r =
        ParseDeviceRequest({"--tcp", "127.0.0.1:9000", "--password", "ab", "store", "3", "Live"});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value().ip, 0x7F000001u);
    EXPECT_EQ(r.value().port, 9000);
    EXPECT_EQ(r.value().password, "ab");
    EXPECT_EQ(r.value().args, (std::vector<std::string>{"3", "Live"}));
    EXPECT_EQ(ParseDeviceRequest({"--serial", "/dev/pts/3", "info"}).value().serialPort,
              "/dev/pts/3");
    EXPECT_EQ(ParseDeviceRequest({"--tcp", "localhost", "info"}).value().port, 9761);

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
        {"--usb", "lock", "12345"},
        {"--usb", "--password", "", "info"},
        {"--usb", "read"},
    };
    for (const auto& args : bad) {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_FALSE(ParseDeviceRequest(args)) << joined;
    }
}

TEST_F(DeviceTest, InfoReadAndWrite) {
    SimConfig config;
    config.presets = 2;
    SimBox box(config);
    box.MutableImage().inputs[2].gain = 55;
    const auto info = Run({"--tcp", "127.0.0.1", "info"}, &box);
    ASSERT_EQ(info.code, kExitOk) << info.err;
    EXPECT_NE(info.out.find("identification: KV-90MIX V010 20150725"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("firmware date:  2015-07-25"), std::string::npos);
    EXPECT_NE(info.out.find("stored presets: U01"), std::string::npos) << info.out;

    const auto read = Run({"--tcp", "127.0.0.1", "read", Path("box.prs")}, &box);
    ASSERT_EQ(read.code, kExitOk) << read.err;
    auto body = ReadPresetFile(Path("box.prs"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body.value()[472 + 216 - 1], 55); // InC gain

    LUnitControl edited;
    edited.image.inputs[2].gain = 12;
    ASSERT_TRUE(SavePresetFile(edited, Path("new.prs")));
    const auto write = Run({"--tcp", "127.0.0.1", "write", Path("new.prs")}, &box);
    ASSERT_EQ(write.code, kExitOk) << write.err;
    EXPECT_EQ(box.Image().inputs[2].gain, 12);
}

TEST_F(DeviceTest, BackupAndRestoreAUnit) {
    SimConfig config;
    config.presets = 3;
    SimBox box(config);
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "backup", Path("room.unt")}, &box).code, kExitOk);
    auto unit = ReadUnitFile(Path("room.unt"));
    ASSERT_TRUE(unit);
    EXPECT_TRUE(UnitRecordInUse(unit.value().records[2]));
    EXPECT_FALSE(UnitRecordInUse(unit.value().records[3]));

    SimBox fresh;
    const auto restore = Run({"--tcp", "127.0.0.1", "restore", Path("room.unt")}, &fresh);
    ASSERT_EQ(restore.code, kExitOk) << restore.err;
    EXPECT_TRUE(fresh.Eeprom().IsStored(3));
    EXPECT_FALSE(fresh.Eeprom().IsStored(4));
}

TEST_F(DeviceTest, PresetOperations) {
    SimBox box;
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "store", "4", "Live"}, &box).code, kExitOk);
    EXPECT_TRUE(box.Eeprom().IsStored(4));
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "recall", "4"}, &box).code, kExitOk);
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "memory-mode", "u01"}, &box).code, kExitOk);
    EXPECT_EQ(box.Eeprom().MemoryMode(), 2);
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "set-module-ip", "127.0.0.9"}, &box).code, kExitOk);
    EXPECT_EQ(box.ModuleIp(), (std::array<uint8_t, 4>{127, 0, 0, 9}));
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "factory-reset"}, &box).code, kExitOk);
    EXPECT_FALSE(box.Eeprom().IsStored(4));
}

TEST_F(DeviceTest, LockAndPasswords) {
    SimBox box;
    ASSERT_EQ(Run({"--tcp", "127.0.0.1", "lock", "ab"}, &box).code, kExitOk);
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

TEST_F(DeviceTest, BoxFailuresExitOneWithTheReason) {
    SimConfig wrongModel;
    wrongModel.id = "KV-80MIX V010 20150725";
    SimBox other(wrongModel);
    const auto refused = Run({"--tcp", "127.0.0.1", "info"}, &other);
    EXPECT_EQ(refused.code, kExitDifferent);
    EXPECT_EQ(refused.err, "kv90mix: Unit's Type Error !!\n");

    const auto nobody = Run({"--tcp", "127.0.0.1", "read", Path("never.prs")}, nullptr);
    EXPECT_EQ(nobody.code, kExitDifferent);
    EXPECT_NE(nobody.err.find("no box answered"), std::string::npos) << nobody.err;
    EXPECT_FALSE(fs::exists(Path("never.prs")));

    SimBox empty;
    const auto noPresets = Run({"--tcp", "127.0.0.1", "backup", Path("x.unt")}, &empty);
    EXPECT_EQ(noPresets.code, kExitDifferent);
    EXPECT_FALSE(fs::exists(Path("x.unt")));
}

TEST_F(DeviceTest, BadFilesExitTwoBeforeTheBoxIsTouched) {
    SimBox box;
    const auto r = Run({"--tcp", "127.0.0.1", "write", Path("missing.prs")}, &box);
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_TRUE(opened.empty());
    const auto u = Run({"--tcp", "127.0.0.1", "restore", Path("missing.unt")}, &box);
    EXPECT_EQ(u.code, kExitUsage);
    EXPECT_TRUE(opened.empty());
}

namespace {
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

// Waiting on a box that never answers blocks in the event loop instead of polling it.
TEST_F(DeviceTest, WaitingForASilentBoxSleeps) {
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = ProcessCpuSeconds();
    FakeChannels channels; // no box behind the TCP link
    auto request = ParseDeviceRequest({"--tcp", "127.0.0.1", "info"});
    ASSERT_TRUE(request);
    std::ostringstream out, err;
    EXPECT_EQ(
        RunDeviceCommand(request.value(), channels, out, err, false, LinkTimings::Scaled(0.1)),
        kExitDifferent);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = ProcessCpuSeconds() - cpu0;
    EXPECT_GT(wall, 0.3);
    EXPECT_LT(cpu, 0.2 * wall) << "cpu " << cpu << " s in " << wall << " s";
}
