// kv90mix by parameter path against a simulated box: get, set (typed values, patterns, ranges,
// read-back), diff against a preset file, unit-file diff and scripts.
#include "ParamCommands.h"

#include "DeviceCommands.h"
#include "FileCommands.h"
#include "ScriptFile.h"
#include "model/LUnitControl.h"
#include "model/ParamText.h"
#include "model/PresetFiles.h"
#include "sim/SimBox.h"
#include "support/CliOutcome.h"
#include "support/FakeChannels.h"
#include "support/QtApp.h"
#include "support/TestDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using namespace kv90;
using namespace kv90::cli;
using namespace kv90::test;

namespace {

// Drives the device commands against a simulated box through fake channels and checks what they
// print, what the box holds afterwards and whether a link was opened. ParamTest::Run parses a
// command line, runs it on the given box and records the opened channels; BoxValue then reads the
// box's image by the same parameter paths the command line uses. The box belongs to the test, so
// values set in one Run are there for the next, while the channels are new each time. Comparing
// unit files and parsing script text need no box and are tested without Run.
int BoxValue(const SimBox& box, const std::string& path) {
    LUnitControl m;
    m.image = box.Image();
    return ParamTable::Get().Find(path)->read(m);
}

// Moves on by one character after a hit, so overlapping matches count separately. The tests pass
// "\n" to count output lines.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Holds what has to outlast a single Run: the directory for files, the record of opened channels
// and the hook on replies.
class ParamTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureCoreApplication(); }

    // The tool on `box` over TCP; a line the parser refuses comes back with its exit code.
    CliOutcome Run(std::vector<std::string> command, SimBox& box) {
        // The connection option goes in front, so tests write just the command and its arguments.
        std::vector<std::string> args = {"--tcp", "127.0.0.1"};
        args.insert(args.end(), command.begin(), command.end());
        FakeChannels channels;
        channels.netBox = &box;
        // The hook is copied at the start of a Run, so a test must set it beforehand.
        channels.log.rewrite = rewrite;
        auto request = ParseDeviceRequest(args);
        // Cleared before the parser's verdict is looked at; otherwise a refused line would still
        // show the channels of the previous Run.
        opened.clear();
        // The parser returns only a message, so its refusal is given the usage exit code here,
        // with nothing on standard output.
        if (!request) return {kExitUsage, "", request.error()};
        std::ostringstream out, err;
        // Intervals are cut to a fiftieth to keep the tests quick.
        const int code =
            RunDeviceCommand(request.value(), channels, out, err, false, LinkTimings::Scaled(0.02));
        // Copied out because the channels are destroyed when Run returns.
        opened = channels.log.opened;
        return {code, out.str(), err.str()};
    }

    TestDir dir{"kv90param"};
    std::vector<std::string> opened;
    // Receives the bytes sent and the box's reply, and returns the reply the tool is to see. Empty
    // unless a test sets it.
    std::function<std::optional<Bytes>(const Bytes&, std::optional<Bytes>)> rewrite;
};

} // namespace

