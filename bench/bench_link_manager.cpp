// The link manager end to end against the simulator: a full unit read and a whole-unit
// backup over loopback TCP, and a backup over a pseudo-terminal with the simulator pacing
// its replies at 115200 baud, set against the wire time of the frames that cross.
#include "LinkBenchKit.h"
#include "sim/SimBox.h"
#include "sim/SimFaults.h"
#include "sim/SimServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <thread>

using namespace kv90;
using namespace kv90::bench;

namespace {

// The simulator serving on 127.0.0.1 and a pseudo-terminal from a thread of its own.
struct Served {
    SimBox box;
    SimFaults faults;
    SimServer server;
    std::thread thread;
    Served(const SimConfig& config, const SimFaultOptions& faultOptions)
        : box(config), faults(faultOptions), server(box, faults) {
        std::string error;
        if (!server.OpenTcp(0, &error) || !server.OpenPty(&error)) throw std::runtime_error(error);
        thread = std::thread([this] { server.Run(); });
    }
    ~Served() {
        server.Stop();
        thread.join();
    }
};

enum class Medium { Tcp, Pty };

struct Session : LinkSession {
    Session(Served& sim, Medium medium)
        : LinkSession(medium == Medium::Tcp ? sim.server.Port() : 0,
                      medium == Medium::Pty
                          ? QStringList{QString::fromStdString(sim.server.PtyPath())}
                          : QStringList{}) {}
};

SimConfig FullBox() {
    SimConfig c;
    c.presets = 16;
    return c;
}

// Bytes that cross the line for a backup of `presets` presets: the system block read, then per
// preset its selection and acknowledge and 32 block requests with their 50-byte replies.
size_t BackupWireBytes(int presets) {
    const size_t eeprom = 12 + (9 + 19);
    const size_t perPreset = 10 + 9 + 32 * (10 + (9 + 51));
    return eeprom + size_t(presets) * perPreset;
}

void BM_FullUnitReadTcp(benchmark::State& state) {
    EnsureApp();
    Served sim(FullBox(), {});
    for (auto _ : state) {
        Session s(sim, Medium::Tcp);
        s.LinkUp(state);
        s.link.Disconnect();
    }
}
BENCHMARK(BM_FullUnitReadTcp)->Unit(benchmark::kMillisecond)->UseRealTime();

void Backup(benchmark::State& state, Medium medium, int baud) {
    EnsureApp();
    SimFaultOptions faults;
    faults.baud = baud;
    Served sim(FullBox(), faults);
    const std::string path = (std::filesystem::temp_directory_path() / "kv90bench.unt").string();
    int presets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Session s(sim, medium);
        s.host.path = path;
        s.LinkUp(state);
        presets = 0;
        for (uint8_t used : s.model.presetSlotUsed)
            presets += used;
        state.ResumeTiming();
        const int before = s.host.ready;
        if (!s.link.UploadUnit() || !SpinBusy([&] { return s.host.ready > before; }, 60000))
            state.SkipWithError("backup did not finish");
        state.PauseTiming();
        s.link.Disconnect();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.counters["presets"] = presets;
    if (baud > 0) {
        // Wire time of every byte at 10 bits a byte; a real line carries both directions.
        const double wire = double(BackupWireBytes(presets)) * 10.0 / baud;
        state.counters["wire_s"] = wire;
    }
}

void BM_BackupTcp(benchmark::State& state) {
    Backup(state, Medium::Tcp, 0);
}
BENCHMARK(BM_BackupTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BackupPty(benchmark::State& state) {
    Backup(state, Medium::Pty, 0);
}
BENCHMARK(BM_BackupPty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_BackupPty115200(benchmark::State& state) {
    Backup(state, Medium::Pty, 115200);
}
BENCHMARK(BM_BackupPty115200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
