// The link manager end to end against the simulator: a full unit read and a whole-unit
// backup over loopback TCP, and a backup over a pseudo-terminal with the simulator pacing
// its replies at 115200 baud, set against the wire time of the frames that cross.
#include "link/LinkManager.h"
#include "link/TransportChannels.h"
#include "sim/SimBox.h"
#include "sim/SimFaults.h"
#include "sim/SimServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <thread>

using namespace kv90;

namespace {

class BenchHost : public LinkListener, public UnitFileChooser {
  public:
    void LinkReady() override { ++ready; }
    std::optional<std::string> AskUnitFileName() override { return path; }
    int ready = 0;
    std::string path;
};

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

bool Spin(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

enum class Medium { Tcp, Pty };

struct Session {
    LUnitControl model;
    BenchHost host;
    TransportChannels channels;
    LinkManager link;
    Session(Served& sim, Medium medium)
        : channels(Config(sim, medium)), link(model, LinkViews::Of(host), channels, ScanTimings()) {
        link.SetLinkIp(medium == Medium::Tcp ? 0x7F000001u : 0);
    }
    static TransportChannels::Config Config(Served& sim, Medium medium) {
        TransportChannels::Config c;
        c.useHid = false;
        c.netPort = quint16(sim.server.Port());
        c.serialSource = [] { return std::vector<SerialPort>{}; };
        if (medium == Medium::Pty)
            c.namedSerialPorts = {QString::fromStdString(sim.server.PtyPath())};
        return c;
    }
    // Real reply time-outs, but no waiting between the scan's steps.
    static LinkTimings ScanTimings() {
        LinkTimings t;
        t.runConnect = t.scanStep = t.processShow = t.upload = 1;
        return t;
    }
    void LinkUp(benchmark::State& state) {
        link.LinkButtonClick();
        if (!Spin([&] { return host.ready > 0; }, 20000)) state.SkipWithError("no link");
    }
};

void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_link_manager";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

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
        if (!s.link.UploadUnit() || !Spin([&] { return s.host.ready > before; }, 60000))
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