// One path of every family and kind, typed as the window shows it, reaches the box and reads
// back in the same texts.
TEST_F(ParamTest, SetAndGetOnePathOfEveryFamily) {
    const struct {
        const char* path;
        const char* typed;
        // An empty text means the expected output is computed from the parsed value. Where a text
        // is given it may differ from the typed one: 200Hz is stored as a step that reads 198.4Hz.
        const char* shown;
    } cases[] = {
        {"InA.band.3.gain", "-3.5dB", "-3.5dB"},
        {"InB.band.2.freq", "1kHz", "1.00KHz"},
        {"InC.band.1.q", "2.5", "2.50"},
        {"Out1.voice.band.4.type", "highshelf", "HighShelf"},
        {"InA.lowcut.slope", "BW -12", "BW -12"},
        {"Out3.voice.highcut.freq", "200Hz", "198.4Hz"},
        {"InB.gate", "on", "on"},
        {"InC.gain", "55", "55"},
        {"InB.limit", "90", "90"},
        {"effect.volume", "70", "70"},
        {"InC.pregain.bgm", "40", "40"},
        {"Out2.voice.mix.echo", "35", "35"},
        {"Out4.comp.ratio", "Limit", "Limit"},
        {"Out1.delay.right", "10ms", "10.00ms"},
        {"InA.polarity", "inverse", "inverse"},
        {"Out3.agc", "-10dB", ""},
        {"InB.feedback", "3", ""},
        {"InA.exciter.mode", "on", "on"},
        {"InB.exciter.high.gain", "25", "25"},
        {"InC.bbe.mode", "automatic", "automatic"},
        {"InC.keyshift", "#5", "#5"},
        {"InC.source", "bgm", "BGM"},
        {"reverb.time", "1s", ""},
        {"echo.repeat.a", "50%", "50%"},
        {"Out4.mute.right", "on", "on"},
        {"mic.eqbypass", "on", "on"},
        {"mic.volume", "80", "80"},
        {"InC.eqbypass", "on", "on"},
    };
    SimBox box;
    // The output paths in the table are voice ones, and the box takes those only while it runs the
    // voice set.
    box.MutableImage().system.hiMode = uint16_t(HiMode::Voice);
    // One set and one get carry the whole table, so an assignment that disturbed another would
    // show up too.
    std::vector<std::string> set = {"set"}, get = {"get"};
    for (const auto& c : cases) {
        set.push_back(std::string(c.path) + "=" + c.typed);
        get.push_back(c.path);
    }
    const auto s = Run(set, box);
    ASSERT_EQ(s.code, kExitOk) << s.err;
    const auto g = Run(get, box);
    ASSERT_EQ(g.code, kExitOk) << g.err;
    for (const auto& c : cases) {
        const ParamRow& row = *ParamTable::Get().Find(c.path);
        // Parsing the typed text with the row's own display and limits gives the stored number, so
        // the box is checked by number and the output by text.
        const ParsedValue want = ParseValueText(row.display, c.typed, row.min, row.max);
        // Has to stop the test, as the stored value is dereferenced right after.
        ASSERT_TRUE(want.stored) << c.path << ": " << want.error;
        EXPECT_EQ(BoxValue(box, c.path), *want.stored) << c.path;
        EXPECT_NE(s.out.find(std::string(c.path) + ": "), std::string::npos) << c.path;
        const std::string shown = *c.shown ? c.shown : ValueText(row.display, *want.stored);
        // The closing newline pins the end of the value; without it "= 5" would also be found in
        // "= 55".
        EXPECT_NE(g.out.find(std::string(c.path) + " = " + shown + "\n"), std::string::npos)
            << c.path << "\n"
            << g.out;
    }
}

