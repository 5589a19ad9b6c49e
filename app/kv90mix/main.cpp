// kv90mix: the command-line tool for installers and scripts.
#include "CurveCommand.h"
#include "FileCommands.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: kv90mix COMMAND ...\n"
    "  prs new FILE            write the factory default preset\n"
    "  prs show FILE [--json]  print every parameter of a preset file\n"
    "  prs diff A B            list the parameters that differ (exit 1 when any do)\n"
    "  unt show FILE [--json]  print the system block and the presets of a unit file\n"
    "  curve FILE --channel CH [--set voice|dance] [--csv]  a channel's EQ response, 4096 points\n";

} // namespace

int main(int argc, char** argv) {
    using namespace kv90::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? kExitUsage : kExitOk;
    }
    const std::string group = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (group == "prs") return RunPresetCommand(rest, std::cout, std::cerr);
    if (group == "unt") return RunUnitCommand(rest, std::cout, std::cerr);
    if (group == "curve") return RunCurveCommand(rest, std::cout, std::cerr);
    std::cerr << "kv90mix: unknown command '" << group << "'\n" << kUsage;
    return kExitUsage;
}
