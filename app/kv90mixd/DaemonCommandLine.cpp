/*
 * Declares the daemon's options on a CLI11 app and turns arguments into DaemonOptions. The
 * constructor registers callbacks that write into options_; Parse resets that struct and then lets
 * cmdline::ParseArgs run them. SynopsisOf supplies the usage text to both the help formatter and
 * ParseArgs, so the two agree.
 */
#include "DaemonCommandLine.h"

#include "HelpFormatter.h"
#include "UsageError.h"
#include "venue/VenueConfig.h"

#include <CLI/CLI.hpp>
#include <charconv>

#ifndef KV90MIX_VERSION
#define KV90MIX_VERSION "unknown"
#endif

namespace kv90 {

DaemonCommandLine::DaemonCommandLine()
    : app_(std::make_unique<CLI::App>(
          "The venue controller of KV-90MIX boxes: keeps every room's box linked and serves the "
          "rooms by parameter path over HTTP and WebSocket. It prints LISTENING HOST:PORT when "
          "ready and stops on SIGINT or SIGTERM.",
          "kv90mixd")) {
    // The formatter and the option callbacks capture this, so they are valid only while this
    // object stays at its address.
    app_->formatter(std::make_shared<cmdline::HelpFormatter>(
        [this](const CLI::App& command, bool compact) { return SynopsisOf(command, compact); }));
    // Has to come before the options are added, because CLI11 copies these defaults into each
    // option as it is created. With it, a repeated option takes its last value instead of being an
    // error.
    app_->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app_->set_version_flag("--version", std::string("kv90mixd ") + KV90MIX_VERSION);
    app_->footer("Exit codes: 0 stopped by a signal, or the venue file is fine (--check); 1 the "
                 "listen address could not be had; 2 bad usage, or a fault in the venue file or "
                 "the files it names.");
    app_->add_option_function<std::string>(
            "-c,--config", [this](const std::string& v) { options_.configPath = v; },
            std::string("the venue file (default ") + venue::kDefaultVenueFile + ")")
        ->type_name("FILE");
    cmdline::Check(app_->get_option("--config"), [](const std::string& v) {
        return v.empty() ? "--config needs a file name" : "";
    });
    app_->add_option_function<std::string>(
            "--port",
            [this](const std::string& v) {
                // from_chars skips no spaces and accepts no plus sign, and p != end rejects
                // trailing text: "80x" stops at the x and fails. "70000" parses but fails the
                // range test, while a number too big for int is caught through ec.
                int port = -1;
                const char* end = v.data() + v.size();
                const auto [p, ec] = std::from_chars(v.data(), end, port);
                if (ec != std::errc() || p != end || port < 0 || port > 65535)
                    throw cmdline::UsageError("bad value '" + v +
                                              "' for --port: expected 0..65535");
                options_.port = uint16_t(port);
            },
            "listen on this port instead of the venue file's (0 picks a free port)")
        ->type_name("N");
    // The flag is bound to this member by reference, so options_ may be assigned to but must not
    // move.
    app_->add_flag("--check", options_.check,
                   "check the venue file and the files it names, then exit");
}

// Defined here, where CLI11's header makes CLI::App a complete type that the unique_ptr can
// delete.
DaemonCommandLine::~DaemonCommandLine() = default;

cmdline::Synopsis DaemonCommandLine::SynopsisOf(const CLI::App& command, bool compact) const {
    return cmdline::CommandSynopsis(command, {}, compact);
}

std::optional<int> DaemonCommandLine::Parse(const std::vector<std::string>& args, std::ostream& out,
                                            std::ostream& err) {
    // Clears what an earlier Parse left behind, such as a port, before the default path is set.
    options_ = {};
    options_.configPath = venue::kDefaultVenueFile;
    return cmdline::ParseArgs(*app_, args, out, err, [this](const CLI::App& command, bool compact) {
        return SynopsisOf(command, compact);
    });
}

} // namespace kv90