// Every path the box keeps takes its lowest and its highest stored value and gives it back.
TEST_F(ParamTest, EveryPathRoundTripsItsEdgeValues) {
    const auto& rows = ParamTable::Get().Rows();
    for (const bool top : {false, true}) {
        // A new box for each edge, so a maximum that was not written cannot hide behind values
        // left from the minimum run.
        SimBox box;
        auto edge = [&](const ParamRow& r) { return top ? r.max : r.min; };
        // Builds raw assignments from stored numbers, which keeps text parsing out of this test.
        auto assign = [](const ParamRow& r, int v) { return r.path + "=" + std::to_string(v); };
        std::vector<std::string> set = {"set", "--raw"};
        // The echo's mode and stereo switch first: the box resets the echo's times on them.
        for (const char* first : {"echo.mode", "echo.stereo"})
            set.push_back(
                assign(*ParamTable::Get().Find(first), edge(*ParamTable::Get().Find(first))));
        // Output rows can be written only while their set is running, so the line switches to
        // voice, writes those rows, then switches to dance and writes the others.
        for (const OutputSet pass : {OutputSet::Voice, OutputSet::Dance}) {
            set.push_back(
                "system.outputset=" +
                std::to_string(int(pass == OutputSet::Voice ? HiMode::Voice : HiMode::Dance)));
            for (const ParamRow& r : rows) {
                // These three are placed by hand. Writing the output set in the middle of a pass
                // would switch sets and get the remaining rows refused.
                if (!HeldByBox(r) || r.path == "system.outputset" || r.path == "echo.mode" ||
                    r.path == "echo.stereo")
                    continue;
                // Rows that belong to neither set go with the voice pass alone, so they are
                // written once.
                if (r.set == pass || (r.set == OutputSet::None && pass == OutputSet::Voice))
                    set.push_back(assign(r, edge(r)));
            }
        }
        const ParamRow& mode = *ParamTable::Get().Find("system.outputset");
        // Its own edge value comes last, when no row depends on the running set any more.
        set.push_back(assign(mode, edge(mode)));
        const auto s = Run(set, box);
        ASSERT_EQ(s.code, kExitOk) << (top ? "max: " : "min: ") << s.err;

        std::vector<std::string> get = {"get", "--raw", "--json"};
        // Reading does not depend on the running set: rows of both sets are asked for in one
        // command.
        for (const ParamRow& r : rows)
            if (HeldByBox(r)) get.push_back(r.path);
        const auto g = Run(get, box);
        ASSERT_EQ(g.code, kExitOk) << g.err;
        const auto doc = nlohmann::json::parse(g.out);
        // The three words "get", "--raw" and "--json" are not paths, and each remaining one must
        // yield exactly one entry.
        ASSERT_EQ(doc.size(), get.size() - 3);
        for (const auto& v : doc) {
            const ParamRow& r = *ParamTable::Get().Find(v["path"].get<std::string>());
            EXPECT_EQ(v["stored"].get<int>(), edge(r)) << r.path << (top ? " max" : " min");
            // Even with --raw the JSON carries the readable text next to the stored number.
            EXPECT_EQ(v["text"].get<std::string>(), ValueText(r.display, edge(r))) << r.path;
        }
    }
}

TEST_F(ParamTest, PatternsExpandToTheirPaths) {
    SimBox box;
    const auto gains = Run({"get", "InA.band.*.gain"}, box);
    ASSERT_EQ(gains.code, kExitOk) << gains.err;
    // One line per band, and InA has 20 of them.
    EXPECT_EQ(Count(gains.out, "\n"), 20u);
    // rfind with position 0 can match only at the start, which makes this a "begins with" check.
    EXPECT_EQ(gains.out.rfind("InA.band.1.gain = +0.0dB\n", 0), 0u) << gains.out;
    const auto mutes = Run({"get", "Out*.mute", "mute.all"}, box);
    // A pattern has to cover the whole path: Out1 and Out4 have mute.left and mute.right, so
    // "Out*.mute" does not reach them.
    EXPECT_EQ(mutes.out, "Out2.mute = off\nOut3.mute = off\nmute.all = off\n");

    // In a set, the one value goes to each path the pattern matches.
    const auto allMutes = Run({"set", "Out*.mute.*=on"}, box);
    ASSERT_EQ(allMutes.code, kExitOk) << allMutes.err;
    for (const char* p : {"Out1.mute.left", "Out1.mute.right", "Out4.mute.left", "Out4.mute.right"})
        EXPECT_EQ(BoxValue(box, p), 1) << p;

    // Bypass flags are the editor's own: a pattern skips them, a path naming one is refused.
    const auto bands = Run({"get", "InA.band.1.*"}, box);
    EXPECT_EQ(bands.out.find("bypass"), std::string::npos) << bands.out;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"get", "InA.band.30.gain"}, {"get", "Out9.*"}, {"get", "InA.band.1.bypass"}}) {
        const auto r = Run(args, box);
        EXPECT_EQ(r.code, kExitUsage) << args[1];
        // A pattern without a match and a band number that is too high are refused like an unknown
        // path, before a channel is opened.
        EXPECT_TRUE(opened.empty()) << args[1];
    }
}

