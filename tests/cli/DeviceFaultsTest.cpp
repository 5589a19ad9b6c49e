// The tool's device commands over the real transports to a simulator that fails: the box
// goes away at chosen points of a transfer, or damages its replies. Success is reported only
// when the box has confirmed everything, and what a failed command would have written is
// absent.
#include "FileCommands.h"
#include "SimDevice.h"
#include "model/PresetFiles.h"
#include "support/QtApp.h"
#include "support/TestDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::cli;
using namespace kv90::test;
namespace fs = std::filesystem;

namespace {

SimConfig Presets(int n) {
    SimConfig c;
    c.presets = n;
    return c;
}

SimFaultOptions VanishAt(int code, int occurrence) {
    SimFaultOptions f;
    f.vanishCode = code;
    f.vanishAt = occurrence;
    return f;
}

Bytes Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class DeviceFaults : public ::testing::TestWithParam<Medium> {
  protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }
    std::string Path(const std::string& name) const { return dir.File(name); }
    // A unit file of a box holding `presets` presets, read without faults.
    std::string Backup(int presets) {
        SimService sim({}, Presets(presets));
        const std::string file = Path("ref" + std::to_string(presets) + ".unt");
        const CliOutcome r = RunOnSim(sim, GetParam(), {"backup", file});
        EXPECT_EQ(r.code, kExitOk) << r.err;
        return file;
    }
    TestDir dir{"kv90faults"};
};

struct StopPoint {
    const char* what;
    int code;       // the command the box goes away on
    int occurrence; // which one of them
    bool confirmed; // the box had confirmed the whole transfer before
};

} // namespace

// A download counts as done only once the box has acknowledged its last block; the box going
// away at any point before that is a failure that says how far it got.
TEST_P(DeviceFaults, RestoreSucceedsOnlyWhenTheLastBlockWasAcknowledged) {
    const std::string unit = Backup(2);
    const StopPoint points[] = {
        {"erase", Cmd::FactoryDefault, 1, false},
        {"preset table", Code::WriteEeprom, 1, false},
        {"first block", Code::Download, 1, false},
        {"second record", Code::Download, 33, false},
        {"last block", Code::Download, 64, false},
        {"restart after the last block", Code::McuReset, 1, true},
    };
    for (const StopPoint& p : points) {
        SCOPED_TRACE(p.what);
        SimService sim(VanishAt(p.code, p.occurrence));
        const CliOutcome r = RunOnSim(sim, GetParam(), {"restore", unit}, {"--retries", "0"});
        sim.Stop();
        ASSERT_TRUE(sim.Faults().Vanished());
        if (p.confirmed) {
            EXPECT_EQ(r.code, kExitOk) << r.err;
            EXPECT_TRUE(sim.Box().Eeprom().IsStored(2));
        } else {
            EXPECT_EQ(r.code, kExitDifferent) << r.out;
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("the link to the box was lost"), std::string::npos) << r.err;
            const bool says = r.err.find("partial download") != std::string::npos ||
                              r.err.find("presets may be gone") != std::string::npos;
            EXPECT_TRUE(says) << r.err;
        }
    }
}

// An upload cut off leaves no file; one whose every block has come is saved whole.
TEST_P(DeviceFaults, BackupIsWholeOrAbsent) {
    const Bytes reference = Slurp(Backup(2));
    const StopPoint points[] = {
        {"preset table", Code::ReadEeprom, 1, false},
        {"second preset", Cmd::SelectPreset, 2, false},
        {"middle block", Cmd::ReadPresetBlock, 10, false},
        {"last block", Cmd::ReadPresetBlock, 64, false},
        // The first poll ends the link's own read.
        {"poll after the last block", Cmd::Poll, 2, true},
    };
    for (const StopPoint& p : points) {
        SCOPED_TRACE(p.what);
        SimService sim(VanishAt(p.code, p.occurrence), Presets(2));
        const std::string file = Path(std::string("cut-") + p.what + ".unt");
        const CliOutcome r = RunOnSim(sim, GetParam(), {"backup", file}, {"--retries", "0"});
        if (p.confirmed) {
            EXPECT_EQ(r.code, kExitOk) << r.err;
            EXPECT_EQ(Slurp(file), reference);
        } else {
            EXPECT_EQ(r.code, kExitDifferent);
            EXPECT_NE(r.err.find("the link to the box was lost"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

// A preset write cut off anywhere, the check read-back included, is never reported written.
TEST_P(DeviceFaults, PresetWriteCutOffIsAFailure) {
    LUnitControl m;
    m.image.inputs[2].gain = 42;
    const std::string file = Path("live.prs");
    ASSERT_TRUE(SavePresetFile(m, file));
    const StopPoint points[] = {
        {"all mute on", Code::Mute, 1, false},
        {"band 40", Code::Peq, 40, false},
        // The link's own read asks for the 32 blocks first.
        {"read-back", Cmd::ReadParamBlock, 32 + 10, false},
    };
    for (const StopPoint& p : points) {
        SCOPED_TRACE(p.what);
        SimService sim(VanishAt(p.code, p.occurrence));
        const CliOutcome r = RunOnSim(sim, GetParam(), {"write", file}, {"--retries", "0"});
        EXPECT_EQ(r.code, kExitDifferent) << r.out;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("the link to the box was lost"), std::string::npos) << r.err;
    }
}

// Replies damaged on the way are never taken as data: a read under seeded corruption either
// gives exactly the fault-free file or is refused and leaves none.
TEST_P(DeviceFaults, ReadsUnderCorruptionAreExactOrRefused) {
    SimConfig config = Presets(1);
    Bytes reference;
    {
        SimService sim({}, config);
        const CliOutcome r = RunOnSim(sim, GetParam(), {"read", Path("clean.prs")});
        ASSERT_EQ(r.code, kExitOk) << r.err;
        reference = Slurp(Path("clean.prs"));
    }
    int exact = 0;
    uint64_t corrupted = 0;
    for (double rate : {0.05, 0.10})
        for (uint32_t seed = 1; seed <= (rate < 0.1 ? 5u : 2u); ++seed) {
            SCOPED_TRACE("corrupt " + std::to_string(rate) + " seed " + std::to_string(seed));
            SimFaultOptions faults;
            faults.corrupt = rate;
            faults.seed = seed;
            SimService sim(faults, config);
            const std::string file = Path("noisy.prs");
            fs::remove(file);
            const CliOutcome r =
                RunOnSim(sim, GetParam(), {"read", file}, {}, LinkTimings::Scaled(0.1));
            sim.Stop();
            corrupted += sim.Faults().RepliesCorrupted();
            if (r.code == kExitOk) {
                EXPECT_EQ(Slurp(file), reference);
                ++exact;
            } else {
                EXPECT_EQ(r.code, kExitDifferent) << r.err;
                EXPECT_FALSE(fs::exists(file));
            }
        }
    EXPECT_GT(exact, 0);
    EXPECT_GT(corrupted, 10u);
}

INSTANTIATE_TEST_SUITE_P(Media, DeviceFaults, ::testing::Values(Medium::Tcp, Medium::Pty),
                         [](const auto& info) { return std::string(MediumName(info.param)); });
