// A mistake on the command line, with its reason in the program's own words. Option checks and
// command handlers throw it while the line is parsed; the program reports it as one line and
// exits with code 2.
#pragma once

#include <CLI/Error.hpp>
#include <string>

namespace kv90::cmdline {

inline constexpr int kUsageExit = 2;

class UsageError : public CLI::ParseError {
  public:
    explicit UsageError(std::string reason)
        : CLI::ParseError("UsageError", std::move(reason), kUsageExit) {}
};

} // namespace kv90::cmdline
