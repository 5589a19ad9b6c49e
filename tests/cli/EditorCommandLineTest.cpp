// The editor's command line, parsed before any window exists: what each option chooses, help
// and version on stdout, and every mistake refused with one line and exit code 2.
#include "EditorCommandLine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

using namespace kv90;

namespace {

struct Said {
    std::optional<int> code;
    std::string out, err;
};

Said Parse(EditorCommandLine& line, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const auto code = line.Parse(args, out, err);
    return {code, out.str(), err.str()};
}

} // namespace

TEST(EditorCommandLine, OptionsChooseTheScanLanguageAndScreenshots) {
    EditorCommandLine line;
    Said r = Parse(line, {"--tcp", "127.0.0.1:9000", "--serial", "/dev/pts/3", "--lang", "zh_TW",
                          "--serial", "/dev/ttyS1", "--screenshots", "shots"});
    ASSERT_FALSE(r.code) << r.err;
    const EditorOptions& o = line.Options();
    EXPECT_EQ(o.linkIp, 0x7F000001u);
    EXPECT_EQ(o.port, 9000);
    EXPECT_EQ(o.serialPorts, (QStringList{"/dev/pts/3", "/dev/ttyS1"}));
    EXPECT_EQ(o.language, Language::ChineseBIG5);
    EXPECT_EQ(o.screenshotDir, "shots");

    // A second parse starts from the defaults.
    r = Parse(line, {"--tcp", "localhost", "--lang", "en"});
    ASSERT_FALSE(r.code) << r.err;
    EXPECT_EQ(line.Options().port, 9761);
    EXPECT_TRUE(line.Options().serialPorts.isEmpty());
    EXPECT_EQ(line.Options().language, Language::English);
    EXPECT_TRUE(line.Options().screenshotDir.isEmpty());
    ASSERT_FALSE(Parse(line, {}).code);
    EXPECT_FALSE(line.Options().linkIp);
    EXPECT_EQ(line.Options().language, Language::ChineseGB);
}

TEST(EditorCommandLine, HelpNamesEveryOptionAndVersionItsRelease) {
    EditorCommandLine line;
    const Said help = Parse(line, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.err.empty());
    for (const char* part :
         {"Usage: kv90mix-editor [OPTIONS]\n", "--tcp HOST[:PORT]", "--serial PORT",
          "--lang zh_CN|zh_TW|en", "--screenshots DIR", "--version", "--help"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
    const Said version = Parse(line, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("kv90mix-editor 1.", 0), 0u) << version.out;
}

TEST(EditorCommandLine, MistakesAreOneLine) {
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
        EXPECT_NE(r.err.find("; usage: kv90mix-editor "), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}
