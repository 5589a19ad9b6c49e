// The editor's command line, parsed before any window exists: what each option chooses, help
// and version on stdout, and every mistake refused with one line and exit code 2.
#include "EditorCommandLine.h"

#include "DisplayCheck.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace kv90;

namespace {

// What one parse leaves behind, kept together so that a test can check the decision and both
// streams. The code is empty when the command line was accepted and the editor goes on; otherwise
// it is the exit code, 0 after help or version and 2 after a mistake.
struct Said {
    std::optional<int> code;
    std::string out, err;
};

// Gives the parser string streams in place of stdout and stderr. The parser object stays with the
// caller, because the chosen options are read from it afterwards through Options().
Said Parse(EditorCommandLine& line, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const auto code = line.Parse(args, out, err);
    return {code, out.str(), err.str()};
}

} // namespace

TEST(EditorCommandLine, OptionsChooseTheScanLanguageAndScreenshots) {
    EditorCommandLine line;
    Said r = Parse(line, {"--tcp", "127.0.0.1:9000", "--serial", "/dev/pts/3", "--lang", "zh_TW",
                          "--serial", "/dev/ttyS1", "--screenshots", "shots", "--scale", "1.5"});
    // This asks whether a code is present, not what it is: an optional holding 0 would fail here
    // too.
    ASSERT_FALSE(r.code) << r.err;
    const EditorOptions& o = line.Options();
    EXPECT_EQ(o.linkIp, 0x7F000001u);
    EXPECT_EQ(o.port, 9000);
    // A repeated --serial adds a port instead of replacing the first, and the order of the command
    // line is kept.
    EXPECT_EQ(o.serialPorts, (QStringList{"/dev/pts/3", "/dev/ttyS1"}));
    EXPECT_EQ(o.language, Language::ChineseBIG5);
    EXPECT_EQ(o.screenshotDir, "shots");
    EXPECT_EQ(o.scale, 1.5);

    // A second parse starts from the defaults.
    r = Parse(line, {"--tcp", "localhost", "--lang", "en"});
    ASSERT_FALSE(r.code) << r.err;
    // "localhost" carries no port, so the default must come back in place of the 9000 from the
    // first parse.
    EXPECT_EQ(line.Options().port, 9761);
    EXPECT_TRUE(line.Options().serialPorts.isEmpty());
    EXPECT_EQ(line.Options().language, Language::English);
    EXPECT_TRUE(line.Options().screenshotDir.isEmpty());
    EXPECT_FALSE(line.Options().scale);
    // An empty command line is valid, and it also has to undo the address and the language of the
    // parse before it.
    ASSERT_FALSE(Parse(line, {}).code);
    EXPECT_FALSE(line.Options().linkIp);
    EXPECT_EQ(line.Options().language, Language::ChineseGB);
}

TEST(EditorCommandLine, AnAddressGivenLinksAtOnce) {
    // Only a scan without a named address waits for the box to come up.
    const struct {
        std::vector<std::string> args;
        int startConnect;
    } cases[] = {
        {{}, LinkTimings{}.startConnect},
        {{"--lang", "en"}, LinkTimings{}.startConnect},
        {{"--tcp", "127.0.0.1:9000"}, 0},
        {{"--serial", "/dev/pts/3"}, 0},
    };
    EditorCommandLine line;
    for (const auto& c : cases) {
        ASSERT_FALSE(Parse(line, c.args).code);
        EXPECT_EQ(line.Options().timings.startConnect, c.startConnect) << c.args.size();
    }
    // Keeps the table above meaningful: with a default of 0, the rows with and without an address
    // would expect the same number.
    EXPECT_GT(LinkTimings{}.startConnect, 0);
}

