// kv90mix curve: the exported points are the editor's total for the channel, bit for bit.
#include "CurveCommand.h"

#include "FileCommands.h"
#include "model/LUnitControl.h"
#include "model/PresetFiles.h"
#include "response/ChannelResponse.h"
#include "support/CliOutcome.h"
#include "support/TestDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace kv90;
using namespace kv90::cli;
namespace fs = std::filesystem;

namespace {

using Outcome = test::CliOutcome;

// Runs the curve command on a preset written to a temporary directory and compares what it prints
// with a plot built in the same process. SetUp fills a model and saves it, Run captures the exit
// code and both output texts, and Parse turns the printed rows back into doubles. Expected reads
// the same file again instead of using the model in memory, so changes that saving makes, such as
// flattening a bypassed band, apply to both sides of a comparison.
class CurveCommandTest : public ::testing::Test {
  protected:
    // Members are initialised in declaration order and dir is taken from temp.Path(), so temp has
    // to stay declared before dir.
    test::TestDir temp{"kv90curve"};
    const fs::path& dir = temp.Path();
    std::string file;
    LUnitControl model;

    void SetUp() override {
        file = (dir / "room.prs").string();
        // InA band 1: +6 dB peak at 1 kHz; band 2: -9 dB at 125 Hz but bypassed when saved.
        model.image.inputs[0].slots[0].Set((170u << 16) | 180u, 20);
        // The upper half of the word is the frequency index and the lower half the gain index: 80
        // - 170 = -90 steps of 2^(1/30) gives 1000 / 8 = 125 Hz, and (30 - 120) / 10 gives -9 dB.
        model.image.inputs[0].slots[1].Set((80u << 16) | 30u, 20);
        model.bandBypass[0][1] = 1;
        // Out1: different voice and dance sets.
        model.image.voiceOutputs[0].slots[0].Set((200u << 16) | 240u, 10);
        // Gain index 0 is -12 dB here against index 240, +12 dB, in the voice set, so printing the
        // wrong set cannot go unnoticed.
        model.image.danceOutputs[0].slots[0].Set((100u << 16) | 0u, 10);
        model.image.system.hiMode = uint16_t(HiMode::Dance);
        ASSERT_TRUE(SavePresetFile(model, file).ok());
    }

    static Outcome Run(const std::vector<std::string>& args) {
        return test::RunCli(RunCurveCommand, args);
    }

    static std::vector<std::array<double, 3>> Parse(const std::string& text) {
        std::vector<std::array<double, 3>> rows;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::array<double, 3> r{};
            char* p = line.data();
            for (double& v : r) {
                // With no number at p, strtod returns 0 and leaves p where it is, so a short row
                // ends in zeros and a header would become a row of zeros; callers cut the header
                // off first.
                v = std::strtod(p, &p);
                if (*p == ',') ++p;
            }
            rows.push_back(r);
        }
        return rows;
    }

    Plot Expected(int channel, HiMode set) const {
        LUnitControl loaded;
        loaded.ApplyPresetBody(ReadPresetFile(file).value());
        loaded.image.system.hiMode = uint16_t(set);
        Plot plot;
        BuildChannelResponse(loaded, channel, plot);
        return plot;
    }
};

} // namespace

TEST_F(CurveCommandTest, PrintsTheChannelTotalExactly) {
    const Outcome r = Run({file, "--channel", "InA"});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(r.err.empty());
    const auto rows = Parse(r.out);
    ASSERT_EQ(rows.size(), size_t(kGridPoints));
    const Plot plot = Expected(0, HiMode::Dance);
    for (int i = 0; i < kGridPoints; ++i) {
        ASSERT_EQ(rows[size_t(i)][0], i);
        ASSERT_EQ(rows[size_t(i)][1], ResponseGrid::Instance().Frequency()[size_t(i)]);
        // Exact equality holds only if the printed digits read back through strtod as the same
        // double.
        ASSERT_EQ(rows[size_t(i)][2], plot.Total()[size_t(i)]) << i;
    }
    EXPECT_NEAR(rows[2625][2], 6.0, 0.02); // the peak
    // The band saved bypassed went into the file flat and contributes nothing.
    for (double v : plot.sections[1].curve)
        ASSERT_EQ(v, 0.0);
}

TEST_F(CurveCommandTest, OutputSetFollowsThePresetUnlessChosen) {
    const Outcome byFile = Run({file, "--channel", "Out1"});
    const Outcome dance = Run({"--set", "dance", "--channel", "Out1", file});
    const Outcome voice = Run({file, "--channel", "Out1", "--set", "voice", "--csv"});
    ASSERT_EQ(byFile.code, kExitOk);
    ASSERT_EQ(voice.code, kExitOk);
    EXPECT_EQ(byFile.out, dance.out);
    EXPECT_EQ(voice.out.substr(0, voice.out.find('\n')), "index,frequency_hz,db");
    const auto rows = Parse(voice.out.substr(voice.out.find('\n') + 1));
    ASSERT_EQ(rows.size(), size_t(kGridPoints));
    const Plot plot = Expected(3, HiMode::Voice);
    EXPECT_EQ(rows[3000][2], plot.Total()[3000]);
    // Without a real difference between the two sets, the equality of byFile and dance would prove
    // nothing.
    EXPECT_NE(byFile.out, voice.out.substr(voice.out.find('\n') + 1));
}

TEST_F(CurveCommandTest, RefusesBadUseAndBadFilesWithOneLine) {
    const std::string missing = (dir / "none.prs").string();
    // A gain word of 36864 would draw as NaN; the file is refused instead.
    const std::string hostile = (dir / "hostile.prs").string();
    {
        LUnitControl m;
        // Saving has to succeed with this word, so that the refusal below comes from the command's
        // reading of the file.
        m.image.inputs[0].slots[0].gain = 36864;
        ASSERT_TRUE(SavePresetFile(m, hostile));
    }
    struct Case {
        std::vector<std::string> args;
        std::string errStart;
    } const cases[] = {
        {{file}, "kv90mix: curve: no --channel"},
        {{file, "--channel", "Out7"}, "kv90mix: curve: unknown channel 'Out7'"},
        {{file, "--channel"}, "kv90mix: curve: --channel needs"},
        {{file, "--channel", "InA", "--set", "party"}, "kv90mix: curve: unknown output set"},
        {{"--channel", "InA"}, "kv90mix: curve: no preset file"},
        {{file, file, "--channel", "InA"}, "kv90mix: curve: unexpected argument '" + file + "'"},
        {{file, "--channel", "InA", "--db"}, "kv90mix: curve: unknown option '--db'"},
        {{missing, "--channel", "InA"}, "kv90mix: " + missing + ": "},
        {{hostile, "--channel", "InA"},
         "kv90mix: " + hostile + ": inputs[0].slots[0].gain is 36864"},
    };
    for (const Case& c : cases) {
        const Outcome r = Run(c.args);
        EXPECT_EQ(r.code, kExitUsage) << c.errStart;
        EXPECT_TRUE(r.out.empty()) << c.errStart;
        // A search backwards from position 0 can match only at the start, so this tests a prefix;
        // the rest of the message may vary.
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}
