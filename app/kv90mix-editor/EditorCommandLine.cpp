/*
 * Turns the words of the command line into an EditorOptions. The constructor declares the options
 * on a CLI11 app, and their callbacks write into options_ while Parse runs; serial ports are
 * gathered as std::string in serialPorts_ and converted to Qt strings afterwards. The help
 * formatter and ParseArgs both take the synopsis from SynopsisOf, so the two agree. Options()
 * describes the wanted start only after a Parse that returned nothing.
 */
#include "EditorCommandLine.h"

#include "HelpFormatter.h"
#include "TcpAddress.h"

#include <CLI/CLI.hpp>
#include <cstdlib>

#ifndef KV90MIX_VERSION
#define KV90MIX_VERSION "unknown"
#endif

namespace kv90 {

namespace {
// Both ends are allowed values. The help and the error message of --scale spell the numbers out as
// text, so a change here has to be made there too.
constexpr double kLeastScale = 0.5, kMostScale = 4.0;
} // namespace

EditorCommandLine::EditorCommandLine()
    : app_(std::make_unique<CLI::App>(
          "The desktop editor of the KV-90MIX karaoke DSP box: it finds a box over USB, "
          "Ethernet or RS-232, reads it into the window and edits every parameter live. "
          "Without a box it works as a demonstrator.",
          "kv90mix-editor")) {
    // The formatter keeps this pointer for as long as app_ lives, so the object must stay at its
    // address; the deleted copy operations see to that.
    app_->formatter(std::make_shared<cmdline::HelpFormatter>(
        [this](const CLI::App& command, bool compact) { return SynopsisOf(command, compact); }));
    // CLI11 copies these defaults into an option when it is added, so this must come before the
    // options below. With TakeLast a repeated option is no error: "--scale 1 --scale 2" gives 2.
    app_->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app_->set_version_flag("--version", std::string("kv90mix-editor ") + KV90MIX_VERSION);
    app_->footer("Exit codes: 0 closed, or the screenshots written; 1 the screenshots could not "
                 "be taken; 2 bad usage.");

    app_->add_option_function<std::string>(
            "--tcp",
            [this](const std::string& v) {
                // The port passed in comes from a fresh EditorOptions, so it does not depend on
                // what options_ holds at that moment.
                const cmdline::TcpAddress address =
                    cmdline::ParseTcpAddress(v, EditorOptions{}.port);
                options_.linkIp = address.ip;
                options_.port = address.port;
            },
            "the box's network address the scan tries (default 192.168.2.1, port 9761 unless "
            "given)")
        ->type_name("HOST[:PORT]");
    // A vector option would take several words after one --serial; allow_extra_args(false) limits
    // it to one, and TakeAll replaces the TakeLast default so that "--serial a --serial b" keeps
    // both.
    app_->add_option("--serial", serialPorts_,
                     "a serial port the scan tries as well, a pseudo-terminal too; may be given "
                     "more than once")
        ->type_name("PORT")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cmdline::Check(app_->get_option("--serial"), [](const std::string& v) {
        return v.empty() ? "--serial needs a port name" : "";
    });
    cmdline::Choices(app_->add_option_function<std::string>(
                         "--lang",
                         [this](const std::string& v) {
                             // The last branch takes whatever the first two do not, which is zh_CN
                             // among the listed choices. A language added to that list needs a
                             // branch here, or it would start as ChineseGB.
                             options_.language = v == "en"      ? Language::English
                                                 : v == "zh_TW" ? Language::ChineseBIG5
                                                                : Language::ChineseGB;
                         },
                         "the language at start: zh_CN Simplified Chinese (the default), zh_TW "
                         "Traditional Chinese, en English"),
                     {"zh_CN", "zh_TW", "en"}, "language");
    app_->add_option_function<std::string>(
            "--screenshots",
            [this](const std::string& v) { options_.screenshotDir = QString::fromStdString(v); },
            "link as usual, then write one PNG image of the window per page into DIR "
            "(page-0-InA.png ... page-8-gain.png) and exit")
        ->type_name("DIR");
    cmdline::Check(app_->get_option("--screenshots"), [](const std::string& v) {
        return v.empty() ? "--screenshots needs a folder" : "";
    });
    app_->add_option_function<std::string>(
            "--scale",
            [this](const std::string& v) { options_.scale = std::strtod(v.c_str(), nullptr); },
            "draw the window at this scale, as a high-resolution screen does (1.25, 1.5, 2; "
            "0.5 to 4); the screenshots are then taken at it")
        ->type_name("FACTOR");
    // The whole text must be a number: "1.5x" leaves end at the x and is refused. "nan" does
    // parse, but fails both range comparisons.
    cmdline::Check(app_->get_option("--scale"), [](const std::string& v) -> std::string {
        char* end = nullptr;
        const double f = std::strtod(v.c_str(), &end);
        const bool number = !v.empty() && end && *end == '\0';
        return number && f >= kLeastScale && f <= kMostScale
                   ? ""
                   : "--scale needs a factor from 0.5 to 4, not '" + v + "'";
    });
}

// Defined here because unique_ptr needs the complete CLI::App to delete it, and this file includes
// CLI11.
EditorCommandLine::~EditorCommandLine() = default;

cmdline::Synopsis EditorCommandLine::SynopsisOf(const CLI::App& command, bool compact) const {
    return cmdline::CommandSynopsis(command, {}, compact);
}

std::optional<int> EditorCommandLine::Parse(const std::vector<std::string>& args, std::ostream& out,
                                            std::ostream& err) {
    // The callbacks touch only the options that were given, so without this reset values from an
    // earlier Parse would remain.
    options_ = {};
    serialPorts_.clear();
    const auto code =
        cmdline::ParseArgs(*app_, args, out, err, [this](const CLI::App& command, bool compact) {
            return SynopsisOf(command, compact);
        });
    for (const std::string& port : serialPorts_)
        options_.serialPorts << QString::fromStdString(port);
    // An address named on the command line is where the box is: look there at once instead of
    // giving an unseen box time to come up.
    if (options_.linkIp || !options_.serialPorts.isEmpty()) options_.timings.startConnect = 0;
    return code;
}

} // namespace kv90
