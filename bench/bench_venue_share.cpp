// A client of a room's shared port set against a client of the box itself: the real kv90mixd
// with one room whose box is a simulator of this program, and a headless link manager (the
// one the editor and the tool run) reading the unit. Measured, direct and through the port:
// - the unit read of a new link: presence, identification, lock status, preset table, current
//   preset, 16 preset names and the 32 parameter blocks;
// - the read of all parameters on a link already made (the 32 blocks, as after a recall).
// Goal: through the port within 1.5 times the direct read. Both boxes are alike and idle
// besides; the controller's own link to its box keeps its usual watch meanwhile. The boxes
// answer at once (the simulator's own pace, far quicker than a box), or each reply 2 ms late,
// so the port's own cost shows against a box that takes time to answer. The client sleeps
// while it waits, so it takes no core from the controller on a small machine.
#include "LinkBenchKit.h"
#include "VenueBenchKit.h"

#include <QTcpServer>
#include <benchmark/benchmark.h>

using namespace kv90;
using namespace kv90::bench;

namespace {

int FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The box a client reads: a simulator of its own (direct), or the controller's room through
// its shared port.
class Target {
  public:
    Target(bool throughPort, int replyDelayMs) {
        SimFaultOptions faults;
        faults.delayMs = replyDelayMs;
        if (!throughPort) {
            sim_ = std::make_unique<Served>(faults);
            port_ = sim_->server.Port();
            return;
        }
        port_ = FreePort();
        daemon_ = std::make_unique<VenueDaemon>(
            "", 1, "share = \"127.0.0.1:" + std::to_string(port_) + "\"\n", faults);
        if (!daemon_->Error().empty()) error_ = daemon_->Error();
    }
    int Port() const { return port_; }
    const std::string& Error() const { return error_; }

  private:
    std::unique_ptr<Served> sim_;
    std::unique_ptr<VenueDaemon> daemon_;
    int port_ = 0;
    std::string error_;
};

void BM_UnitRead(benchmark::State& state) {
    EnsureApp();
    const bool throughPort = state.range(0) != 0;
    state.SetLabel(throughPort ? "through the port" : "direct");
    Target target(throughPort, int(state.range(1)));
    if (!target.Error().empty()) return state.SkipWithError(target.Error().c_str());
    for (auto _ : state) {
        LinkSession s(target.Port());
        if (!s.LinkUp(state, Spin)) break;
        state.PauseTiming();
        s.link.Disconnect();
        Spin([] { return false; }, 20); // the box sees the connection end
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnitRead)
    ->ArgNames({"port", "reply_delay_ms"})
    ->ArgsProduct({{0, 1}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ParameterRead(benchmark::State& state) {
    EnsureApp();
    const bool throughPort = state.range(0) != 0;
    state.SetLabel(throughPort ? "through the port" : "direct");
    Target target(throughPort, int(state.range(1)));
    if (!target.Error().empty()) return state.SkipWithError(target.Error().c_str());
    LinkSession s(target.Port());
    if (!s.LinkUp(state, Spin)) return;
    for (auto _ : state) {
        const int before = s.host.ended;
        if (!s.link.ReadParameters() || !Spin([&] { return s.host.ended > before; }, 20000)) {
            state.SkipWithError("the read did not finish");
            break;
        }
    }
    s.link.Disconnect();
}
BENCHMARK(BM_ParameterRead)
    ->ArgNames({"port", "reply_delay_ms"})
    ->ArgsProduct({{0, 1}, {0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
