// kv90mix-sim: a software KV-90MIX on 127.0.0.1 and, on request, a pseudo-terminal.
#include "SimCommandLine.h"
#include "sim/SimBox.h"
#include "sim/SimFaults.h"
#include "sim/SimServer.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A signal handler gets no argument of its own choosing, so it finds the server through this
// pointer. It does not own the server, which lives in main.
kv90::SimServer* gServer = nullptr;

// Runs in the middle of whatever the process is doing, so Stop is bound to async-signal-safe work.
void OnSignal(int) {
    if (gServer) gServer->Stop();
}

} // namespace

int main(int argc, char** argv) {
    kv90::SimCommandLine line;
    if (const auto code =
            line.Parse(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr))
        return *code;
    const kv90::SimOptions& options = line.Options();

    kv90::SimBox box(options.box);
    kv90::SimFaults faults(options.faults);
    kv90::SimServer server(box, faults);
    std::string error;
    if (!server.OpenTcp(options.port, &error)) {
        std::fprintf(stderr, "kv90mix-sim: %s\n", error.c_str());
        return 2;
    }
    if (options.pty && !server.OpenPty(&error)) {
        std::fprintf(stderr, "kv90mix-sim: %s\n", error.c_str());
        return 2;
    }

    // Set before the handlers are installed, so the first signal they catch already finds the
    // server.
    gServer = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Writing to a connection the peer has closed would otherwise end the process; now the write
    // fails with EPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    // Printed only once everything asked for is open. With --port 0 this line is how the caller
    // learns the port.
    std::printf("LISTENING 127.0.0.1:%d\n", server.Port());
    if (options.pty) std::printf("PTY %s\n", server.PtyPath().c_str());
    // Output to a pipe is buffered, and Run would start with the lines still unsent to a waiting
    // caller.
    std::fflush(stdout);
    server.Run();
    return 0;
}
