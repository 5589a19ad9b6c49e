// `kv90mix [--tcp HOST[:PORT] | --serial PORT | --usb] [--password P] COMMAND ...`: the
// installer's commands on a box, run by the editor's own link manager.
#pragma once

#include "link/LinkChannel.h"
#include "link/LinkTimings.h"
#include "model/Result.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kv90::cli {

struct DeviceRequest {
    enum class Medium { Tcp, Serial, Usb } medium = Medium::Tcp;
    uint32_t ip = 0; // TCP: the box's address
    uint16_t port = 9761;
    std::string serialPort;
    std::optional<std::string> password;
    std::string command;
    std::vector<std::string> args;
};

// The box command a command line names (the words after the program name), or the reason
// the line is refused.
Result<DeviceRequest> ParseDeviceRequest(const std::vector<std::string>& args);

// Runs the request over the channels given (the real transports, or simulated ones in
// tests). Needs a running QCoreApplication. Returns the exit code.
int RunDeviceCommand(const DeviceRequest& request, ChannelFactory& channels, std::ostream& out,
                     std::ostream& err, bool terminal, const LinkTimings& timings = {});

} // namespace kv90::cli
