// `kv90mix [--tcp HOST[:PORT] | --serial PORT | --usb] [--password P] [--retries N] [--force]
// COMMAND ...`: the installer's commands on a box, run by the editor's own link manager.
#pragma once

#include "link/LinkChannel.h"
#include "link/LinkTimings.h"
#include "model/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kv90::cli {

inline constexpr int kDefaultRetries = 3;

struct DeviceRequest {
    enum class Medium { Tcp, Serial, Usb } medium = Medium::Tcp;
    uint32_t ip = 0; // TCP: the box's address
    uint16_t port = 9761;
    std::string serialPort;
    std::optional<std::string> password;
    enum class PasswordFrom { None, CommandLine, Environment } passwordFrom = PasswordFrom::None;
    // Asked when the box turns out to be locked and no password was given (a terminal
    // prompt in the tool); empty: nobody to ask.
    std::function<std::optional<std::string>()> askPassword;
    // Times the tool links again after losing the box, within one command.
    int retries = kDefaultRetries;
    bool replaceReadOnly = false; // --force: an output file marked read-only is replaced
    std::string command;
    std::vector<std::string> args;
    bool json = false; // get, set, diff: print JSON
    bool raw = false;  // get, set: stored integers instead of the window's texts
};

// The box command a command line names (the words after the program name), or the reason
// the line is refused.
Result<DeviceRequest> ParseDeviceRequest(const std::vector<std::string>& args);

// Runs the request over the channels given (the real transports, or simulated ones in
// tests). Needs a running QCoreApplication. Returns the exit code.
int RunDeviceCommand(const DeviceRequest& request, ChannelFactory& channels, std::ostream& out,
                     std::ostream& err, bool terminal, const LinkTimings& timings = {});

} // namespace kv90::cli
