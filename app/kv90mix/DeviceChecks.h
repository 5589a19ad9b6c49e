// What the tool checks before it links to a box, and where the box's password comes from.
// Each check is a small function of its own, so any argument parser can call it.
#pragma once

#include "DeviceCommands.h"

#include <optional>
#include <string>

namespace kv90::cli {

// Why a preset name or a lock password cannot be given to the box (it keeps 1 to 7, or 1 to
// 4, characters of printable ASCII); nothing when it can. A password is never quoted back.
std::optional<std::string> PresetNameProblem(const std::string& name);
std::optional<std::string> PasswordProblem(const std::string& password);

// The lock password from KV90MIX_PASSWORD when none was given on the command line; false,
// with the reason, when the variable holds one the box cannot take.
Result<bool> TakePasswordFromEnvironment(DeviceRequest& request);

// Asks for the password on the controlling terminal without echo; nothing when there is no
// terminal or nothing was typed.
std::optional<std::string> PromptPassword();

// What makes the request fail before any link is tried, as one line naming what is wrong
// (an address the loopback rule forbids, a serial port that is none, an output file that
// cannot be written); nothing when all is well.
struct LinkingProblem {
    std::string reason;
    bool usage = true; // a mistake on the command line (exit 2), else the machine's (exit 1)
};
std::optional<LinkingProblem> CheckBeforeLinking(const DeviceRequest& request);

} // namespace kv90::cli
