// kv90mixd: the venue controller. Keeps every room's box linked and serves the rooms by
// parameter path over HTTP and WebSocket (see kv90mixd(8)).
#include "DaemonCommandLine.h"
#include "venue/VenueConfig.h"
#include "venue/VenueService.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A socket pair that carries signals into the event loop: OnSignal writes to [1], and the notifier
// in main watches [0].
int gSignalFds[2] = {-1, -1};

// Only write is called, because a signal handler may use nothing but async-signal-safe functions;
// quitting Qt from here would not be allowed.
void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(gSignalFds[1], &c, 1);
}

} // namespace

int main(int argc, char** argv) {
    kv90::DaemonCommandLine line;
    if (const auto code =
            line.Parse(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr))
        return *code;
    const kv90::DaemonOptions& options = line.Options();
    const std::string& configPath = options.configPath;

    QCoreApplication app(argc, argv);
    auto config = kv90::venue::VenueConfig::Load(configPath);
    if (!config) {
        std::cerr << "kv90mixd: " << config.error() << "\n";
        return 2;
    }
    auto service = kv90::venue::VenueService::Create(config.value(), {});
    if (!service) {
        std::cerr << "kv90mixd: " << service.error() << "\n";
        return 2;
    }
    // By now the configuration is loaded and the service created, so both have had their chance to
    // fail; returning before Start means a check opens no listening port.
    if (options.check) {
        std::cout << configPath << ": " << config.value().rooms.size() << " rooms, fine\n";
        return 0;
    }
    std::string error;
    // A port from the command line goes in separately and leaves the loaded configuration as it
    // is.
    if (!service.value()->Start(&error, options.port)) {
        std::cerr << "kv90mixd: cannot listen on " << error << "\n";
        return 1;
    }

    // SIGTERM (systemd's stop) and SIGINT end the event loop; the rooms close their links.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalFds) != 0) return 1;
    QSocketNotifier notifier(gSignalFds[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });
    // Installed after the pair and the notifier exist, so the handler has a descriptor to write
    // to.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Writing to a connection the peer has closed then returns an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    // Printed once the handlers are in place, so a parent that waits for this line can stop the
    // daemon cleanly. Port() is asked because port 0 lets the system choose.
    std::printf("LISTENING %s:%d\n", config.value().service.listenHost.c_str(),
                int(service.value()->Port()));
    // Standard output to a pipe is buffered in blocks, so without the flush a waiting parent might
    // not see the line.
    std::fflush(stdout);
    const int code = app.exec();
    // Lets the service go while the application object still exists.
    service.value().reset();
    return code;
}