// Every value is checked before anything is sent: a bad one anywhere in the line sends none.
TEST_F(ParamTest, BadValuesAreRefusedWithNothingSent) {
    const struct {
        const char* assignment;
        const char* says;
        // Stored gains run from 0 to 240 for -12.0dB to +12.0dB, a tenth of a dB per step, so 241
        // in the raw case is one step too far.
        bool raw = false;
    } cases[] = {
        {"InA.band.3.gain=13dB",
         "InA.band.3.gain: '13dB' is out of range; it runs from -12.0dB to +12.0dB"},
        {"InA.band.3.gain=-3,5dB", "InA.band.3.gain: '-3,5dB': use a decimal point, not a comma"},
        {"InA.band.3.freq=25kHz", "InA.band.3.freq: '25kHz' is out of range"},
        {"Out1.delay.left=3Hz", "Out1.delay.left: '3Hz': unknown unit, give it in ms"},
        {"InA.band.3.type=Notch", "InA.band.3.type: 'Notch' is not a value here"},
        {"mic.volume=101", "mic.volume: '101' is out of range; it runs from 0 to 100"},
        {"mic.volume=", "mic.volume: no value given"},
        {"mic.volume", "'mic.volume': give PATH=VALUE"},
        {"InA.band.3.gain=241", "InA.band.3.gain: '241' is not a stored value; --raw takes 0..240",
         true},
        {"nosuch.path=1", "'nosuch.path' is no parameter"},
    };
    for (const auto& c : cases) {
        SimBox box;
        // The valid assignment comes first on purpose: if values were sent as they were checked,
        // it would already have reached the box.
        std::vector<std::string> args = {"set", "InC.gain=12", c.assignment};
        // Position 1 puts the flag right behind "set" and ahead of the assignments.
        if (c.raw) args.insert(args.begin() + 1, "--raw");
        const auto r = Run(args, box);
        EXPECT_EQ(r.code, kExitUsage) << c.assignment;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(opened.empty()) << c.assignment;
        // Works because the box does not start with a music gain of 12.
        EXPECT_NE(box.Image().inputs[2].gain, 12);
    }
    // A row of the output set the box does not run is known only once linked; still nothing
    // goes out, not even the assignments before it.
    SimBox box;
    box.MutableImage().system.hiMode = uint16_t(HiMode::Voice);
    const auto other = Run({"set", "InC.gain=12", "Out1.dance.mix.music=10"}, box);
    EXPECT_EQ(other.code, kExitUsage);
    EXPECT_NE(other.err.find("Out1.dance.mix.music: the box runs the voice output set"),
              std::string::npos)
        << other.err;
    EXPECT_NE(box.Image().inputs[2].gain, 12);
    // Switching the set first in the same line is fine.
    const auto switched = Run({"set", "system.outputset=Dance", "Out1.dance.mix.music=10"}, box);
    // The row is judged by the set in force at its place in the line, not by the one the box had
    // at the start.
    EXPECT_EQ(switched.code, kExitOk) << switched.err;
    EXPECT_EQ(BoxValue(box, "Out1.dance.mix.music"), 10);
}

// A box that acknowledges a value but does not hold it is named after the read-back.
TEST_F(ParamTest, AValueTheBoxDoesNotTakeIsNamed) {
    SimBox box;
    // A starting value different from the one to be set, so "before" and the refused value can be
    // told apart.
    box.MutableImage().inputs[2].gain = 33;
    // Runs once the box has produced its reply: it undoes the change and passes the reply on
    // untouched, so the tool sees an ordinary acknowledgement and can notice only by reading back.
    // It holds a reference to box, which must outlive the Run.
    rewrite = [&box](const Bytes&, std::optional<Bytes> reply) {
        box.MutableImage().inputs[2].gain = 33; // the music gain stays where it was
        return reply;
    };
    const auto r = Run({"set", "--json", "InC.gain=50", "InB.gain=20"}, box);
    // The values were valid and were sent, so this is reported as a difference and not as a usage
    // error.
    EXPECT_EQ(r.code, kExitDifferent);
    EXPECT_NE(r.err.find("did not take 1 value(s)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("InC.gain: set 50, box 33"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("InB.gain"), std::string::npos) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    // Both assignments are listed in the order given, whether or not the box held them.
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0]["path"], "InC.gain");
    EXPECT_EQ(doc[0]["before"]["stored"], 33);
    EXPECT_EQ(doc[0]["held"], false);
    EXPECT_EQ(doc[1]["after"]["stored"], 20);
    EXPECT_EQ(doc[1]["held"], true);
}

