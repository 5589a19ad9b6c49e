// kv90mix: the command-line tool for installers and scripts.
#include "CurveCommand.h"
#include "DeviceCommands.h"
#include "FileCommands.h"
#include "link/TransportChannels.h"

#include <QCoreApplication>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: kv90mix COMMAND ...\n"
    "  prs new FILE            write the factory default preset\n"
    "  prs show FILE [--json]  print every parameter of a preset file\n"
    "  prs diff A B            list the parameters that differ (exit 1 when any do)\n"
    "  prs import-eq IN --channel CH --from FILE [--set voice|dance] -o OUT [--json]\n"
    "                          a channel's bands from a measurement program's filter list\n"
    "  prs export-eq FILE --channel CH [--set voice|dance] [--format apo|rew]\n"
    "                          a channel's bands as such a filter list\n"
    "  unt show FILE [--json]  print the system block and the presets of a unit file\n"
    "  curve FILE --channel CH [--set voice|dance] [--csv]  a channel's EQ response, 4096 points\n"
    "\n"
    "usage: kv90mix (--tcp HOST[:PORT] | --serial PORT | --usb) [--password P] COMMAND ...\n"
    "  info                    identification, firmware date, lock, current and stored presets\n"
    "  read FILE.prs           save the box's current parameters as a preset file\n"
    "  write FILE.prs          load a preset file into the box\n"
    "  backup FILE.unt         save every stored preset of the box as a unit file\n"
    "  restore FILE.unt        write a unit file back into the box (it restarts)\n"
    "  store N NAME            store the current settings as preset U01..U16\n"
    "  recall N                recall preset N (0 = F01, 1..16 = U01..U16)\n"
    "  factory-reset           return the box to its factory state\n"
    "  memory-mode memorize|forget|u01   what the box keeps over a power cycle\n"
    "  set-module-ip A.B.C.D   set the IP address of the box's network module\n"
    "  lock PASSWORD           lock the box's operation with a 1..4 character password\n"
    "exit codes: 0 done, 1 the box failed (the reason is printed), 2 bad usage or file\n";

} // namespace

int main(int argc, char** argv) {
    using namespace kv90::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? kExitUsage : kExitOk;
    }
    if (IsDeviceCommand(args)) {
        auto request = ParseDeviceRequest(args);
        if (!request) {
            std::cerr << "kv90mix: " << request.error() << "\n";
            return kExitUsage;
        }
        QCoreApplication app(argc, argv);
        const DeviceRequest& r = request.value();
        kv90::TransportChannels::Config config;
        config.netPort = r.port;
        config.serialSource = [] { return std::vector<kv90::SerialPort>{}; }; // only the port named
        config.useHid = r.medium == DeviceRequest::Medium::Usb;
        if (r.medium == DeviceRequest::Medium::Serial)
            config.namedSerialPorts = {QString::fromStdString(r.serialPort)};
        kv90::TransportChannels channels(config);
        return RunDeviceCommand(r, channels, std::cout, std::cerr, ::isatty(2) != 0);
    }
    const std::string group = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (group == "prs") return RunPresetCommand(rest, std::cout, std::cerr);
    if (group == "unt") return RunUnitCommand(rest, std::cout, std::cerr);
    if (group == "curve") return RunCurveCommand(rest, std::cout, std::cerr);
    std::cerr << "kv90mix: unknown command '" << group << "'\n" << kUsage;
    return kExitUsage;
}
