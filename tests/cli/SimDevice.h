// Runs a device command of the tool in-process, as its main() would, over the real
// transports (TCP to 127.0.0.1, or the simulator's pseudo-terminal) to a simulator served
// in-process.
#pragma once

#include "DeviceCommands.h"
#include "FileCommands.h"
#include "link/TransportChannels.h"
#include "support/CliOutcome.h"
#include "support/LinkTestKit.h"

#include <sstream>
#include <string>
#include <vector>

namespace kv90::test {

enum class Medium { Tcp, Pty };

inline const char* MediumName(Medium m) {
    return m == Medium::Tcp ? "tcp" : "pty";
}

// A quarter of the real intervals: quick, yet far above a loaded machine's round trip. The
// first replies of a link keep their real time-outs: a quarter of them is 25 ms, which a
// simulator on a machine busy compiling can miss, and with no retry allowed the whole command
// then ends as "no box answered". They cost time only where nothing answers.
inline LinkTimings SimDeviceTimings() {
    LinkTimings t = LinkTimings::Scaled(0.25);
    const LinkTimings real;
    t.serialOpenReply = real.serialOpenReply;
    t.usbOpenReply = real.usbOpenReply;
    t.presenceReply = real.presenceReply;
    return t;
}

inline CliOutcome RunOnSim(SimService& sim, Medium medium, const std::vector<std::string>& command,
                           const std::vector<std::string>& options = {},
                           const LinkTimings& timings = SimDeviceTimings()) {
    std::vector<std::string> args;
    if (medium == Medium::Tcp)
        args = {"--tcp", "127.0.0.1:" + std::to_string(sim.Port())};
    else
        args = {"--serial", sim.PtyPath()};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), command.begin(), command.end());
    auto request = cli::ParseDeviceRequest(args);
    if (!request) return {cli::kExitUsage, "", request.error()};
    TransportChannels::Config config;
    config.netPort = uint16_t(sim.Port());
    config.serialSource = [] { return std::vector<SerialPort>{}; };
    config.useHid = false;
    config.reportPeerLoss = true;
    if (medium == Medium::Pty) config.namedSerialPorts = {QString::fromStdString(sim.PtyPath())};
    TransportChannels channels(config);
    std::ostringstream out, err;
    const int code = cli::RunDeviceCommand(request.value(), channels, out, err, false, timings);
    return {code, out.str(), err.str()};
}

} // namespace kv90::test