TEST_F(ParamTest, DiffOfTheBoxAgainstAPresetFile) {
    SimBox box;
    const std::string file = dir.File("room.prs");
    // The file is taken from the box itself, so the first comparison starts from equal contents.
    ASSERT_EQ(Run({"read", file}, box).code, kExitOk);
    const auto same = Run({"diff", file}, box);
    EXPECT_EQ(same.code, kExitOk) << same.err;
    EXPECT_EQ(same.out, "no differences\n");

    ASSERT_EQ(
        Run({"set", "InA.band.3.gain=-3dB", "Out1.delay.left=1ms", "mic.volume=61"}, box).code,
        kExitOk);
    const auto changed = Run({"diff", file}, box);
    EXPECT_EQ(changed.code, kExitDifferent);
    // The file's value stands on the left and the box's on the right. The old microphone volume is
    // taken from the model's defaults, so the test does not repeat that number.
    EXPECT_EQ(changed.out, "# " + file +
                               " -> box\nInA.band.3.gain: +0.0dB -> -3.0dB\n"
                               "Out1.delay.left: 0.00ms -> 1.00ms\nmic.volume: " +
                               ValueText(Display::Plain, LUnitControl().image.system.micVolume) +
                               " -> 61\n");
    const auto json = Run({"diff", "--json", file}, box);
    EXPECT_EQ(nlohmann::json::parse(json.out).size(), 3u);
    const auto missing = Run({"diff", dir.File("none.prs")}, box);
    EXPECT_EQ(missing.code, kExitUsage);
    // The file is loaded before the link is opened, so a missing one never involves the box.
    EXPECT_TRUE(opened.empty());
}

TEST_F(ParamTest, UnitFilesComparedPerPresetAndPath) {
    SimConfig config;
    // Two stored presets, so that one can change while the other stays the same.
    config.presets = 2;
    SimBox box(config);
    const std::string a = dir.File("a.unt"), b = dir.File("b.unt");
    ASSERT_EQ(Run({"backup", a}, box).code, kExitOk);
    // A copy: the edits below reach the box only through StorePreset. They touch an input, an
    // effect and a system value, one from each of three parts of the image.
    UnitImage u02 = box.Eeprom().PresetImage(2);
    u02.inputs[0].gain = 7;
    u02.effects.echoLevel = 9;
    u02.system.micVolume = 11;
    box.MutableEeprom().StorePreset(2, u02);
    ASSERT_EQ(Run({"backup", b}, box).code, kExitOk);

    const auto same = RunCli(RunUnitCommand, {"diff", a, a});
    EXPECT_EQ(same.code, kExitOk) << same.err;
    EXPECT_EQ(same.out, "no differences\n");
    const auto diff = RunCli(RunUnitCommand, {"diff", a, b});
    EXPECT_EQ(diff.code, kExitDifferent) << diff.err;
    // Exactly three lines, so the unchanged preset adds nothing to the output.
    EXPECT_EQ(Count(diff.out, "\n"), 3u) << diff.out;
    for (const char* p : {"U02: InA.gain: ", "U02: echo.level: ", "U02: mic.volume: "})
        EXPECT_NE(diff.out.find(p), std::string::npos) << diff.out;
    const auto json = nlohmann::json::parse(RunCli(RunUnitCommand, {"diff", "--json", a, b}).out);
    // Presets without differences are left out of the JSON altogether.
    ASSERT_EQ(json["presets"].size(), 1u);
    EXPECT_EQ(json["presets"][0]["preset"], "U02");
    EXPECT_EQ(json["presets"][0]["differences"].size(), 3u);
}

