// The venue on MQTT at the size of a large venue: the real kv90mixd with 50 rooms against
// simulated boxes, a real mosquitto on a free loopback port, and a plain MQTT client in this
// program. Measured, over 300 changes each spread across the rooms:
// - command to box: a command published on a room's music volume topic until the room's
//   simulated box holds the value;
// - box change to topic: a change made through the HTTP API until the room's music volume
//   state topic brings it.
#include "VenueBenchKit.h"
#include "model/LUnitControl.h"
#include "model/ParamTable.h"

#include <QTcpServer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mosquitto.h>
#include <mutex>
#include <optional>

using namespace kv90;
using namespace kv90::bench;

namespace {

constexpr int kChanges = 300;
constexpr const char* kBase = "bench";
using Clock = std::chrono::steady_clock;

int FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// mosquitto on 127.0.0.1 with nothing kept on disk, stopped with the benchmark.
class Broker {
  public:
    Broker() : port_(FreePort()) {
        const QString conf = dir_.path() + "/mosquitto.conf";
        std::ofstream(conf.toStdString()) << "listener " << port_ << " 127.0.0.1\n"
                                          << "allow_anonymous true\npersistence false\n"
                                          << "log_dest none\n";
        process_.start("mosquitto", {"-c", conf});
        if (!process_.waitForStarted(5000)) return;
        started_ = Spin(
            [&] {
                QTcpSocket s;
                s.connectToHost("127.0.0.1", quint16(port_));
                return s.waitForConnected(100);
            },
            5000);
    }
    ~Broker() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    bool Started() const { return started_; }
    int Port() const { return port_; }

  private:
    QTemporaryDir dir_;
    int port_;
    QProcess process_;
    bool started_ = false;
};

// Watches every room's music volume topic and notes when each payload arrives.
class Watcher {
  public:
    explicit Watcher(int port) {
        mosquitto_lib_init();
        mosq_ = mosquitto_new(nullptr, true, this);
        mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void*, int rc) {
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, (std::string(kBase) + "/+/music_volume").c_str(),
                                    1);
        });
        mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
            auto* w = static_cast<Watcher*>(self);
            std::lock_guard lock(w->mutex_);
            w->subscribed_ = true;
        });
        mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self,
                                                 const mosquitto_message* m) {
            auto* w = static_cast<Watcher*>(self);
            const std::string payload(static_cast<const char*>(m->payload), size_t(m->payloadlen));
            std::lock_guard lock(w->mutex_);
            w->last_[m->topic] = {payload, Clock::now()};
            w->arrived_.notify_all();
        });
        // Without it a command waits behind the acknowledgement of the last state message
        // (Nagle against delayed ACK, about 40 ms), which would be this client's delay.
        mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);
        mosquitto_connect(mosq_, "127.0.0.1", port, 30);
        mosquitto_loop_start(mosq_);
    }
    ~Watcher() {
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
        mosquitto_lib_cleanup();
    }

    bool WaitSubscribed() {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return subscribed_; });
    }
    // When the topic brought `payload` last; nothing if it did not within `ms`.
    std::optional<Clock::time_point> WaitFor(const std::string& topic, const std::string& payload,
                                             int ms) {
        std::unique_lock lock(mutex_);
        const bool came = arrived_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            const auto it = last_.find(topic);
            return it != last_.end() && it->second.first == payload;
        });
        if (!came) return std::nullopt;
        return last_[topic].second;
    }
    void Publish(const std::string& topic, const std::string& payload) {
        mosquitto_publish(mosq_, nullptr, topic.c_str(), int(payload.size()), payload.data(), 1,
                          false);
    }

  private:
    mosquitto* mosq_ = nullptr;
    std::mutex mutex_;
    std::condition_variable arrived_;
    bool subscribed_ = false;
    std::map<std::string, std::pair<std::string, Clock::time_point>> last_;
};

// The broker, the service bridged to it with every room linked and its music volume on the
// broker, and the watcher. Made once for both benchmarks.
class Setup {
  public:
    static Setup& Get() {
        if (!instance) instance.reset(new Setup());
        return *instance;
    }
    // The service ends before the broker.
    static void Close() { instance.reset(); }

    const std::string& Error() const { return error_; }
    VenueDaemon& Venue() { return *venue_; }
    Watcher& Mqtt() { return *watcher_; }

