// kv90mix: the command-line tool for installers and scripts.
#include "CliText.h"
#include "CommandLine.h"
#include "DeviceChecks.h"
#include "FileCommands.h"
#include "link/TransportChannels.h"

#include <QCoreApplication>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    using namespace kv90::cli;
    CommandLine line;
    // A value here is an exit code that ends the program; an empty result means there is a command
    // to run.
    if (const auto code =
            line.Parse(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr))
        return *code;
    // File commands finish before any Qt application object or channel exists.
    if (!line.Device()) return line.RunFileCommand(std::cout, std::cerr);

    DeviceRequest r = *line.Device();
    if (auto env = TakePasswordFromEnvironment(r); !env) {
        std::cerr << "kv90mix: " << kv90::cmdline::SafeForTerminal(env.error()) << "\n";
        return kExitUsage;
    }
    // The prompt is offered only when standard input is a terminal, so a script with piped input
    // is not left waiting for a password.
    if (::isatty(0)) r.askPassword = PromptPassword;
    QCoreApplication app(argc, argv);
    kv90::TransportChannels::Config config;
    config.netPort = r.port;
    config.serialSource = [] { return std::vector<kv90::SerialPort>{}; }; // only the port named
    // The request's medium decides what the channels may open: USB only when asked for, and a
    // serial port only by name.
    config.useHid = r.medium == DeviceRequest::Medium::Usb;
    // A box that drops its connection is noticed at once, not after every resend.
    config.reportPeerLoss = true;
    if (r.medium == DeviceRequest::Medium::Serial)
        config.namedSerialPorts = {QString::fromStdString(r.serialPort)};
    kv90::TransportChannels channels(config);
    return RunDeviceCommand(r, channels, std::cout, std::cerr, ::isatty(2) != 0);
}
