// The venue controller at the size of a large venue, for the benchmarks: the real kv90mixd
// with 50 rooms, each room's box a simulator on loopback served from a thread of this program,
// and an HTTP client. Needs a QCoreApplication and KV90MIXD_BIN.
#pragma once

#include "sim/SimBox.h"
#include "sim/SimFaults.h"
#include "sim/SimServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kv90::bench {

inline constexpr int kRooms = 50;
inline constexpr const char* kSecret = "bench-installer-secret-0123456789";

// Runs the event loop until `done` or `ms` ran out. It sleeps between events rather than
// spinning, so this program takes no core from the service it measures.
inline bool Spin(const std::function<bool()>& done, int ms) {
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
    SimFaults faults;
    SimServer server{box, faults};
    std::thread thread;
    explicit Served(const SimFaultOptions& faultOptions = {}) : faults(faultOptions) {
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

// The simulators and the real service with a room for each (room1, room2, ...), every room
// linked; `more` is added to the venue file, `roomKeys` to each room's table; the boxes
// misbehave as `faults` says.
class VenueDaemon {
  public:
    const std::string& Error() const { return error_; }
    int Port() const { return port_; }
    qint64 Pid() const { return daemon_.processId(); }
    HttpClient& Http() { return *http_; }
    SimBox& Box(int room) { return sims_[size_t(room)]->box; }
    ~VenueDaemon() { Stop(); }

    explicit VenueDaemon(const std::string& more = {}, int rooms = kRooms,
                         const std::string& roomKeys = {}, const SimFaultOptions& faults = {})
        : rooms_(rooms) {
        for (int i = 0; i < rooms_; ++i)
            sims_.push_back(std::make_unique<Served>(faults));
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
        for (int i = 0; i < rooms_; ++i)
            v << "[[room]]\nid = \"room" << i + 1
              << "\"\nlink = \"tcp 127.0.0.1:" << sims_[size_t(i)]->server.Port()
              << "\"\ngroups = [\"all\"]\n"
              << roomKeys;
        v << more;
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
                if (linked < rooms_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return linked == rooms_;
            },
            120000);
        if (linked != rooms_)
            error_ = "only " + std::to_string(linked) + " of " + std::to_string(rooms_) +
                     " rooms linked";
    }
    // The service ends before the boxes it links to.
    void Stop() {
        http_.reset();
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            daemon_.waitForFinished(10000);
        }
        sims_.clear();
    }

  private:
    int rooms_;
    QTemporaryDir scratch_;
    std::vector<std::unique_ptr<Served>> sims_;
    QProcess daemon_;
    int port_ = 0;
    std::unique_ptr<HttpClient> http_;
    std::string error_;
};

inline double Percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    const size_t at = size_t(std::ceil(p * double(samples.size()))) - 1;
    return samples[std::min(at, samples.size() - 1)];
}

} // namespace kv90::bench