  private:
    Setup() {
        if (!broker_.Started()) {
            error_ = "mosquitto did not start";
            return;
        }
        watcher_ = std::make_unique<Watcher>(broker_.Port());
        if (!watcher_->WaitSubscribed()) {
            error_ = "the watcher did not subscribe";
            return;
        }
        venue_ = std::make_unique<VenueDaemon>("[mqtt]\nport = " + std::to_string(broker_.Port()) +
                                               "\nbase_topic = \"" + kBase + "\"\n");
        error_ = venue_->Error();
        if (!error_.empty()) return;
        for (int i = 0; i < kRooms && error_.empty(); ++i)
            if (!watcher_->WaitFor(Topic(i), std::to_string(BoxMusic(i)), 10000))
                error_ = "the state of room" + std::to_string(i + 1) + " is not on the broker";
    }

  public:
    static std::string Topic(int room) {
        return std::string(kBase) + "/room" + std::to_string(room + 1) + "/music_volume";
    }
    // The music volume the room's box holds, read while the box's server thread may write it:
    // a look sees the old value or the new one, and the next look sees the new one.
    int BoxMusic(int room) {
        LUnitControl m;
        m.image = venue_->Box(room).Image();
        return ParamTable::Get().Find("InC.gain")->read(m);
    }

  private:
    static inline std::unique_ptr<Setup> instance;
    Broker broker_;
    std::unique_ptr<Watcher> watcher_;
    std::unique_ptr<VenueDaemon> venue_;
    std::string error_;
};

// Every change a real one: 30 and 31 by turns on each room.
int NextVolume(int current) {
    return current == 30 ? 31 : 30;
}

void Report(benchmark::State& state, const std::vector<double>& samples) {
    state.counters["p50_ms"] = Percentile(samples, 0.50);
    state.counters["p99_ms"] = Percentile(samples, 0.99);
    state.counters["max_ms"] = Percentile(samples, 1.0);
}

void BM_CommandToBox(benchmark::State& state) {
    Setup& s = Setup::Get();
    if (!s.Error().empty()) return state.SkipWithError(s.Error().c_str());
    std::vector<double> samples;
    int change = 0;
    for (auto _ : state) {
        const int room = change++ % kRooms;
        const int volume = NextVolume(s.BoxMusic(room));
        const auto start = Clock::now();
        s.Mqtt().Publish(Setup::Topic(room) + "/set", std::to_string(volume));
        // Looks at the box every 0.2 ms: finer than the figures, and the sleeps leave the
        // cores to the service and the broker.
        while (s.BoxMusic(room) != volume) {
            if (Clock::now() - start > std::chrono::seconds(10))
                return state.SkipWithError("a command did not reach its box");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
        // The service's own read-back of the change is let out before the next one.
        if (!s.Mqtt().WaitFor(Setup::Topic(room), std::to_string(volume), 10000))
            return state.SkipWithError("a command's change did not come back on its topic");
    }
    Report(state, samples);
}
BENCHMARK(BM_CommandToBox)->Iterations(kChanges)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChangeToTopic(benchmark::State& state) {
    Setup& s = Setup::Get();
    if (!s.Error().empty()) return state.SkipWithError(s.Error().c_str());
    std::vector<double> samples;
    int change = 0;
    for (auto _ : state) {
        const int room = change++ % kRooms;
        const int volume = NextVolume(s.BoxMusic(room));
        const auto start = Clock::now();
        const auto [status, answer] = s.Venue().Http().Request(
            "PATCH", "/api/v1/rooms/room" + std::to_string(room + 1) + "/params",
            R"({"InC.gain": )" + std::to_string(volume) + "}");
        if (status != 200)
            return state.SkipWithError(("the change was refused: " + answer).c_str());
        const auto arrived = s.Mqtt().WaitFor(Setup::Topic(room), std::to_string(volume), 10000);
        if (!arrived) return state.SkipWithError("a change did not reach its topic");
        const double ms = std::chrono::duration<double, std::milli>(*arrived - start).count();
        state.SetIterationTime(ms / 1000.0);
        samples.push_back(ms);
    }
    Report(state, samples);
}
BENCHMARK(BM_ChangeToTopic)->Iterations(kChanges)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Setup::Close();
    benchmark::Shutdown();
    return 0;
}
