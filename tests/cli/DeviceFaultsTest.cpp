// The tool's device commands over the real transports to a simulator that fails: the box
// goes away at chosen points of a transfer, or damages its replies. Success is reported only
// when the box has confirmed everything, and what a failed command would have written is
// absent.
#include "FileCommands.h"
#include "SimDevice.h"
#include "model/PresetFiles.h"
#include "support/QtApp.h"
#include "support/TestDir.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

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

// The box is switched off on receiving the `occurrence`-th frame of `code`, or, with
// `ms` given, is out for that long.
SimFaultOptions OutageAt(int code, int occurrence, int ms = -1) {
    SimFaultOptions f;
    f.outageCode = code;
    f.outageAt = occurrence;
    f.outageMs = ms;
    return f;
}

Bytes Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Keeps a simulator's terminal number taken after the simulator closed it: ctest runs other
// suites at the same time, and one of their simulators given the same /dev/pts number would
// answer a tool that opens the path again (after a restart) in place of the box that left.
class TerminalHold {
  public:
    explicit TerminalHold(const std::string& path)
        : fd_(path.empty() ? -1 : open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~TerminalHold() {
        if (fd_ >= 0) close(fd_);
    }
    TerminalHold(const TerminalHold&) = delete;
    TerminalHold& operator=(const TerminalHold&) = delete;

  private:
    int fd_;
};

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
        // Every block was confirmed, but the box never restarted into them.
        {"restart after the last block", Code::McuReset, 1, true},
    };
    for (const StopPoint& p : points) {
        SCOPED_TRACE(p.what);
        SimService sim(OutageAt(p.code, p.occurrence));
        const TerminalHold hold(GetParam() == Medium::Pty ? sim.PtyPath() : std::string());
        const CliOutcome r = RunOnSim(sim, GetParam(), {"restore", unit}, {"--retries", "0"});
        sim.Stop();
        ASSERT_TRUE(sim.Faults().Vanished()) << r.code << " " << r.err;
        if (p.confirmed) {
            EXPECT_EQ(r.code, kExitDifferent) << r.out;
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("restart"), std::string::npos) << r.err;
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

// A restore is done only once the box has restarted into what the file holds: the restart
// frame lost once is sent again; a box that ignores it for good, or that is linked again
// without having restarted, is a failure that names the restart.
TEST_P(DeviceFaults, RestoreIsDoneOnlyWhenTheBoxRestartedIntoTheFile) {
    // The file starts the box from U01 at power-on; it was on U02 when backed up.
    Bytes bytes = Slurp(Backup(2));
    bytes[16 + 17] = 2;
    bytes[16 + 18] = 2;
    const std::string unit = Path("u01.unt");
    std::ofstream(unit, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    {
        SCOPED_TRACE("restart ignored for good");
        SimFaultOptions silent;
        silent.outageCode = Code::McuReset;
        silent.outageMs = 600'000;
        SimService sim(silent);
        const CliOutcome r = RunOnSim(sim, GetParam(), {"restore", unit}, {"--retries", "0"});
        sim.Stop();
        EXPECT_EQ(r.code, kExitDifferent) << r.out;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("restart"), std::string::npos) << r.err;
        EXPECT_EQ(sim.Box().Eeprom().CurrentPreset(), 2) << "the box did not restart";
    }
    {
        SCOPED_TRACE("restart frame lost once");
        SimService sim(OutageAt(Code::McuReset, 1, 200));
        const CliOutcome r = RunOnSim(sim, GetParam(), {"restore", unit}, {"--retries", "1"});
        sim.Stop();
        const bool restarted = sim.Faults().FramesSeen(Code::McuReset) >= 2;
        if (r.code == kExitOk) {
            // Sent again and taken: the box runs U01's settings.
            EXPECT_TRUE(restarted);
            EXPECT_EQ(sim.Box().Eeprom().CurrentPreset(), 1);
            EXPECT_EQ(sim.Box().Image().inputs[2].gain,
                      sim.Box().Eeprom().PresetImage(1).inputs[2].gain);
        } else {
            // Over TCP the outage closes the connection, which looks like a restart until the
            // box, linked again, shows it is still on U02.
            EXPECT_EQ(r.code, kExitDifferent);
            EXPECT_NE(r.err.find("current preset U02"), std::string::npos) << r.err;
            EXPECT_EQ(sim.Box().Eeprom().CurrentPreset(), 2);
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
        // The first poll ends the link's own read, the second the first of the two reads.
        {"poll after the check read", Cmd::Poll, 3, true},
    };
    for (const StopPoint& p : points) {
        SCOPED_TRACE(p.what);
        SimService sim(OutageAt(p.code, p.occurrence), Presets(2));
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

// Another program on the box's other port keeps selecting presets while a backup reads
// them: the backup is refused, or (if it happened to read around every change) exact; never
// a file with blocks of two presets.
TEST_P(DeviceFaults, BackupWithAnotherProgramSelectingIsExactOrRefused) {
    const Bytes reference = Slurp(Backup(3));
    SimService sim({}, Presets(3));
    // The other program: over the terminal when the backup runs over TCP, and the other way.
    std::atomic<bool> stop{false};
    std::thread other([&] {
        const Medium otherMedium = GetParam() == Medium::Tcp ? Medium::Pty : Medium::Tcp;
        int fd = -1;
        if (otherMedium == Medium::Pty) {
            fd = ::open(sim.PtyPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            termios t{};
            ::tcgetattr(fd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        } else {
            fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(sim.Port()));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
        }
        for (int n = 0; !stop; ++n) {
            const Bytes select =
                EncodeFrame(CM_MCS_CMD(1, Cmd::SelectPreset, 1 + n % 3), FrameMode::Framed);
            [[maybe_unused]] ssize_t w = ::write(fd, select.data(), select.size());
            uint8_t drain[512];
            while (::read(fd, drain, sizeof drain) > 0) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
        }
        ::close(fd);
    });
    const std::string file = Path("shared.unt");
    const CliOutcome r = RunOnSim(sim, GetParam(), {"backup", file}, {"--retries", "0"});
    stop = true;
    other.join();
    if (r.code == kExitOk) {
        EXPECT_EQ(Slurp(file), reference);
    } else {
        EXPECT_EQ(r.code, kExitDifferent);
        EXPECT_NE(r.err.find("another program changed the box's selected preset"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(file));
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
        SimService sim(OutageAt(p.code, p.occurrence));
        const CliOutcome r = RunOnSim(sim, GetParam(), {"write", file}, {"--retries", "0"});
        EXPECT_EQ(r.code, kExitDifferent) << r.out;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("the link to the box was lost"), std::string::npos) << r.err;
    }
}

// A box out for a while (its connection dropped, or silent until the link watch gives up) is
// linked to again, and the command goes on from the last step the box confirmed: a backup
// keeps the presets it has read, a restore starts its download again from the erase.
TEST_P(DeviceFaults, LostLinksAreMadeAgainAndTheWorkGoesOn) {
    const std::string unit = Backup(3);
    const Bytes reference = Slurp(unit);
    {
        SCOPED_TRACE("backup");
        // Block 8 of preset 2 (the 40th block asked for).
        SimService sim(OutageAt(Cmd::ReadPresetBlock, 40, 1500), Presets(3));
        const std::string file = Path("resumed.unt");
        const CliOutcome r = RunOnSim(sim, GetParam(), {"backup", file});
        sim.Stop();
        ASSERT_EQ(r.code, kExitOk) << r.err;
        EXPECT_NE(r.err.find("linking again (retry 1 of 3)"), std::string::npos) << r.err;
        EXPECT_EQ(Slurp(file), reference);
        // Presets 1 and 2, then 2 again and 3, then the check read of all three: preset 1
        // was not read again after the lost link.
        EXPECT_EQ(sim.Faults().FramesSeen(Cmd::SelectPreset), 7u);
    }
    {
        SCOPED_TRACE("restore");
        SimService sim(OutageAt(Code::Download, 40, 1500));
        const CliOutcome r = RunOnSim(sim, GetParam(), {"restore", unit});
        sim.Stop();
        ASSERT_EQ(r.code, kExitOk) << r.err;
        // Over the terminal the download's long time-outs may outlast the outage: then it
        // simply goes on, with the block sent again.
        if (r.err.find("linking again") != std::string::npos) {
            EXPECT_NE(r.err.find("the download starts again from the beginning"),
                      std::string::npos);
            EXPECT_EQ(sim.Faults().FramesSeen(Cmd::FactoryDefault), 2u);
        } else {
            EXPECT_EQ(GetParam(), Medium::Pty) << r.err;
        }
        for (int n = 1; n <= 3; ++n)
            EXPECT_TRUE(sim.Box().Eeprom().IsStored(n)) << n;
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

// A box that answers the backup's first request with a plain acknowledge (it took it for
// something else) keeps answering but never moves the backup on: the tool stops within the
// bound the link sets and says so; no file is written and no retry is spent on it.
TEST_P(DeviceFaults, BackupAgainstABoxThatOnlyAcknowledgesFailsWithinItsBound) {
    SimFaultOptions faults;
    faults.ackOnlyCode = Code::ReadEeprom;
    SimService sim(faults, Presets(2));
    const std::string file = Path("acked.unt");
    LinkTimings t = LinkTimings::Scaled(0.05);
    for (int* reply : {&t.serialOpenReply, &t.netOpenReply, &t.presenceReply, &t.identReply,
                       &t.linkedReply, &t.sequenceReply, &t.longReply})
        *reply = std::max(*reply, 300);
    // The serial link's watches at their real pace: the keep-alive (every 2 s, not scaled)
    // keeps them fed while the box only acknowledges.
    t.checkLink = 1000;
    t.linkedReply = 1000;
    QElapsedTimer clock;
    clock.start();
    const CliOutcome r = RunOnSim(sim, GetParam(), {"backup", file}, {}, t);
    EXPECT_EQ(r.code, kExitDifferent) << r.err;
    EXPECT_NE(r.err.find("the box answered, but not as the upload needs"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("linking again"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(file));
    // One stall window (the 1 s reply time-out, 2 resends and 6 more) and the link-up.
    EXPECT_LT(clock.elapsed(), 20000);
}

INSTANTIATE_TEST_SUITE_P(Media, DeviceFaults, ::testing::Values(Medium::Tcp, Medium::Pty),
                         [](const auto& info) { return std::string(MediumName(info.param)); });
