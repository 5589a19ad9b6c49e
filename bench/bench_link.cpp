// Round trips per second through the transports against the simulator: a status request
// sent, its reply assembled on the worker and handed to the owner, over loopback TCP and over
// a pseudo-terminal. Baselines in the same run: the same request/reply on a bare blocking
// descriptor to the same server, and the simulator called in-process.
#include "link/LCommProc.h"
#include "link/LNetProc.h"
#include "sim/SimBox.h"
#include "sim/SimFaults.h"
#include "sim/SimServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace kv90;

namespace {

const Bytes kStatus = EncodeFrame(CM_MCS_CMD(Address::Box, Cmd::Status), FrameMode::Framed);

class Service {
  public:
    Service() : server_(box_, faults_) {
        std::string error;
        if (!server_.OpenTcp(0, &error) || !server_.OpenPty(&error))
            throw std::runtime_error(error);
        thread_ = std::thread([this] { server_.Run(); });
    }
    ~Service() {
        server_.Stop();
        thread_.join();
    }
    int Port() const { return server_.Port(); }
    const std::string& Pty() const { return server_.PtyPath(); }

  private:
    SimBox box_;
    SimFaults faults_;
    SimServer server_;
    std::thread thread_;
};

Service& Sim() {
    static Service service;
    return service;
}

// Quits the local event loop on every frame, so each iteration is one full round trip.
class LoopOwner : public LinkOwner {
  public:
    void OnLinkFrame(const Bytes&, uint32_t, FrameId) override {
        ++frames;
        if (loop) loop->quit();
    }
    void OnLinkEvent(int code, int) override { events += code == LinkEvent::RetriesUsed; }
    QEventLoop* loop = nullptr;
    int64_t frames = 0;
    int64_t events = 0;
};

void RunRoundTrips(benchmark::State& state, LProtocolLink& link, LoopOwner& owner) {
    link.SetMonitorEnabled(false);
    link.SetReplyTimeout(2000);
    link.SetKeepAliveInterval(600000);
    QEventLoop loop;
    owner.loop = &loop;
    for (auto _ : state) {
        const int64_t before = owner.frames;
        link.Send(kStatus, true);
        while (owner.frames == before)
            loop.exec();
    }
    owner.loop = nullptr;
    state.counters["round_trips/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (owner.events) state.SkipWithError("time-outs during the run");
}

void BM_LinkTcp(benchmark::State& state) {
    LoopOwner owner;
    LNetProc link(owner, QStringLiteral("127.0.0.1"), quint16(Sim().Port()));
    if (!link.Open() || !link.Connect()) return state.SkipWithError("no TCP link");
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        if (link.Socket().IsConnected()) wait.quit();
    });
    poll.start(1);
    wait.exec();
    RunRoundTrips(state, link, owner);
}

void BM_LinkPty(benchmark::State& state) {
    LoopOwner owner;
    LCommProc link(owner, Sim().Pty());
    if (!link.Open()) return state.SkipWithError("no pty link");
    RunRoundTrips(state, link, owner);
}

// One request and its whole reply on a blocking descriptor: the floor the links stand on.
void RoundTripsOnFd(benchmark::State& state, int fd) {
    uint8_t buffer[256];
    for (auto _ : state) {
        if (::write(fd, kStatus.data(), kStatus.size()) != ssize_t(kStatus.size()))
            return state.SkipWithError("write failed");
        size_t got = 0;
        size_t want = 9;
        while (got < want) {
            const ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
            if (n <= 0) return state.SkipWithError("read failed");
            got += size_t(n);
            if (got >= 5) want = size_t(buffer[4]) + 8;
        }
    }
    state.counters["round_trips/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BareTcp(benchmark::State& state) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(Sim().Port()));
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return state.SkipWithError("connect failed");
    }
    RoundTripsOnFd(state, fd);
    ::close(fd);
}

void BM_BarePty(benchmark::State& state) {
    const int fd = ::open(Sim().Pty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return state.SkipWithError("open failed");
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    RoundTripsOnFd(state, fd);
    ::close(fd);
}

void BM_InProcess(benchmark::State& state) {
    SimBox box;
    for (auto _ : state)
        benchmark::DoNotOptimize(box.Feed(kStatus));
    state.counters["round_trips/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The bare descriptors run first: a link connecting to the simulator replaces the
// previous TCP client, so each benchmark has the server to itself.
BENCHMARK(BM_InProcess);
BENCHMARK(BM_BareTcp)->UseRealTime();
BENCHMARK(BM_LinkTcp)->UseRealTime();
BENCHMARK(BM_BarePty)->UseRealTime();
BENCHMARK(BM_LinkPty)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("KV90MIX_LOOPBACK_ONLY", "1", 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
