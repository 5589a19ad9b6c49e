/*
 * Turns the words of the command line into a SimOptions. Small converters check a text completely
 * before they write the result; Valued and the local helper number wrap them into CLI11 options
 * that throw a UsageError naming the expected form. The constructor declares the options in two
 * groups, the box and its faults, and the callbacks store straight into options_ while Parse runs.
 * Because they hold references into this object, it must stay in place for as long as app_ is
 * used.
 */
#include "SimCommandLine.h"

#include "HelpFormatter.h"
#include "UsageError.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdlib>

#ifndef KV90MIX_VERSION
#define KV90MIX_VERSION "unknown"
#endif

namespace kv90 {

namespace {

// Takes the text only if all of it is a decimal number within min and max, both included.
// from_chars skips no spaces and accepts no plus sign, and it reports empty or overflowing text
// through ec; "80x" fails because p stops before end. On failure *out keeps its old value.
bool ToInt(const std::string& text, long long min, long long max, long long* out) {
    long long v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || v < min || v > max) return false;
    *out = v;
    return true;
}

bool ToFraction(const std::string& text, double* out) {
    // strtod would leave end at the terminating zero for an empty text too, so without this line
    // "" would pass as 0.0.
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well; v < 0.0 || v > 1.0 would let it through.
    if (*end != '\0' || !(v >= 0.0 && v <= 1.0)) return false;
    *out = v;
    return true;
}

// Builds the address in a local array, so *out changes only when all four parts are good.
bool ToIp(const std::string& text, std::array<uint8_t, 4>* out) {
    std::array<uint8_t, 4> ip{};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t dot = text.find('.', start);
        // The first three parts must be followed by a dot and the fourth must not: "1.2.3" fails
        // at i = 2, "1.2.3.4.5" at i = 3.
        if ((i < 3) != (dot != std::string::npos)) return false;
        long long v = 0;
        // An empty part, as in "1..2.3", is refused here because ToInt takes no empty text.
        if (!ToInt(text.substr(start, i < 3 ? dot - start : std::string::npos), 0, 255, &v))
            return false;
        ip[size_t(i)] = uint8_t(v);
        // After the fourth part dot is npos and this wraps to 0, which is well defined for size_t
        // and not used, since the loop ends.
        start = dot + 1;
    }
    *out = ip;
    return true;
}

// An option whose value `take` reads into the options; when it cannot, the value is refused
// with what was expected.
void Valued(CLI::App& app, const std::string& name, const std::string& type,
            const std::string& description, const std::string& expected,
            std::function<bool(const std::string&)> take) {
    // The callback runs during Parse, long after Valued has returned, so it owns copies of name
    // and expected and the moved-in take.
    app.add_option_function<std::string>(
           name,
           [name, expected, take = std::move(take)](const std::string& v) {
               if (!take(v))
                   throw cmdline::UsageError("bad value '" + v + "' for " + name + ": expected " +
                                             expected);
           },
           description)
        ->type_name(type);
}

} // namespace

