/*
 * Turns the simulator's command line into a SimOptions value. Parse walks the arguments once,
 * takes each value from after the '=' or from the next argument, and converts it with strict
 * helpers that write their result only on success. Settings gather in a local copy that replaces
 * the caller's only when the whole line is good. Usage repeats ranges and defaults as plain text,
 * so a limit changed in Parse has to be changed there too.
 */
#include "SimOptions.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>

namespace kv90 {

namespace {

// Accepts the text only if from_chars consumes all of it, so an empty text, a leading blank or
// plus sign, "12x" and a number too large for long long all fail. Both limits are inclusive, and
// *out stays as it was on failure.
bool ToInt(const std::string& text, long long min, long long max, long long* out) {
    long long v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || v < min || v > max) return false;
    *out = v;
    return true;
}

bool ToFraction(const std::string& text, double* out) {
    // strtod stops at the terminator of an empty text without converting anything, which the test
    // below would take for a good 0.
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Written as a negated range so that "nan", for which both comparisons are false, is refused
    // as well.
    if (*end != '\0' || !(v >= 0.0 && v <= 1.0)) return false;
    *out = v;
    return true;
}

bool ToIp(const std::string& text, std::array<uint8_t, 4>* out) {
    std::array<uint8_t, 4> ip{};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t dot = text.find('.', start);
        // The first three parts must end at a dot and the fourth must not have one, which refuses
        // both "1.2.3" and "1.2.3.4.5".
        if ((i < 3) != (dot != std::string::npos)) return false;
        long long v = 0;
        if (!ToInt(text.substr(start, i < 3 ? dot - start : std::string::npos), 0, 255, &v))
            return false;
        ip[i] = uint8_t(v);
        start = dot + 1;
    }
    *out = ip;
    return true;
}

} // namespace

const char* SimOptions::Usage() {
    return "usage: kv90mix-sim [options]\n"
           "  --port N            listen on 127.0.0.1:N (default 9761; 0 picks a free port)\n"
           "  --pty               also serve a pseudo-terminal\n"
           "  --id TEXT           identification text (default \"KV-90MIX V010 20150725\")\n"
           "  --address A         the box's address, 1..252 (default 1)\n"
           "  --locked PASSWORD   start locked with this password (1 to 4 characters)\n"
           "  --module-ip a.b.c.d network module address (default 192.168.2.1)\n"
           "  --network-module 0|1  whether the box has a network module (default 1)\n"
           "  --factory-locked 0|1  refuse the return to factory state (default 0)\n"
           "  --presets N         user presets stored at start, 0..16 (default 0)\n"
           "  --seed S            seed of the fault choices (default 1)\n"
           "  --drop P            ignore this fraction of received frames (0..1)\n"
           "  --delay MS          answer this many milliseconds late\n"
           "  --corrupt P         damage this fraction of replies (0..1)\n"
           "  --silent-after N    stop answering after N frames\n"
           "  --baud B            pace replies at the wire time of B baud\n";
}

bool SimOptions::Parse(const std::vector<std::string>& args, SimOptions* out, std::string* error) {
    SimOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only the first '=' splits, so "--id=a=b" gives the value "a=b". A name without the
        // double dash is left whole, so "-h=1" ends as an unknown option.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        if (name == "--pty" || name == "--help" || name == "-h") {
            if (hasValue) {
                *error = name + " takes no value";
                return false;
            }
            (name == "--pty" ? o.pty : o.help) = true;
            // The loop goes on after --help, so a bad option later in the line still fails the
            // parse.
            continue;
        }
        // Every name here needs a branch in the chain below; a name without one would have its
        // value consumed and then ignored.
        static const char* const kValued[] = {"--port",           "--id",        "--address",
                                              "--locked",         "--module-ip", "--network-module",
                                              "--factory-locked", "--presets",   "--seed",
                                              "--drop",           "--corrupt",   "--delay",
                                              "--silent-after",   "--baud"};
        if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued)) {
            *error = "unknown option '" + name + "'";
            return false;
        }
        // hasValue, not an empty value, decides this: "--id=" is refused for its empty text
        // instead of swallowing the next argument.
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                *error = name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so "--id --pty" sets the id to
            // "--pty".
            value = args[++i];
        }
        long long v = 0;
        auto bad = [&](const char* what) {
            *error = "bad value '" + value + "' for " + name + ": " + what;
            return false;
        };
        if (name == "--port") {
            if (!ToInt(value, 0, 65535, &v)) return bad("expected 0..65535");
            o.port = int(v);
        } else if (name == "--id") {
            if (value.empty() || value.size() > 254) return bad("expected 1 to 254 characters");
            o.box.id = value;
        } else if (name == "--address") {
            if (!ToInt(value, 1, 252, &v)) return bad("expected 1..252");
            o.box.address = uint8_t(v);
        } else if (name == "--locked") {
            if (value.empty() || value.size() > 4) return bad("expected 1 to 4 characters");
            o.box.lockPassword = value;
        } else if (name == "--module-ip") {
            if (!ToIp(value, &o.box.moduleIp)) return bad("expected a.b.c.d");
        } else if (name == "--network-module" || name == "--factory-locked") {
            if (!ToInt(value, 0, 1, &v)) return bad("expected 0 or 1");
            (name == "--network-module" ? o.box.networkModule : o.box.factoryLocked) = v != 0;
        } else if (name == "--presets") {
            if (!ToInt(value, 0, 16, &v)) return bad("expected 0..16");
            o.box.presets = int(v);
        } else if (name == "--seed") {
            if (!ToInt(value, 0, 0xFFFFFFFFLL, &v)) return bad("expected 0..4294967295");
            o.faults.seed = uint32_t(v);
        } else if (name == "--drop" || name == "--corrupt") {
            if (!ToFraction(value, name == "--drop" ? &o.faults.drop : &o.faults.corrupt))
                return bad("expected a fraction 0..1");
        } else if (name == "--delay") {
            if (!ToInt(value, 0, 600000, &v)) return bad("expected 0..600000 milliseconds");
            o.faults.delayMs = int(v);
        } else if (name == "--silent-after") {
            if (!ToInt(value, 0, 1LL << 62, &v)) return bad("expected a frame count >= 0");
            o.faults.silentAfter = v;
        } else if (name == "--baud") {
            if (!ToInt(value, 50, 4000000, &v)) return bad("expected 50..4000000");
            o.faults.baud = int(v);
        }
    }
    *out = o;
    return true;
}

} // namespace kv90
