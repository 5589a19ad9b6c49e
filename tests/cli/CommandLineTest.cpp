// The command line as people meet it: help and version on stdout, and every kind of mistake
// refused with one line that names the command and the mistake, exit code 2, nothing on stdout.
#include "CommandLine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

using namespace kv90;
using namespace kv90::cli;

namespace {

// The code stays optional because Parse may return none. Comparing it with a plain int, as the
// tests do, also fails when it is empty.
struct Said {
    std::optional<int> code;
    std::string out, err;
};

// Each call builds a new CommandLine, so no option given in one case can leak into the next, and
// keeps the two streams apart so that a test can tell which one was written.
Said Parse(const std::vector<std::string>& args) {
    CommandLine line;
    std::ostringstream out, err;
    const auto code = line.Parse(args, out, err);
    return {code, out.str(), err.str()};
}

} // namespace

// Help is asked for alone, after a command and after a subcommand. The store case gives neither a
// link nor a preset, so help must win over the checks for missing arguments.
TEST(CommandLine, HelpAndVersionGoToStdout) {
    const struct {
        std::vector<std::string> args;
        std::string shows;
    } cases[] = {
        {{"--version"}, "kv90mix 1."},
        {{"--help"}, "Usage: kv90mix [OPTIONS] COMMAND\n"},
        {{"prs", "show", "--help"}, "Usage: kv90mix prs show FILE.prs [--json]\n"},
        {{"curve", "-h"}, "--set voice|dance"},
        {{"store", "--help"},
         "Usage: kv90mix (--tcp HOST[:PORT] | --serial PORT | --usb) [--password PASSWORD] "
         "store N NAME\n"},
    };
    // The text may stand anywhere in the output, so the version case accepts whatever follows "1."
    // and a new release needs no change here.
    for (const auto& c : cases) {
        const Said r = Parse(c.args);
        EXPECT_EQ(r.code, 0) << c.shows;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

// The table holds only the start of each message, so the wording after it may change freely. A
// mistake inside a known command must name that command too, as "prs new:" does.
TEST(CommandLine, MistakesAreOneLineNamingTheCommand) {
    const struct {
        std::vector<std::string> args;
        std::string errStart;
    } cases[] = {
        {{}, "kv90mix: no command given (one of prs, unt, curve, info,"},
        {{"frob"}, "kv90mix: unknown command 'frob'"},
        {{"prs"}, "kv90mix: prs: no command given (one of new, show, diff, import-eq, export-eq)"},
        {{"--tcp"}, "kv90mix: --tcp needs a value"},
        {{"--tcp", "1.2.3.4", "prs", "new", "x.prs"}, "kv90mix: prs new: --tcp is for the box"},
        {{"--password", "12", "curve", "x.prs", "--channel", "InA"},
         "kv90mix: curve: --password is for the box"},
        {{"info"}, "kv90mix: info: give one of --tcp"},
        {{"--usb", "--serial", "/dev/ttyS0", "info"}, "kv90mix: info: give only one of"},
        {{"--usb", "store", "3"}, "kv90mix: store: no preset name given"},
        {{"--usb", "lock"}, "kv90mix: lock: no password given"},
        {{"--usb", "memory-mode", "on"}, "kv90mix: memory-mode: unknown memory mode 'on'"},
        {{"--usb", "info", "extra"}, "kv90mix: info: unexpected argument 'extra'"},
        {{"--usb", "info", "--fast"}, "kv90mix: info: unknown option '--fast'"},
    };
    for (const auto& c : cases) {
        const Said r = Parse(c.args);
        EXPECT_EQ(r.code, 2) << c.errStart;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: 0 on a match, npos otherwise.
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
        EXPECT_NE(r.err.find("; usage: kv90mix "), std::string::npos) << r.err;
        // Exactly one newline is required, so an unfinished line fails as well as a second one.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The parser must take --tcp and its value out wherever they stand, leaving only "4" as the
// argument of recall.
TEST(CommandLine, LinkOptionsMayAlsoFollowTheBoxCommand) {
    const auto r = ParseDeviceRequest({"recall", "4", "--tcp", "127.0.0.1:9000"});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value().command, "recall");
    EXPECT_EQ(r.value().port, 9000);
    EXPECT_EQ(r.value().args, (std::vector<std::string>{"4"}));
}