SimCommandLine::SimCommandLine()
    : app_(std::make_unique<CLI::App>(
          "A software KV-90MIX: speaks the box's protocol on 127.0.0.1 and, on request, on a "
          "pseudo-terminal, keeps its parameters and presets, and injects faults that repeat "
          "exactly with --seed. It prints LISTENING 127.0.0.1:PORT (and PTY PATH) when ready "
          "and stops on SIGINT or SIGTERM.",
          "kv90mix-sim")) {
    // The formatter keeps this pointer, one more reason why the class is not copyable.
    app_->formatter(std::make_shared<cmdline::HelpFormatter>(
        [this](const CLI::App& command, bool compact) { return SynopsisOf(command, compact); }));
    // Options take over these defaults when they are added, so this has to precede them. A
    // repeated option then counts with its last value.
    app_->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app_->set_version_flag("--version", std::string("kv90mix-sim ") + KV90MIX_VERSION);
    app_->footer("Exit codes: 0 stopped by a signal; 2 bad usage, or the port or pseudo-terminal "
                 "could not be opened.");
    CLI::App& a = *app_;
    // The callbacks below capture the member options_ through this reference, not the local name,
    // so they stay valid after the constructor ends.
    SimOptions& o = options_;
    // A whole number in [lo, hi], stored by `store`.
    auto number = [&](const char* name, const char* type, const char* description, long long lo,
                      long long hi, const char* expected, std::function<void(long long)> store) {
        // lo, hi and store are captured by value because they are parameters of number and gone by
        // the time the callback runs.
        Valued(a, name, type, description, expected, [lo, hi, store](const std::string& t) {
            long long n = 0;
            if (!ToInt(t, lo, hi, &n)) return false;
            store(n);
            return true;
        });
    };

    const char* box = "The box";
    // Each range given to number also has to fit the type its store casts to, as 0..65535 fits an
    // int here; the cast itself checks nothing.
    number("--port", "N", "listen on 127.0.0.1:N (default 9761; 0 picks a free port)", 0, 65535,
           "0..65535", [&o](long long n) { o.port = int(n); });
    a.add_flag("--pty", o.pty, "also serve a pseudo-terminal");
    Valued(a, "--id", "TEXT", "identification text (default \"KV-90MIX V010 20150725\")",
           "1 to 254 characters", [&o](const std::string& t) {
               if (t.empty() || t.size() > 254) return false;
               o.box.id = t;
               return true;
           });
    number("--address", "A", "the box's address, 1..252 (default 1)", 1, 252, "1..252",
           [&o](long long n) { o.box.address = uint8_t(n); });
    Valued(a, "--locked", "PASSWORD", "start locked with this password (1 to 4 characters)",
           "1 to 4 characters", [&o](const std::string& t) {
               if (t.empty() || t.size() > 4) return false;
               o.box.lockPassword = t;
               return true;
           });
    Valued(a, "--module-ip", "A.B.C.D", "the network module's address (default 192.168.2.1)",
           "a.b.c.d", [&o](const std::string& t) { return ToIp(t, &o.box.moduleIp); });
    number("--network-module", "0|1", "whether the box has a network module (default 1)", 0, 1,
           "0 or 1", [&o](long long n) { o.box.networkModule = n != 0; });
    number("--factory-locked", "0|1", "refuse the return to the factory state (default 0)", 0, 1,
           "0 or 1", [&o](long long n) { o.box.factoryLocked = n != 0; });
    number("--presets", "N", "user presets stored at start, 0..16 (default 0)", 0, 16, "0..16",
           [&o](long long n) { o.box.presets = int(n); });
    // Moves every option declared so far under the box heading, so its place matters: an option
    // added above this loop joins the box group, one added below it does not.
    for (CLI::Option* opt : a.get_options())
        if (opt->get_name() != "--help" && opt->get_name() != "--version") opt->group(box);

    const char* faults = "Faults (repeatable with --seed)";
    // The upper bound is the largest uint32_t, so the cast keeps every accepted seed unchanged.
    number("--seed", "S", "seed of the fault choices (default 1)", 0, 0xFFFFFFFFLL, "0..4294967295",
           [&o](long long n) { o.faults.seed = uint32_t(n); });
    Valued(a, "--drop", "P", "ignore this fraction of received frames (0..1)", "a fraction 0..1",
           [&o](const std::string& t) { return ToFraction(t, &o.faults.drop); });
    number("--delay", "MS", "answer this many milliseconds late", 0, 600000,
           "0..600000 milliseconds", [&o](long long n) { o.faults.delayMs = int(n); });
    Valued(a, "--corrupt", "P", "damage this fraction of replies (0..1)", "a fraction 0..1",
           [&o](const std::string& t) { return ToFraction(t, &o.faults.corrupt); });
    // The upper bound only keeps the count inside long long; the message therefore names just the
    // lower one.
    number("--silent-after", "N", "stop answering after N frames", 0, 1LL << 62,
           "a frame count >= 0", [&o](long long n) { o.faults.silentAfter = n; });
    number("--baud", "B", "pace replies at the wire time of B baud", 50, 4000000, "50..4000000",
           [&o](long long n) { o.faults.baud = int(n); });
    number("--ack-only", "CODE",
           "answer frames with this command code by a plain acknowledge and ignore them "
           "(a box that takes a request for something else)",
           0, 255, "a command code 0..255", [&o](long long n) { o.faults.ackOnlyCode = int(n); });
    // A new fault option must be added to this list to appear under the heading. get_option throws
    // for a name that was not declared, so a renamed option must be renamed here too.
    for (const char* name :
         {"--seed", "--drop", "--delay", "--corrupt", "--silent-after", "--baud", "--ack-only"})
        a.get_option(name)->group(faults);
}

// Defined where CLI::App is complete, as unique_ptr needs for deleting it.
SimCommandLine::~SimCommandLine() = default;

cmdline::Synopsis SimCommandLine::SynopsisOf(const CLI::App& command, bool compact) const {
    return cmdline::CommandSynopsis(command, {}, compact);
}

std::optional<int> SimCommandLine::Parse(const std::vector<std::string>& args, std::ostream& out,
                                         std::ostream& err) {
    // Assigns new values into the same object, so the references held by the callbacks stay good
    // and nothing from an earlier Parse is left.
    options_ = {};
    return cmdline::ParseArgs(*app_, args, out, err, [this](const CLI::App& command, bool compact) {
        return SynopsisOf(command, compact);
    });
}

} // namespace kv90
