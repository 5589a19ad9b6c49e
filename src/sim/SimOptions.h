// Command line of kv90mix-sim.
#pragma once

#include "SimBox.h"
#include "SimFaults.h"

#include <string>
#include <vector>

namespace kv90 {

struct SimOptions {
    int port = 9761;
    bool pty = false;
    bool help = false;
    SimConfig box;
    SimFaultOptions faults;

    // Parses the arguments after the program name. False, with a message, on a bad one.
    static bool Parse(const std::vector<std::string>& args, SimOptions* out, std::string* error);
    static const char* Usage();
};

} // namespace kv90
