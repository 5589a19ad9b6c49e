// A headless link manager over loopback TCP for the benchmarks: a host that counts finished
// reads, the real transports (no serial ports, no USB), and the real reply time-outs without
// waiting between the scan's steps.
#pragma once

#include "link/LinkManager.h"
#include "link/TransportChannels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <functional>
#include <optional>
#include <string>

namespace kv90::bench {

class BenchHost : public LinkListener, public UnitFileChooser {
  public:
    void LinkReady() override { ++ready; }
    void SequenceEnded(const SequenceResult&) override { ++ended; }
    std::optional<std::string> AskUnitFileName() override { return path; }
    int ready = 0, ended = 0;
    std::string path;
};

// Runs the event loop without sleeping, so a reply is taken the moment it arrives.
inline bool SpinBusy(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "kv90mix-bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// A link manager to 127.0.0.1:`port`, or to the serial ports `serial` names.
struct LinkSession {
    LUnitControl model;
    BenchHost host;
    TransportChannels channels;
    LinkManager link;
    LinkSession(int port, QStringList serial = {})
        : channels(Config(port, std::move(serial))),
          link(model, LinkViews::Of(host), channels, ScanTimings()) {
        link.SetLinkIp(port ? 0x7F000001u : 0);
    }
    static TransportChannels::Config Config(int port, QStringList serial) {
        TransportChannels::Config c;
        c.useHid = false;
        c.netPort = quint16(port);
        c.serialSource = [] { return std::vector<SerialPort>{}; };
        c.namedSerialPorts = std::move(serial);
        return c;
    }
    // Real reply time-outs, but no waiting between the scan's steps.
    static LinkTimings ScanTimings() {
        LinkTimings t;
        t.runConnect = t.scanStep = t.processShow = t.upload = 1;
        return t;
    }
    // Links and reads the unit, waiting with `wait`; false (and the benchmark told) when no
    // link was made.
    using Waiter = bool (*)(const std::function<bool()>&, int);
    bool LinkUp(benchmark::State& state, Waiter wait = SpinBusy) {
        link.LinkButtonClick();
        if (wait([&] { return host.ready > 0; }, 20000)) return true;
        state.SkipWithError("no link");
        return false;
    }
};

} // namespace kv90::bench
