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
#include "sim/SimBox.h"
#include "sim/SimFaults.h"
#include "sim/SimServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkRequest>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace kv90;

namespace {

constexpr int kRooms = 50;
constexpr int kChanges = 200;
constexpr const char* kSecret = "bench-installer-secret-0123456789";

// Runs the event loop until `done` or `ms` ran out. It sleeps between events rather than
// spinning, so this program takes no core from the service it measures.
bool Spin(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    QTimer tick; // wakes the wait to look at the clock
    tick.start(10);
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A simulated box on 127.0.0.1, served from a thread of its own.
struct Served {
    SimBox box;
    SimFaults faults{SimFaultOptions{}};
    SimServer server{box, faults};
    std::thread thread;
    Served() {
        std::string error;
        if (!server.OpenTcp(0, &error)) throw std::runtime_error(error);
        thread = std::thread([this] { server.Run(); });
    }
    ~Served() {
        server.Stop();
        thread.join();
    }
};

// One keep-alive HTTP/1.1 connection; answers are read while the event loop runs, so a
// WebSocket of this program keeps being served meanwhile.
class HttpClient {
  public:
    explicit HttpClient(int port) : port_(port) {}

    // The status (0 when no answer came) and the body.
    std::pair<int, std::string> Request(const std::string& method, const std::string& target,
                                        const std::string& body = {}) {
        if (socket_.state() != QAbstractSocket::ConnectedState) {
            socket_.abort();
            socket_.connectToHost("127.0.0.1", quint16(port_));
            if (!socket_.waitForConnected(5000)) return {0, {}};
        }
        std::string request = method + " " + target +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kSecret +
                              "\r\n";
        if (!body.empty())
            request +=
                "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n";
        request += "\r\n" + body;
        socket_.write(request.data(), qint64(request.size()));
        std::string in;
        size_t headEnd = std::string::npos, length = 0;
        const bool complete = Spin(
            [&] {
                in += socket_.readAll().toStdString();
                if (headEnd == std::string::npos) {
                    headEnd = in.find("\r\n\r\n");
                    if (headEnd == std::string::npos) return false;
                    const size_t at = in.find("Content-Length: ");
                    length = at < headEnd ? std::stoul(in.substr(at + 16)) : 0;
                }
                return in.size() >= headEnd + 4 + length;
            },
            30000);
        if (!complete || in.size() < 12) return {0, {}};
        return {std::stoi(in.substr(9, 3)), in.substr(headEnd + 4, length)};
    }

  private:
    int port_;
    QTcpSocket socket_;
};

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

// The simulators and the service with a room for each, every room linked. Made once for all
// benchmarks: linking 50 boxes takes a while.
class Venue {
  public:
    static Venue& Get() {
        if (!instance) instance.reset(new Venue());
        return *instance;
    }
    // The service ends before the boxes it links to.
    static void Close() {
        if (instance) instance->Stop();
        instance.reset();
    }

    const std::string& Error() const { return error_; }
    int Port() const { return port_; }
    qint64 Pid() const { return daemon_.processId(); }
    HttpClient& Http() { return *http_; }

  private:
    Venue() {
        for (int i = 0; i < kRooms; ++i)
            sims_.push_back(std::make_unique<Served>());
        const QString dir = scratch_.path();
        const QString tokens = dir + "/tokens";
        {
            QFile f(tokens);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray("bench installer ") + kSecret + "\n");
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        std::ostringstream v;
        v << "[service]\nlisten = \"127.0.0.1:8790\"\ntokens = \"" << tokens.toStdString()
          << "\"\naudit = \"" << (dir + "/audit.jsonl").toStdString() << "\"\n";
        for (int i = 0; i < kRooms; ++i)
            v << "[[room]]\nid = \"room" << i + 1
              << "\"\nlink = \"tcp 127.0.0.1:" << sims_[size_t(i)]->server.Port()
              << "\"\ngroups = [\"all\"]\n";
        const QString venueFile = dir + "/venue.toml";
        {
            QFile f(venueFile);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray::fromStdString(v.str()));
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KV90MIX_LOOPBACK_ONLY", "1");
        daemon_.setProcessEnvironment(env);
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.start(KV90MIXD_BIN, {"--config", venueFile, "--port", "0"});
        Spin(
            [&] {
                const QByteArray line = daemon_.canReadLine() ? daemon_.readLine() : QByteArray();
                if (line.startsWith("LISTENING ")) port_ = line.split(':').last().trimmed().toInt();
                return port_ != 0 || daemon_.state() == QProcess::NotRunning;
            },
            10000);
        if (port_ == 0) {
            error_ = "kv90mixd did not start";
            return;
        }
        http_ = std::make_unique<HttpClient>(port_);
        int linked = 0;
        Spin(
            [&] {
                const auto [status, body] = Http().Request("GET", "/api/v1/rooms");
                const auto rooms = nlohmann::json::parse(body, nullptr, false);
                linked = 0;
                if (status == 200 && rooms.contains("rooms"))
                    for (const auto& r : rooms["rooms"])
                        linked += r.value("state", "") == "linked";
                if (linked < kRooms) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return linked == kRooms;
            },
            120000);
        if (linked != kRooms)
            error_ = "only " + std::to_string(linked) + " of " + std::to_string(kRooms) +
                     " rooms linked";
    }
    void Stop() {
        http_.reset();
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            daemon_.waitForFinished(10000);
        }
        sims_.clear();
    }

    static inline std::unique_ptr<Venue> instance;
    QTemporaryDir scratch_;
    std::vector<std::unique_ptr<Served>> sims_;
    QProcess daemon_;
    int port_ = 0;
    std::unique_ptr<HttpClient> http_;
    std::string error_;
};

double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    const size_t at = size_t(std::ceil(p * double(samples.size()))) - 1;
    return samples[std::min(at, samples.size() - 1)];
}

// Arg 1: with a WebSocket client watching the levels of every room meanwhile.
void BM_GroupMusicVolume(benchmark::State& state) {
    Venue& venue = Venue::Get();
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
    Venue& venue = Venue::Get();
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
    Venue& venue = Venue::Get();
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
