/*
 * Builds one CLI11 command tree and turns a list of words into either a file command ready to run
 * or a request for a box. The constructor declares the options and commands. Their values land in
 * shared member fields, and the chosen command's callback then gathers those fields into
 * fileCommand_ or device_. ParseAs resets the fields before each parse, so one object can take
 * line after line. File commands refuse a medium or password, while box commands demand exactly
 * one medium unless the line belongs to a script. Callers look at the returned code first, then at
 * Device(), and only then call RunFileCommand.
 */
#include "CommandLine.h"

#include "CurveCommand.h"
#include "DeviceChecks.h"
#include "EqCommands.h"
#include "FileCommands.h"
#include "HelpFormatter.h"
#include "ParamCommands.h"
#include "TcpAddress.h"
#include "UsageError.h"
#include "link/NetworkAddress.h"
#include "model/UnitImage.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#ifndef KV90MIX_VERSION
#define KV90MIX_VERSION "unknown"
#endif

namespace kv90::cli {

namespace {

using cmdline::UsageError;

constexpr const char* kFileGroup = "Files (no box needed)";
// More than a help heading: SynopsisOf compares a command's group with this text to decide whether
// the link options belong in front of it, so a box command has to be declared with this same
// constant.
constexpr const char* kBoxGroup = "Box commands (after --tcp, --serial or --usb)";

// Reads an unsigned decimal and returns nothing for an empty text, a sign, a space or any other
// non-digit. The limit of five characters keeps v at 99999 or less, so the multiplication cannot
// overflow. Leading zeros are accepted: "007" gives 7, while "000007" is too long.
std::optional<int> Number(const std::string& text, int lo, int hi) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

// Turns the optional problem into the form the checks here use, where an empty string means the
// value is accepted. Both --password and the lock command use it, so they agree on which passwords
// are possible.
std::string PasswordReason(const std::string& v) {
    return PasswordProblem(v).value_or("");
}

} // namespace

CommandLine::CommandLine()
    : app_(std::make_unique<CLI::App>("Inspect, compare and chart KV-90MIX preset and unit "
                                      "files, and drive a box over TCP, serial or USB.",
                                      "kv90mix")) {
    // Set before the commands are added: they inherit the layout and the fall-through, so the
    // link options may also follow a box command.
    app_->formatter(std::make_shared<cmdline::HelpFormatter>(
        [this](const CLI::App& command, bool compact) { return SynopsisOf(command, compact); }));
    app_->fallthrough();
    // An option given twice keeps its last value instead of being an error: "--retries 2 --retries
    // 5" gives 5. CLI11 copies these defaults into an option when it is added, so this has to come
    // before the first declaration.
    app_->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app_->require_subcommand(1);
    app_->set_version_flag("--version", std::string("kv90mix ") + KV90MIX_VERSION);
    app_->footer(
        "Exit codes: 0 done; 1 the box failed or did not take a value (set), or the files differ "
        "(prs diff, unt diff, diff); "
        "2 bad usage or a bad file.\n"
        "'kv90mix COMMAND --help' shows a command's arguments and options.");
    // The order matters: DeclareParamCommands looks up the unt command to add a diff to it, and
    // CLI11 throws if DeclareFileCommands has not created it yet.
    DeclareLinkOptions();
    DeclareFileCommands();
    DeclareCurve();
    DeclareBoxCommands();
    DeclareParamCommands();
}

// Defined here, where CLI::App is a complete type, because the unique_ptr needs that to delete it.
CommandLine::~CommandLine() = default;

void CommandLine::DeclareLinkOptions() {
    const char* group = "Linking to a box";
    auto* tcp = app_->add_option_function<std::string>(
        "--tcp",
        [this](const std::string& v) {
            // A host without a port gets the port of a default-constructed request. The text is
            // parsed before link_ is touched, so an exception from the parser leaves the link
            // settings as they were.
            const cmdline::TcpAddress address = cmdline::ParseTcpAddress(v, DeviceRequest{}.port);
            link_.medium = DeviceRequest::Medium::Tcp;
            link_.ip = address.ip;
            link_.port = address.port;
        },
        "link over TCP to the box's network module (port 9761 unless given)");
    tcp->type_name("HOST[:PORT]")->group(group);
    auto* serial = app_->add_option_function<std::string>(
        "--serial",
        [this](const std::string& v) {
            link_.medium = DeviceRequest::Medium::Serial;
            link_.serialPort = v;
        },
        "link over this serial port (115200 baud, 8 data bits, no parity, 1 stop bit)");
    serial->type_name("PORT")->group(group);
    auto* usb = app_->add_flag_callback(
        "--usb", [this] { link_.medium = DeviceRequest::Medium::Usb; },
        "link over USB (the box's HID device, vendor 0x0168, product 0x0821)");
    usb->group(group);
    auto* password = app_->add_option_function<std::string>(
        "--password",
        [this](const std::string& v) {
            // The source is kept beside the password, so whoever handles the request can tell one
            // given as an option from one obtained another way.
            link_.password = v;
            link_.passwordFrom = DeviceRequest::PasswordFrom::CommandLine;
        },
        "unlock a locked box with this password (others can see it in the process list; "
        "KV90MIX_PASSWORD or the prompt keep it out of sight)");
    cmdline::Check(password, PasswordReason)->type_name("PASSWORD")->group(group);
    // The callback dereferences Number without testing it. That relies on the check attached
    // below, which must use the same range 0..20 and refuses a bad value first.
    auto* retries = app_->add_option_function<std::string>(
        "--retries", [this](const std::string& v) { link_.retries = *Number(v, 0, 20); },
        "link again this many times when the link to the box is lost (default 3)");
    cmdline::Check(retries,
                   [](const std::string& v) {
                       return Number(v, 0, 20) ? "" : "--retries takes a number 0..20";
                   })
        ->type_name("N")
        ->group(group);
    app_->add_flag_callback(
            "--force", [this] { link_.replaceReadOnly = true; },
            "replace an output file even when it is read-only")
        ->group(group);
    // SynopsisOf prints the media in this order and GivenLinkOption reports the first one given in
    // it. The options are owned by app_; these are plain pointers to them. --retries and --force
    // are not recorded here, so the tests for a given link option do not see them.
    media_ = {tcp, serial, usb};
    password_ = password;
}

// Binds a required argument to one of the two slots in positional_, which all commands share since
// a line names just one of them. The index must be 0 or 1. Declare a command's arguments in index
// order from 0 without gaps: CLI11 fills them in order of declaration, and BoxCommand copies the
// leading slots.
CLI::Option* CommandLine::Positional(CLI::App* command, size_t index, const std::string& name,
                                     const std::string& description) {
    return command->add_option(name, positional_[index], description)->required();
}

// Returns the option to name in an error message: the first medium given, otherwise the password,
// otherwise null. With both --usb and --password on the line, the result is --usb.
const CLI::Option* CommandLine::GivenLinkOption() const {
    for (const CLI::Option* o : media_)
        if (o->count() > 0) return o;
    return password_->count() > 0 ? password_ : nullptr;
}

// Called first in the callback of each file command. Command callbacks run after the whole line is
// parsed, so a link option is noticed whether it stands before or after the command.
void CommandLine::RefuseLinkOptions() const {
    if (const CLI::Option* given = GivenLinkOption())
        throw UsageError(given->get_name() + " is for the box commands");
}

void CommandLine::DeclareFileCommands() {
    CLI::App* prs = app_->add_subcommand("prs", "preset files (.prs)");
    prs->group(kFileGroup)->require_subcommand(1);

    CLI::App* created = prs->add_subcommand("new", "write the factory default preset");
    Positional(created, 0, "FILE.prs", "preset file: where the preset is written")
        ->type_name("FILE.prs");
    created->callback([this] {
        RefuseLinkOptions();
        // The values are copied into the closure instead of being read through this, so the stored
        // command keeps what its own line gave. The other file commands follow the same pattern.
        fileCommand_ = [file = positional_[0]](std::ostream& out, std::ostream& err) {
            return PresetNew(file, out, err);
        };
    });

    CLI::App* show = prs->add_subcommand("show", "print every parameter in physical units");
    Positional(show, 0, "FILE.prs", "preset file: the preset to print")->type_name("FILE.prs");
    show->add_flag("--json", json_, "print the stored integers as JSON, in layout order");
    show->callback([this] {
        RefuseLinkOptions();
        fileCommand_ = [file = positional_[0], json = json_](std::ostream& out, std::ostream& err) {
            return PresetShow(file, json, out, err);
        };
    });

    CLI::App* diff =
        prs->add_subcommand("diff", "list the parameters that differ (exit code 1 when any do)");
    Positional(diff, 0, "A.prs", "first preset file: the one compared")->type_name("FILE.prs");
    Positional(diff, 1, "B.prs", "second preset file: the one compared with")
        ->type_name("FILE.prs");
    diff->callback([this] {
        RefuseLinkOptions();
        // Slot 0 is the file compared and slot 1 the one compared with; the order is passed on
        // unchanged to PresetDiff.
        fileCommand_ = [a = positional_[0], b = positional_[1]](std::ostream& out,
                                                                std::ostream& err) {
            return PresetDiff(a, b, out, err);
        };
    });

    DeclareEqCommands(prs);

    CLI::App* unt = app_->add_subcommand("unt", "unit files (.unt)");
    unt->group(kFileGroup)->require_subcommand(1);
    CLI::App* unitShow =
        unt->add_subcommand("show", "print the system block and the 17 preset records");
    Positional(unitShow, 0, "FILE.unt", "unit file: the unit file to print")->type_name("FILE.unt");
    unitShow->add_flag("--json", json_, "print as JSON");
    unitShow->callback([this] {
        RefuseLinkOptions();
        fileCommand_ = [file = positional_[0], json = json_](std::ostream& out, std::ostream& err) {
            return UnitShow(file, json, out, err);
        };
    });
}

// Adds the two filter-list commands under prs. It needs the prs command from the caller, and both
// commands take their channel and output set through ChannelOptions, so the fields channel_ and
// set_ are filled the same way for each.
void CommandLine::DeclareEqCommands(CLI::App* prs) {
    CLI::App* import = prs->add_subcommand(
        "import-eq", "set a channel's bands from a room-measurement program's or system "
                     "equaliser's filter list, and report how each filter was placed");
    Positional(import, 0, "IN.prs", "preset file: the preset whose other settings are kept")
        ->type_name("FILE.prs");
    ChannelOptions(import);
    import
        ->add_option("--from", from_,
                     "the filter list (measurement-program filter settings or equaliser "
                     "configuration text)")
        ->type_name("FILE")
        ->required();
    import->add_option("-o,--output", output_, "where the changed preset is written")
        ->type_name("FILE.prs")
        ->required();
    import->add_flag("--json", json_, "print the report as JSON");
    import->callback([this] {
        RefuseLinkOptions();
    ImportEqRequest r;
    r.preset = positional_[0];
    // Dereferenced without a test because --channel is required and limited to the names in
    // kChannelSuffix. If the accepted names and ChannelOfName ever disagreed, this would read an
    // empty optional.
    r.channel = *ChannelOfName(channel_);
    r.from = from_;
    r.set = OutputSetOfName(set_);
    r.output = output_;
    r.json = json_;
    fileCommand_ = [r](std::ostream& out, std::ostream& err) { return ImportEq(r, out, err); };
});

CLI::App* exported = prs->add_subcommand(
    "export-eq", "print a channel's bands as a filter list for a system equaliser (apo) or "
                 "a room-measurement program (rew)");
Positional(exported, 0, "FILE.prs", "preset file: the preset to read")->type_name("FILE.prs");
ChannelOptions(exported);
cmdline::Choices(exported->add_option("--format", format_, "the text written (default: apo)"),
                 {"apo", "rew"}, "format");
exported->callback([this] {
    RefuseLinkOptions();
    ExportEqRequest r;
    r.preset = positional_[0];
    r.channel = *ChannelOfName(channel_);
    r.set = OutputSetOfName(set_);
    // format_ stays empty when --format is absent, and anything other than "rew" selects Apo. This
    // line is therefore what makes apo the default promised in the help text.
    r.format = format_ == "rew" ? EqFormat::Rew : EqFormat::Apo;
    fileCommand_ = [r](std::ostream& out, std::ostream& err) { return ExportEq(r, out, err); };
});
} // namespace kv90::cli

void CommandLine::ChannelOptions(CLI::App* command) {
    // The accepted names are taken from kChannelSuffix itself, so a change to that array reaches
    // the check without an edit here.
    const std::vector<std::string> channels(std::begin(kChannelSuffix), std::end(kChannelSuffix));
    cmdline::Choices(command->add_option("--channel", channel_, "the channel"), channels, "channel")
        ->required();
    cmdline::Choices(
        command->add_option("--set", set_, "the output set (default: the one the preset selects)"),
        {"voice", "dance"}, "output set");
}

// Uses slot 0 for the file and the shared channel options, then packs everything into a
// CurveRequest. The chart is computed when RunFileCommand is called, not during the parse.
void CommandLine::DeclareCurve() {
    CLI::App* curve = app_->add_subcommand(
        "curve", "a channel's total EQ response from a preset file: 4096 lines of index, "
                 "frequency in Hz and level in dB");
    curve->group(kFileGroup);
    Positional(curve, 0, "FILE.prs", "preset file: the preset to chart")->type_name("FILE.prs");
    ChannelOptions(curve);
    curve->add_flag("--csv", csv_, "begin with a header line");
    curve->callback([this] {
        RefuseLinkOptions();
        CurveRequest r;
        r.file = positional_[0];
        r.channel = *ChannelOfName(channel_);
        r.set = OutputSetOfName(set_);
        r.csv = csv_;
        fileCommand_ = [r](std::ostream& out, std::ostream& err) { return RunCurve(r, out, err); };
    });
}

// Declares a command that ends up as a DeviceRequest in device_ instead of a closure. The callback
// starts from a copy of link_, so the medium, password and retries of the line travel with the
// command. The optional check runs first, so a bad path or assignment is reported before a missing
// medium.
CLI::App* CommandLine::BoxCommand(const std::string& name, const std::string& description,
                                  std::function<void()> check) {
    CLI::App* command = app_->add_subcommand(name, description);
    command->group(kBoxGroup);
    command->callback([this, command, name, check] {
        if (check) check();
        DeviceRequest r = link_;
        r.command = name;
        // Counts the arguments the command declared, leaving out options with a dash name. For
        // "store 3 ROCK" the count is 2 and args becomes "3", "ROCK"; for info it is 0 and args
        // stays empty. The count must not exceed the two slots, or the copy would run past the
        // array.
        const size_t count =
            command->get_options([](const CLI::Option* o) { return !o->nonpositional(); }).size();
        r.args.assign(positional_.begin(), positional_.begin() + long(count));
        // get and set collect their arguments in words_ and leave the slots empty. Their one
        // declared argument still makes the count 1, so args holds an empty string until this line
        // replaces it.
        if (!words_.empty()) r.args = words_;
        r.json = json_;
        r.raw = raw_;
        // Stored before the medium is checked, so device_ can hold a request even when the parse
        // then fails. Device() has meaning only after Parse returned nothing.
        device_ = r;
        CheckMedium();
    });
    return command;
}

// On a script line a medium or password is an error, because the link is already settled by the
// line that started the script. On an ordinary line exactly one medium has to be given.
void CommandLine::CheckMedium() const {
    if (scriptLine_) {
        if (const CLI::Option* given = GivenLinkOption())
            throw UsageError(given->get_name() + " goes on kv90mix's own line, not in a script");
        return;
    }
    int given = 0;
    // Adds one per medium, not per occurrence: "--tcp A --tcp B" counts as 1 and the last address
    // is used, while "--tcp A --usb" counts as 2 and is refused.
    for (const CLI::Option* o : media_)
        given += o->count() > 0;
    if (given == 0) throw UsageError("give one of --tcp HOST[:PORT], --serial PORT, --usb");
    if (given > 1) throw UsageError("give only one of --tcp, --serial, --usb");
}

// Declares the box commands whose arguments can be judged without a box. Numbers, names and
// addresses are checked during the parse, so such a mistake is reported before any link is
// attempted.
void CommandLine::DeclareBoxCommands() {
    BoxCommand("info", "identification, firmware date, lock state, current and stored presets");
    Positional(BoxCommand("read", "save the box's current parameters as a preset file"), 0,
               "FILE.prs", "preset file: where the parameters are written")
        ->type_name("FILE.prs");
    Positional(BoxCommand("write", "load a preset file into the box"), 0, "FILE.prs",
               "preset file: the preset to load")
        ->type_name("FILE.prs");
    Positional(BoxCommand("backup", "save every stored preset of the box as a unit file"), 0,
               "FILE.unt", "unit file: where the presets are written")
        ->type_name("FILE.unt");
    Positional(BoxCommand("restore", "write a unit file back into the box (it restarts)"), 0,
               "FILE.unt", "unit file: the presets to write")
        ->type_name("FILE.unt");

    CLI::App* store = BoxCommand("store", "store the current settings as preset U01..U16");
    cmdline::Check(Positional(store, 0, "N", "preset number: 1..16 for U01..U16"),
                   [](const std::string& v) {
                       return Number(v, 1, 16) ? "" : "store takes a preset number 1..16";
                   });
    cmdline::Check(Positional(store, 1, "NAME", "preset name: 1 to 7 characters"),
                   [](const std::string& v) { return PresetNameProblem(v).value_or(""); });
    cmdline::Check(Positional(BoxCommand("recall", "recall a stored preset"), 0, "N",
                              "preset number: 0 for F01, 1..16 for U01..U16"),
                   [](const std::string& v) {
                       // The test asks whether Number returned a value, not what the value is, so
                       // 0 passes here and selects F01.
                       return Number(v, 0, 16) ? ""
                                               : "recall takes a preset number 0..16 (0 = F01)";
                   });
    BoxCommand("factory-reset", "return the box to its factory state");
    cmdline::Choices(Positional(BoxCommand("memory-mode", "what the box keeps over a power cycle"),
                                0, "memorize|forget|u01",
                                "memory mode: keep the last settings, start from F01, or start "
                                "from U01"),
                     {"memorize", "forget", "u01"}, "memory mode");
    cmdline::Check(
        Positional(BoxCommand("set-module-ip", "set the IP address of the box's network module"), 0,
                   "A.B.C.D", "address: the module's new IPv4 address"),
        [](const std::string& v) {
            const auto ip = ParseIp(v);
            if (!ip || *ip == 0) return "bad address '" + v + "'";
            // A box answers at one address of its own: not a this-network (0.x), multicast,
            // reserved or broadcast one.
            const uint32_t first = *ip >> 24;
            if (first == 0 || first >= 224)
                return "'" + v + "' cannot be a box's address (" +
                       (first == 0 ? "this network" : "multicast, reserved or broadcast") + ")";
            return std::string();
        });
    cmdline::Check(Positional(BoxCommand("lock", "lock the box's operation with a password"), 0,
                              "PASSWORD", "password: 1 to 4 characters"),
                   PasswordReason);
}

// Adds the commands built on parameter paths, along with the remaining box commands. Three
// different commands named diff exist, under prs, under unt and at the top level; they do not
// clash because each has a different parent.
void CommandLine::DeclareParamCommands() {
    CLI::App* params = app_->add_subcommand(
        "params", "list every parameter by path: kind, values, stored range, step and default");
    params->group(kFileGroup);
    params->add_flag("--json", json_, "print as JSON");
    // Shares csv_ with the curve command's --csv. That works because one line runs one command and
    // ParseAs clears the flag before each parse.
    params->add_flag("--paths", csv_,
                     "print only the paths, one a line (for scripts and completion)");
    params->callback([this] {
        RefuseLinkOptions();
        fileCommand_ = [json = json_, paths = csv_](std::ostream& out, std::ostream&) {
            // --paths is tested first, so it wins when --json is given too.
            if (paths) {
                for (const ParamRow& r : ParamTable::Get().Rows())
                    out << r.path << "\n";
                return kExitOk;
            }
            return ParamsList(json, out);
        };
    });

    CLI::App* unt = app_->get_subcommand("unt");
    CLI::App* unitDiff = unt->add_subcommand(
        "diff", "list the parameters that differ, per preset (exit code 1 when any do)");
    Positional(unitDiff, 0, "A.unt", "first unit file: the one compared")->type_name("FILE.unt");
    Positional(unitDiff, 1, "B.unt", "second unit file: the one compared with")
        ->type_name("FILE.unt");
    unitDiff->add_flag("--json", json_, "print as JSON");
    unitDiff->callback([this] {
        RefuseLinkOptions();
        fileCommand_ = [a = positional_[0], b = positional_[1], json = json_](std::ostream& out,
                                                                              std::ostream& err) {
            return UnitDiff(a, b, json, out, err);
        };
    });

    CLI::App* get = BoxCommand("get",
                               "print parameters of the box by path or pattern "
                               "('InA.band.*.gain', 'Out*.mute')",
                               [this] {
                                   // The expansion is done only for its error and the result is
                                   // dropped; the request carries the words as typed. A mistyped
                                   // path thus fails as bad usage before any link is made.
                                   if (auto rows = ExpandPaths(words_); !rows)
                                       throw UsageError(rows.error());
                               });
    get->add_option("PATH", words_, "parameter path or pattern: see 'kv90mix params'")
        ->type_name("PATH")
        ->required();
    get->add_flag("--raw", raw_, "print the stored integers");
    get->add_flag("--json", json_, "print as JSON");

    CLI::App* set = BoxCommand("set",
                               "set parameters of the box, in the order given, then read them back "
                               "(exit code 1 naming any value the box does not hold)",
                               [this] {
                                   // Parsed with raw_ because the same text can be valid in one
                                   // form and not in the other. The callback runs after all
                                   // options are read, so --raw counts even when it follows the
                                   // assignments.
                                   if (auto a = ParseAssignments(words_, raw_); !a)
                                       throw UsageError(a.error());
                               });
    set->add_option("PATH=VALUE", words_,
                    "assignment: a value as the window shows it ('-3.5dB', '1.2kHz', 'on', "
                    "'Peak'); PATH may be a pattern")
        ->type_name("PATH=VALUE")
        ->required();
    set->add_flag("--raw", raw_, "values are stored integers");
    set->add_flag("--json", json_, "print each path's value before and after as JSON");

    CLI::App* diff = BoxCommand(
        "diff", "list the parameters where the box differs from a preset file (exit code 1 "
                "when any do)");
    Positional(diff, 0, "FILE.prs", "preset file: the one the box is compared with")
        ->type_name("FILE.prs");
    diff->add_flag("--json", json_, "print as JSON");

    CLI::App* run = BoxCommand(
        "run", "run the commands of a script over one link, one a line ('#' comments); stop at "
               "the first that fails");
    Positional(run, 0, "FILE", "script: '-' reads standard input")->type_name("FILE");
    // Shown in help, man page and completion; ParseAs turns it into the run command.
    app_->add_option("-f,--file", script_,
                     "run the commands of a script over one link (as the run command)")
        ->type_name("FILE")
        ->group(kBoxGroup);
}

// For a top-level box command, builds a prefix of the form "(tcp | serial | usb) [password]" from
// the declared options and hands it to CommandSynopsis. The parent is compared as well as the
// group, so nested commands get no prefix. Help output and usage errors both come through here.
cmdline::Synopsis CommandLine::SynopsisOf(const CLI::App& command, bool compact) const {
    if (command.get_group() != kBoxGroup || command.get_parent() != app_.get())
        return cmdline::CommandSynopsis(command, {}, compact);
    using K = cmdline::SynopsisPart::Kind;
    cmdline::Synopsis link{{K::Mark, "("}};
    for (const CLI::Option* o : media_) {
        if (o != media_.front()) link.push_back({K::Mark, " | "});
        const cmdline::Synopsis s = cmdline::OptionSynopsis(*o);
        link.insert(link.end(), s.begin(), s.end());
    }
    link.push_back({K::Mark, ") ["});
    const cmdline::Synopsis p = cmdline::OptionSynopsis(*password_);
    link.insert(link.end(), p.begin(), p.end());
    link.push_back({K::Mark, "]"});
    return cmdline::CommandSynopsis(command, link, compact);
}

std::optional<int> CommandLine::Parse(const std::vector<std::string>& args, std::ostream& out,
                                      std::ostream& err) {
    return ParseAs(args, false, out, err);
}

std::optional<int> CommandLine::ParseScriptLine(const std::vector<std::string>& words,
                                                std::ostream& out, std::ostream& err) {
    return ParseAs(words, true, out, err);
}

std::optional<int> CommandLine::ParseAs(const std::vector<std::string>& args, bool scriptLine,
                                        std::ostream& out, std::ostream& err) {
    // Both results are emptied first, so the command of an earlier line cannot be taken for this
    // one's when a parse fails or prints help.
    device_.reset();
    fileCommand_ = nullptr;
    link_ = {};
    positional_ = {};
    json_ = csv_ = raw_ = false;
    words_.clear();
    script_.clear();
    scriptLine_ = scriptLine;
    // -f FILE is the run command written as an option: it stands where the command would.
    std::vector<std::string> line = args;
    const std::vector<const CLI::App*> commands = cmdline::Subcommands(*app_);
    auto isCommand = [&](const std::string& word) {
        return std::any_of(commands.begin(), commands.end(),
                           [&](const CLI::App* c) { return c->get_name() == word; });
    };
    // Looks for -f only up to the first word that equals a command name, since what follows
    // belongs to that command. "--usb -f a.txt" becomes "--usb run a.txt". With no file after -f
    // the word still becomes run, whose required FILE argument is then missing.
    for (size_t i = 0; i < line.size(); ++i) {
        if (isCommand(line[i])) break;
        if (line[i] == "-f" || line[i] == "--file") {
            line[i] = "run";
            break;
        }
        // A prefix test: "--file=" is seven characters, so "--file=a.txt" yields "a.txt". The one
        // word becomes two, run and the file, and inserting it directly behind keeps the rest of
        // the line in order.
        if (line[i].rfind("--file=", 0) == 0) {
            const std::string file = line[i].substr(7);
            line[i] = "run";
            line.insert(line.begin() + long(i) + 1, file);
            break;
        }
    }
    // CLI11 leaves a bound variable untouched when its option is absent. Without these resets, a
    // second parse on the same object would silently reuse the channel, set or format of the line
    // before.
    channel_.clear();
    set_.clear();
    from_.clear();
    output_.clear();
    format_.clear();
    return cmdline::ParseArgs(*app_, line, out, err, [this](const CLI::App& command, bool compact) {
        return SynopsisOf(command, compact);
    });
}

// Returns the usage code when no file command is stored, which is the case after a box command or
// before any parse.
int CommandLine::RunFileCommand(std::ostream& out, std::ostream& err) const {
    return fileCommand_ ? fileCommand_(out, err) : kExitUsage;
}

// Help and version also end at the first return, with their code 0. A box command is parsed and
// checked in full before it is refused, so its own usage errors are reported first.
int RunFileCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandLine line;
    if (const auto code = line.Parse(args, out, err)) return *code;
    if (line.Device()) {
        err << "kv90mix: " << line.Device()->command << ": needs a box; not run here\n";
        return kExitUsage;
    }
    return line.RunFileCommand(out, err);
}

} // namespace kv90::cli
