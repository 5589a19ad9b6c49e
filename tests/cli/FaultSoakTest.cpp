// The fault soak: seeded rounds of the tool's device commands (a preset write with random
// edits, store, recall, backup, restore) against a simulator that drops, damages and delays
// frames and falls silent for a while, over the pseudo-terminal and TCP by turns. After every
// command the box's parameters, its EEPROM and the files written must be byte-identical to
// the same round run without faults; a command may fail only with exit 1, a reason and no
// file left, and none may hang.
//
// SOAK_SECONDS sets how long it runs (60 by default), SOAK_SEED the first round's seed; a
// failing round prints its seed and medium, which repeat it.
#include "SimDevice.h"
#include "model/PresetFiles.h"
#include "model/ValueScales.h"
#include "support/QtApp.h"
#include "support/TestDir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

using namespace kv90;
using namespace kv90::cli;
using namespace kv90::test;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A tenth of the real intervals: a lost reply costs half a second.
LinkTimings SoakTimings() {
    return LinkTimings::Scaled(0.1);
}

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

Bytes Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct BoxState {
    Bytes image;
    Bytes eeprom;
    bool operator==(const BoxState&) const = default;
};

BoxState StateOf(SimService& sim) {
    sim.Stop();
    const auto image = sim.Box().Image().Bytes();
    const auto eeprom = sim.Box().Eeprom().Read(0, SimEeprom::kSize);
    return {Bytes(image.begin(), image.end()), Bytes(eeprom.begin(), eeprom.end())};
}

// One command of a round, and the frame its outage (if it gets one) starts at.
struct Command {
    std::vector<std::string> args;
    std::string output;    // the file it writes, if any
    std::string refOutput; // the same written without faults
    uint8_t outageCode;
    int frames; // about how many frames of that code it sends
};

// A preset file holding random edits of fields every box keeps.
void WriteEdits(std::mt19937& rng, const std::string& path) {
    LUnitControl m;
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = pick(1, 6); n > 0; --n) {
        InputRecord& in = m.image.inputs[pick(0, 2)];
        switch (pick(0, 2)) {
        case 0:
            in.gain = uint16_t(pick(0, 100));
            break;
        case 1:
            in.slots[pick(0, kBandCount[2] - 1)].gain = uint16_t(pick(0, kGainIndexMax));
            break;
        default:
            m.image.inputs[2].keyShift = uint16_t(pick(0, 10));
        }
    }
    ASSERT_TRUE(SavePresetFile(m, path));
}

std::string RandomName(std::mt19937& rng) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -";
    std::string name(size_t(std::uniform_int_distribution<int>(1, 7)(rng)), ' ');
    for (char& c : name)
        c = kChars[std::uniform_int_distribution<size_t>(0, sizeof kChars - 2)(rng)];
    if (name.front() == ' ') name.front() = 'X';
    return name;
}

SimFaultOptions RandomFaults(std::mt19937& rng, const Command& c, uint32_t seed) {
    std::uniform_real_distribution<double> unit(0, 1);
    SimFaultOptions f;
    f.seed = seed;
    f.drop = unit(rng) * 0.04;
    f.corrupt = unit(rng) * 0.03;
    f.delayMs = unit(rng) < 0.3 ? int(unit(rng) * 20) : 0;
    if (unit(rng) < 0.3) { // a silence somewhere in the command; over TCP the link drops
        f.outageCode = c.outageCode;
        f.outageAt = 1 + int(unit(rng) * c.frames);
        f.outageMs = 200 + int(unit(rng) * 1300);
    }
    return f;
}

class FaultSoak : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }
    TestDir dir{"kv90soak"};
};

} // namespace

TEST_F(FaultSoak, EveryCommandEndsExactOrAsAClearFailure) {
    const auto budget = std::chrono::seconds(EnvNumber("SOAK_SECONDS", 60));
    const uint32_t firstSeed = uint32_t(EnvNumber("SOAK_SEED", 1));
    const auto start = Clock::now();
    int rounds = 0, commands = 0, failed = 0;
    for (uint32_t seed = firstSeed; Clock::now() - start < budget; ++seed, ++rounds) {
        const Medium medium = seed % 2 ? Medium::Pty : Medium::Tcp;
        SCOPED_TRACE(::testing::Message()
                     << "SOAK_SEED=" << seed << " over " << MediumName(medium));
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        auto file = [&](const char* what) { return dir.File(std::to_string(seed) + what); };

        const std::string edits = file("-edits.prs");
        WriteEdits(rng, edits);
        const int slot = pick(1, 16);
        // The restore puts back the fault-free backup of this round.
        const std::vector<Command> script = {
            {{"write", edits}, "", "", Code::Peq, 60},
            {{"store", std::to_string(slot), RandomName(rng)}, "", "", Cmd::StorePreset, 1},
            {{"recall", std::to_string(pick(0, 1) ? slot : 1)}, "", "", Cmd::RecallPreset, 1},
            {{"backup", file(".unt")}, file(".unt"), file("-ref.unt"), Cmd::ReadPresetBlock, 96},
            {{"restore", file("-ref.unt")}, "", "", Code::Download, 96},
            {{"read", file(".prs")}, file(".prs"), file("-ref.prs"), Cmd::ReadParamBlock, 32},
        };
        SimConfig config;
        config.presets = pick(1, 2);
        SimService clean({}, config);
        SimService noisy({}, config);
        for (const Command& c : script) {
            SCOPED_TRACE(c.args[0]);
            ++commands;
            std::vector<std::string> refArgs = c.args;
            if (!c.output.empty()) refArgs[1] = c.refOutput;
            const CliOutcome ref = RunOnSim(clean, medium, refArgs, {}, SoakTimings());
            ASSERT_EQ(ref.code, kExitOk) << "without faults: " << ref.err;
            const BoxState want = StateOf(clean);
            clean.Restart({});

            noisy.Restart(RandomFaults(rng, c, seed * 16 + uint32_t(commands)));
            const auto t0 = Clock::now();
            const CliOutcome got =
                RunOnSim(noisy, medium, c.args, {"--retries", "5"}, SoakTimings());
            const auto took = Clock::now() - t0;
            EXPECT_LT(took, std::chrono::seconds(90)) << "hung";
            if (got.code != kExitOk) {
                // Failure is allowed when it says so and leaves nothing behind.
                ++failed;
                std::printf("soak: SOAK_SEED=%u over %s, %s failed after %.1f s:\n%s", seed,
                            MediumName(medium), c.args[0].c_str(),
                            std::chrono::duration<double>(took).count(), got.err.c_str());
                EXPECT_EQ(got.code, kExitDifferent) << got.err;
                EXPECT_EQ(got.out, "");
                EXPECT_NE(got.err.find("kv90mix: "), std::string::npos);
                if (!c.output.empty()) {
                    EXPECT_FALSE(fs::exists(c.output));
                }
                break; // the boxes part ways; the next round starts afresh
            }
            EXPECT_NE(got.out, "");
            EXPECT_TRUE(StateOf(noisy) == want) << "the box differs after " << c.args[0] << "\n"
                                                << got.err;
            if (!c.output.empty()) {
                EXPECT_EQ(Slurp(c.output), Slurp(c.refOutput)) << c.output << "\n" << got.err;
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
    std::printf("soak: %d rounds, %d commands, %d ended as clear failures, in %.0f s\n", rounds,
                commands, failed, std::chrono::duration<double>(Clock::now() - start).count());
    EXPECT_LE(failed, rounds / 4) << "faults this mild should rarely beat the retries";
}
