/*
 * Provides the far ends that link tests talk to: a raw peer on a file descriptor, reached through
 * a TCP listener or a pseudo-terminal, and a simulator served from its own thread. A peer's reader
 * thread stores each chunk with its arrival time under a mutex, and the test later joins the
 * chunks into bytes or frames. The service runs the server on a box that outlives it, so the
 * server can be stopped and replaced while the box keeps its state.
 */
#include "support/LinkTestKit.h"

#include "protocol/LFrameAssembler.h"
#include "sim/SimReplyFrame.h"

#include <QCoreApplication>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace kv90::test {

int RecordingOwner::EventCount(int code) const {
    int n = 0;
    for (const Event& e : events)
        n += e.code == code;
    return n;
}

std::vector<uint8_t> RecordingOwner::Codes() const {
    std::vector<uint8_t> codes;
    // A frame too short to hold a code yields 0, so the result keeps the same indexes as frames.
    for (const Frame& f : frames)
        codes.push_back(f.bytes.size() > 5 ? f.bytes[5] : 0);
    return codes;
}

FdPeer::FdPeer(int fd) : fd_(fd) {
    if (::pipe(wake_) != 0) throw std::runtime_error("pipe");
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    reader_ = std::thread([this] { ReadLoop(); });
}

// The byte in the pipe ends the reader's endless poll. The descriptors are closed only after the
// join, when nothing polls them any more.
FdPeer::~FdPeer() {
    const char b = 0;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &b, 1);
    reader_.join();
    if (fd_ >= 0) ::close(fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void FdPeer::ReadLoop() {
    uint8_t buffer[512];
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // poll skips a negative descriptor. Without this, a far end that hung up would be reported
        // again at once on every turn and the loop would spin; now it sleeps until the wake pipe
        // is written.
        if (fd_ < 0 || hungup_) fds[0].fd = -1;
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (fds[0].revents) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            const auto now = Clock::now();
            if (n > 0) {
                std::lock_guard lock(mutex_);
                arrivals_.push_back({now, Bytes(buffer, buffer + n)});
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                hungup_ = true;
            }
        }
    }
}

void FdPeer::Write(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // The descriptor is non-blocking, so a write may take only part of the bytes or fail with
        // EAGAIN while the buffer is full. The loop goes on from done until all are out.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            ADD_FAILURE() << "peer write failed: " << errno;
            return;
        }
    }
}

void FdPeer::CloseFd() {
    // The reader must not poll a closed descriptor: stop it first.
    const char b = 0;
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &b, 1);
    reader_.join();
    ::close(fd_);
    fd_ = -1;
    char drain[16];
    // Takes the wake byte back out of the pipe; the short read of 1 byte ends the loop.
    while (::read(wake_[0], drain, sizeof drain) == sizeof drain) {
    }
    // The destructor joins reader_ unconditionally, so it needs a joinable thread even after the
    // real one has ended.
    reader_ = std::thread([] {});
}

std::vector<FdPeer::Arrival> FdPeer::Arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
}

Bytes FdPeer::Received() const {
    Bytes all;
    for (const Arrival& a : Arrivals())
        all.insert(all.end(), a.bytes.begin(), a.bytes.end());
    return all;
}

// Cuts frames out of the joined bytes, whatever chunks they arrived in. Bytes before a 0x10 0x02
// start are skipped one at a time, and an incomplete frame at the end is left out until a later
// call finds it whole.
std::vector<FdPeer::Arrival> FdPeer::Frames() const {
    std::vector<Arrival> frames;
    std::vector<Clock::time_point> stamp;
    Bytes all;
    for (const Arrival& a : Arrivals())
        for (uint8_t b : a.bytes) {
            all.push_back(b);
            stamp.push_back(a.at);
        }
    size_t i = 0;
    while (i + 9 <= all.size()) {
        if (all[i] != 0x10 || all[i + 1] != 0x02) {
            ++i;
            continue;
        }
        // With 4 in the length byte the frame takes 12 bytes. Its time is that of the chunk that
        // brought its first byte.
        const size_t n = size_t(all[i + 4]) + 8;
        if (i + n > all.size()) break;
        frames.push_back({stamp[i], Bytes(all.begin() + i, all.begin() + i + n)});
        i += n;
    }
    return frames;
}

TcpPeerListener::TcpPeerListener() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 1) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("listen on loopback failed");
    port_ = ntohs(addr.sin_port);
    ::fcntl(listenFd_, F_SETFL, O_NONBLOCK);
}

TcpPeerListener::~TcpPeerListener() {
    peer_.reset();
    ::close(listenFd_);
}

FdPeer* TcpPeerListener::Accept(int timeoutMs) {
    int fd = -1;
    WaitFor(
        [&] {
            // The listening socket is non-blocking, so each try returns at once and WaitFor can
            // keep to its time limit.
            fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            return fd >= 0;
        },
        timeoutMs);
    if (fd < 0) return nullptr;
    // Accepting again destroys the previous peer, and pointers to it end there.
    peer_ = std::make_unique<FdPeer>(fd);
    return peer_.get();
}

PtyPeer::PtyPeer() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // Raw mode keeps the terminal layer from echoing or translating the bytes of binary frames.
    termios tio{};
    ::tcgetattr(master, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master, TCSANOW, &tio);
    slavePath_ = ::ptsname(master);
    peer_ = std::make_unique<FdPeer>(master);
}

SimService::SimService(const SimFaultOptions& faults, const SimConfig& config,
                       const std::function<void(SimBox&)>& prepare)
    : box_(config), faults_(faults) {
    // The box is prepared before Start, since from then on it is used by the server's thread.
    if (prepare) prepare(box_);
    Start();
}

SimService::~SimService() {
    Stop();
}

void SimService::Start(int port) {
    server_ = std::make_unique<SimServer>(box_, faults_);
    std::string error;
    if (!server_->OpenTcp(port, &error) || !server_->OpenPty(&error))
        throw std::runtime_error("simulator: " + error);
    thread_ = std::thread([this] { server_->Run(); });
}

void SimService::Stop() {
    // Lets Stop be called again, as the destructor does after GoAway or an earlier Stop.
    if (!thread_.joinable()) return;
    server_->Stop();
    thread_.join();
}

void SimService::GoAway() {
    // The port is noted while the server still exists, so that ComeBack can listen on the same
    // one.
    port_ = Port();
    Stop();
    server_.reset();
}

void SimService::ComeBack() {
    Start(port_);
}

void SimService::Restart(const SimFaultOptions& faults) {
    Stop();
    // The server was built with faults_, so it goes before they are replaced.
    server_.reset();
    faults_ = SimFaults(faults);
    Start();
}

Bytes ReplyFrame(uint8_t code, std::initializer_list<int> payload, uint8_t source) {
    Bytes p;
    for (int b : payload)
        p.push_back(uint8_t(b));
    return EncodeReplyFrame(source, code, p);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace kv90::test
