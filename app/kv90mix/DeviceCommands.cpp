/*
 * Adapts the shared command-line parser and DeviceRun to plain function calls, with parse errors
 * returned as text instead of printed.
 */
#include "DeviceCommands.h"

#include "CommandLine.h"
#include "DeviceRun.h"

#include <sstream>

namespace kv90::cli {

Result<DeviceRequest> ParseDeviceRequest(const std::vector<std::string>& args) {
    CommandLine line;
    std::ostringstream out, err;
    // A true result means there is no request to run; what the parser wrote to out is dropped and
    // err becomes the reason.
    if (line.Parse(args, out, err)) {
        std::string reason = err.str();
        // The prefix is 9 characters long; it goes so that a caller can add its own.
        if (reason.rfind("kv90mix: ", 0) == 0) reason.erase(0, 9);
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        return Result<DeviceRequest>::Fail(reason.empty() ? "no box command given" : reason);
    }
    if (!line.Device()) return Result<DeviceRequest>::Fail("no box command given");
    return *line.Device();
}

int RunDeviceCommand(const DeviceRequest& r, ChannelFactory& channels, std::ostream& out,
                     std::ostream& err, bool terminal, const LinkTimings& timings) {
    DeviceRun run(r, channels, out, err, terminal, timings);
    return run.Run();
}

} // namespace kv90::cli
