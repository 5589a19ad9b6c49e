// kv90mixd: the venue controller. Keeps every room's box linked and serves the rooms by
// parameter path over HTTP and WebSocket (see kv90mixd(8)).
#include "venue/VenueConfig.h"
#include "venue/VenueService.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalFds[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(gSignalFds[1], &c, 1);
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli("kv90mixd: the venue controller of KV-90MIX boxes", "kv90mixd");
    std::string configPath = kv90::venue::kDefaultVenueFile;
    int port = -1;
    bool check = false;
    cli.add_option("-c,--config", configPath, "the venue file")->capture_default_str();
    cli.add_option("--port", port,
                   "listen on this port instead of the venue file's (0: any free port)")
        ->check(CLI::Range(0, 65535));
    cli.add_flag("--check", check, "check the venue file and the files it names, then exit");
    cli.set_version_flag("--version", std::string("kv90mixd ") + KV90MIX_VERSION);
    CLI11_PARSE(cli, argc, argv);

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
    if (check) {
        std::cout << configPath << ": " << config.value().rooms.size() << " rooms, fine\n";
        return 0;
    }
    std::string error;
    if (!service.value()->Start(&error, port >= 0 ? std::optional<uint16_t>(uint16_t(port))
                                                  : std::nullopt)) {
        std::cerr << "kv90mixd: cannot listen on " << error << "\n";
        return 1;
    }

    // SIGTERM (systemd's stop) and SIGINT end the event loop; the rooms close their links.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalFds) != 0) return 1;
    QSocketNotifier notifier(gSignalFds[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("LISTENING %s:%d\n", config.value().service.listenHost.c_str(),
                int(service.value()->Port()));
    std::fflush(stdout);
    const int code = app.exec();
    service.value().reset();
    return code;
}