// Needs no fixture, since ParseScript reads from a stream.
TEST(ScriptFile, WordsCommentsAndQuotes) {
    std::istringstream text("# a comment\n\nset InA.gain=40  # why\n"
                            "store 3 \"Room 2\"\n  get 'InA.band.*.gain'\r\n");
    const auto lines = ParseScript(text);
    ASSERT_TRUE(lines) << lines.error();
    ASSERT_EQ(lines.value().size(), 3u);
    EXPECT_EQ(lines.value()[0].number, 3);
    EXPECT_EQ(lines.value()[0].words, (std::vector<std::string>{"set", "InA.gain=40"}));
    // Quotes hold a word with a blank together and are not part of it.
    EXPECT_EQ(lines.value()[1].words, (std::vector<std::string>{"store", "3", "Room 2"}));
    // Single quotes work the same way, and the carriage return before the line end must not stick
    // to the last word.
    EXPECT_EQ(lines.value()[2].words, (std::vector<std::string>{"get", "InA.band.*.gain"}));
    std::istringstream open("info\nstore 3 \"Room\n");
    const auto bad = ParseScript(open);
    // One bad line fails the whole parse, although the line before it is fine.
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "line 2: a quote is not closed");
}

// A script runs over one link and stops at its first failing line, naming it; a line that is
// wrong before anything runs stops the script before the box is touched.
TEST_F(ParamTest, ScriptsStopAtTheFirstFailingLine) {
    SimBox box;
    const std::string preset = dir.File("start.prs");
    // Saved before the script changes the gain, so the diff inside the script is bound to find a
    // difference.
    ASSERT_EQ(Run({"read", preset}, box).code, kExitOk);
    const std::string script = dir.File("visit.kv");
    std::ofstream(script) << "# lower the music\nset InC.gain=40\nget InC.gain\n"
                             "diff " +
                                 preset + "\nset InC.gain=41\n";
    const auto r = Run({"-f", script}, box);
    // The script ends with the exit code of the line that stopped it.
    EXPECT_EQ(r.code, kExitDifferent);
    EXPECT_NE(r.out.find("InC.gain = 40\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("InC.gain: "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(script + ":4: failed (exit code 1)"), std::string::npos) << r.err;
    EXPECT_EQ(BoxValue(box, "InC.gain"), 40);
    EXPECT_EQ(opened.size(), 1u) << "one link for the whole script";

    // Most of these start with a line that is valid alone, to show that the whole script is
    // checked before its first line runs.
    const struct {
        std::string text;
        std::string says;
    } refused[] = {
        {"set InC.gain=20\nset InC.gain=101\n", ":2: set: InC.gain: '101' is out of range"},
        {"info\nfly\n", ":2: unknown command 'fly'"},
        {"info\n--tcp 127.0.0.1 info\n", ":2: info: --tcp goes on kv90mix's own line"},
        {"lock ab\n", ":1: lock ends the link"},
        {"info\n-f other.kv\n", ":2: a script cannot run another script"},
        {"write " + dir.File("none.prs") + "\n", ":1: " + dir.File("none.prs")},
    };
    for (const auto& c : refused) {
        // Opening the stream again truncates the file, so nothing of the previous script remains.
        std::ofstream(script) << c.text;
        // "run" takes a script just as "-f" does above.
        const auto bad = Run({"run", script}, box);
        EXPECT_EQ(bad.code, kExitUsage) << c.text;
        EXPECT_NE(bad.err.find(c.says), std::string::npos) << bad.err;
        EXPECT_TRUE(opened.empty()) << c.text;
        // Still the 40 from the first script: in the first case the valid assignment of 20 must
        // not have been carried out.
        EXPECT_EQ(BoxValue(box, "InC.gain"), 40);
    }
}