TEST(EditorCommandLine, HelpNamesEveryOptionAndVersionItsRelease) {
    EditorCommandLine line;
    const Said help = Parse(line, {"--help"});
    // An empty optional does not equal 0, so this also proves that help ends the start instead of
    // letting the editor go on.
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.err.empty());
    for (const char* part :
         {"Usage: kv90mix-editor [OPTIONS]\n", "--tcp HOST[:PORT]", "--serial PORT",
          "--lang zh_CN|zh_TW|en", "--screenshots DIR", "--scale FACTOR", "--version", "--help"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
    const Said version = Parse(line, {"--version"});
    EXPECT_EQ(version.code, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Whatever follows "1." is left open.
    EXPECT_EQ(version.out.rfind("kv90mix-editor 1.", 0), 0u) << version.out;
}

TEST(EditorCommandLine, MistakesAreOneLine) {
    // The rows sit on both sides of the limits: port 0 and port 70000 (above 65535), scale 0 and
    // scale 8 around 0.5 to 4, and "x2" as no number at all. In the last row --serial takes
    // exactly one value, so the second path is a stray argument.
    const struct {
        std::vector<std::string> args;
        std::string errStart;
    } cases[] = {
        {{"--lang", "fr"}, "kv90mix-editor: unknown language 'fr' (one of zh_CN, zh_TW, en)"},
        {{"--tcp", "300.1.1.1"}, "kv90mix-editor: bad address '300.1.1.1'"},
        {{"--tcp", "10.0.0.2:0"}, "kv90mix-editor: bad port in '10.0.0.2:0'"},
        {{"--tcp", "10.0.0.2:70000"}, "kv90mix-editor: bad port in '10.0.0.2:70000'"},
        {{"--serial"}, "kv90mix-editor: --serial needs a value"},
        {{"--serial", ""}, "kv90mix-editor: --serial needs a port name"},
        {{"--screenshots", ""}, "kv90mix-editor: --screenshots needs a folder"},
        {{"--scale", "x2"}, "kv90mix-editor: --scale needs a factor from 0.5 to 4, not 'x2'"},
        {{"--scale", "8"}, "kv90mix-editor: --scale needs a factor from 0.5 to 4, not '8'"},
        {{"--scale", "0"}, "kv90mix-editor: --scale needs a factor from 0.5 to 4, not '0'"},
        {{"--fullscreen"}, "kv90mix-editor: unknown option '--fullscreen'"},
        {{"preset.prs"}, "kv90mix-editor: unexpected argument 'preset.prs'"},
        {{"--serial", "/dev/pts/3", "/dev/pts/4"},
         "kv90mix-editor: unexpected argument '/dev/pts/4'"},
    };
    for (const auto& c : cases) {
        EditorCommandLine line;
        const Said r = Parse(line, c.args);
        EXPECT_EQ(r.code, 2) << c.errStart;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
        // The message proper is compared only as a prefix; the usage hint must follow it on the
        // same line, which the newline count below confirms.
        EXPECT_NE(r.err.find("; usage: kv90mix-editor "), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Whether a window can be opened, decided before Qt starts: a table of environments.
TEST(EditorDisplayCheck, FindsTheDisplayOrSaysWhyThereIsNone) {
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> files; // sockets that exist
        std::string problem;            // part of the line; empty: a display is there
    };
    // A local DISPLAY maps to a socket by its display number without the screen, so ":1.0" looks
    // for X1. A Wayland socket is XDG_RUNTIME_DIR joined with WAYLAND_DISPLAY. QT_QPA_PLATFORM
    // decides which of the two counts: with "xcb" a Wayland name does not help, and "offscreen"
    // and "vnc" need neither.
    const Case cases[] = {
        {{}, {}, "DISPLAY is not set"},
        {{{"DISPLAY", ":0"}}, {"/tmp/.X11-unix/X0"}, ""},
        {{{"DISPLAY", ":1.0"}}, {"/tmp/.X11-unix/X1"}, ""},
        {{{"DISPLAY", ":7"}}, {}, "no X server answers at DISPLAY=:7"},
        {{{"DISPLAY", "remote:0"}}, {}, ""}, // cannot be checked: trusted
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/u"}},
         {"/run/u/wayland-0"},
         ""},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "w"}, {"XDG_RUNTIME_DIR", "/r"}},
         {},
         "no Wayland server at WAYLAND_DISPLAY=w"},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, {}, "DISPLAY is not set"},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, ""},
        {{{"QT_QPA_PLATFORM", "vnc"}}, {}, ""},
    };
    for (const Case& c : cases) {
        // Both lookups are passed in, so the rows never depend on the environment or the sockets
        // of the machine running the test.
        const std::string line = DisplayProblem(
            [&](const char* name) {
                const auto it = c.env.find(name);
                // A variable that is not in the row reads as an empty string.
                return it == c.env.end() ? std::string() : it->second;
            },
            [&](const std::string& path) {
                return std::find(c.files.begin(), c.files.end(), path) != c.files.end();
            });
        SCOPED_TRACE(line);
        if (c.problem.empty()) {
            EXPECT_EQ(line, "");
            continue;
        }
        EXPECT_NE(line.find(c.problem), std::string::npos);
        EXPECT_EQ(line.rfind("kv90mix-editor: no display", 0), 0u);
        // The refusal has to point to the option that the user can still turn to without a
        // display.
        EXPECT_NE(line.find("--screenshots"), std::string::npos);
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
}
