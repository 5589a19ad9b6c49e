// Runs a command of the command-line tool in-process and keeps what it said.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kv90::test {

struct CliOutcome {
    int code;
    std::string out, err;
};

// command: int (args, out, err), as the tool's command functions are.
template <class Command> CliOutcome RunCli(Command command, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = command(args, out, err);
    return {code, out.str(), err.str()};
}

} // namespace kv90::test
