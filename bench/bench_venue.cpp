// The venue controller at the size of a large venue: the real kv90mixd with 50 rooms, each
// room's box a simulator on loopback served from a thread of this program, and the clients
// (HTTP, a WebSocket watching levels) in this program too. Measured:
// - a group change of the music volume (Out*.voice.mix.music, every output of all 50 rooms)
//   from the request to its answer, which the service sends once the last box has
//   acknowledged: median, 99th percentile and worst of 200 changes, alone and while levels
//   are watched on every room;
// - the service's resident memory with the 50 rooms linked (now and at its peak);
// - the service's CPU, as a share of one core, while idle with levels watched on all rooms.
// The service's figures are read from /proc for its process alone, so the simulators' and
// clients' work in this program does not count.
#include "VenueBenchKit.h"

#include <QNetworkRequest>
#include <QWebSocket>
#include <benchmark/benchmark.h>
#include <fstream>
#include <unistd.h>

using namespace kv90;
using namespace kv90::bench;

namespace {

constexpr int kChanges = 200;

// What /proc says of a process: resident memory and CPU time.
struct ProcStats {
    double rssMb = 0, peakRssMb = 0;
    static ProcStats Of(qint64 pid) {
        ProcStats s;
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string key;
            double kb = 0;
            words >> key >> kb;
            if (key == "VmRSS:") s.rssMb = kb / 1024.0;
            if (key == "VmHWM:") s.peakRssMb = kb / 1024.0;
        }
        return s;
    }
    // User and system time in seconds.
    static double CpuSeconds(qint64 pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Fields after the command name, which may hold spaces, from its closing parenthesis.
        std::istringstream words(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && words >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
    }
};

// A WebSocket client subscribed to every room with levels.
class LevelWatcher {
  public:
    explicit LevelWatcher(int port) {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const auto m = nlohmann::json::parse(text.toStdString(), nullptr, false);
            const std::string type = m.is_object() ? m.value("type", "") : "";
            if (type == "levels") ++levels_;
            if (type == "subscribed") subscribed_ = true;
        });
        QObject::connect(&socket_, &QWebSocket::connected, [this] {
            socket_.sendTextMessage(R"({"type": "subscribe", "rooms": ["*"], "levels": true})");
        });
        QNetworkRequest request(QUrl(QString("ws://127.0.0.1:%1/api/v1/ws").arg(port)));
        request.setRawHeader("Authorization", QByteArray("Bearer ") + kSecret);
        socket_.open(request);
    }
    ~LevelWatcher() { socket_.close(); }
    bool Subscribed() const { return subscribed_; }
    long Levels() const { return levels_; }

  private:
    QWebSocket socket_;
    bool subscribed_ = false;
    long levels_ = 0;
};

// Made once for all benchmarks: linking 50 boxes takes a while.
class Venue {
  public:
    static VenueDaemon& Get() {
        if (!instance) instance = std::make_unique<VenueDaemon>();
        return *instance;
    }
    static void Close() { instance.reset(); }

  private:
    static inline std::unique_ptr<VenueDaemon> instance;
};

// Arg 1: with a WebSocket client watching the levels of every room meanwhile.
void BM_GroupMusicVolume(benchmark::State& state) {
    VenueDaemon& venue = Venue::Get();
    if (!venue.Error().empty()) return state.SkipWithError(venue.Error().c_str());
    std::unique_ptr<LevelWatcher> watcher;
    if (state.range(0)) {
        watcher = std::make_unique<LevelWatcher>(venue.Port());
        if (!Spin([&] { return watcher->Subscribed(); }, 10000))
            return state.SkipWithError("the level watcher was not subscribed");
    }
    std::vector<double> samples;
    int change = 0;
    for (auto _ : state) {
        // Every change a real one: 80 and 74 by turns.
        const int volume = change++ % 2 ? 74 : 80;
        const std::string body =
            R"({"values": {"Out*.voice.mix.music": )" + std::to_string(volume) + "}}";
        QElapsedTimer clock;
        clock.start();
        const auto [status, answer] =
            venue.Http().Request("POST", "/api/v1/groups/all/params", body);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const auto json = nlohmann::json::parse(answer, nullptr, false);
        const auto& rooms = json.is_object() ? json["rooms"] : nlohmann::json();
        const bool allTook =
            status == 200 && rooms.is_array() && rooms.size() == size_t(kRooms) &&
            std::all_of(rooms.begin(), rooms.end(), [&](const auto& r) {
                return r.value("status", 0) == 200 &&
                       r["values"]["Out1.voice.mix.music"].value("value", -1) == volume;
            });
        if (!allTook)
            return state.SkipWithError(("a room did not take the change: " + answer).c_str());
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
    }
    state.counters["p50_ms"] = Percentile(samples, 0.50);
    state.counters["p99_ms"] = Percentile(samples, 0.99);
    state.counters["max_ms"] = Percentile(samples, 1.0);
}
BENCHMARK(BM_GroupMusicVolume)
    ->ArgName("levels_watched")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kChanges)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The service's memory with 50 rooms linked, after the changes above.
void BM_ServiceMemory(benchmark::State& state) {
    VenueDaemon& venue = Venue::Get();
    if (!venue.Error().empty()) return state.SkipWithError(venue.Error().c_str());
    ProcStats stats;
    for (auto _ : state)
        stats = ProcStats::Of(venue.Pid());
    state.counters["rss_mb"] = stats.rssMb;
    state.counters["peak_rss_mb"] = stats.peakRssMb;
}
BENCHMARK(BM_ServiceMemory)->Iterations(1);

// The service's CPU over 10 s with nothing asked of it but the levels of all 50 rooms, four
// times a second each, for one WebSocket client.
void BM_IdleWithLevelsWatched(benchmark::State& state) {
    VenueDaemon& venue = Venue::Get();
    if (!venue.Error().empty()) return state.SkipWithError(venue.Error().c_str());
    LevelWatcher watcher(venue.Port());
    if (!Spin([&] { return watcher.Subscribed(); }, 10000))
        return state.SkipWithError("the level watcher was not subscribed");
    Spin([] { return false; }, 1000); // level requests under way
    double cpu = 0, seconds = 0;
    long levels = 0;
    for (auto _ : state) {
        const double cpuBefore = ProcStats::CpuSeconds(venue.Pid());
        const long levelsBefore = watcher.Levels();
        QElapsedTimer clock;
        clock.start();
        Spin([] { return false; }, 10000);
        seconds = double(clock.nsecsElapsed()) / 1e9;
        cpu = ProcStats::CpuSeconds(venue.Pid()) - cpuBefore;
        levels = watcher.Levels() - levelsBefore;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / seconds;
    state.counters["levels_per_s"] = double(levels) / seconds;
    state.counters["rss_mb"] = ProcStats::Of(venue.Pid()).rssMb;
}
BENCHMARK(BM_IdleWithLevelsWatched)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Venue::Close();
    benchmark::Shutdown();
    return 0;
}
