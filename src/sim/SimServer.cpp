/*
 * Runs the box's transports in one loop. Run polls the wake pipe, the listening socket, the TCP
 * client and the terminal; received bytes go to that link's endpoint with their arrival time, and
 * both endpoints work on the same box and faults. Flush then takes the replies that are due,
 * appends them to the link's pending bytes and writes what the descriptor accepts. The Open
 * methods belong before Run, because only stop_ and the wake pipe are made for use from another
 * thread.
 */
#include "SimServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace kv90 {

namespace {

constexpr size_t kReadChunk = 4096;
// A peer that never reads loses replies beyond this rather than stalling the box.
constexpr size_t kMaxPending = 1 << 20;

void SetNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Resetting the caller's descriptor to -1 makes a second call harmless, so error paths and the
// destructor can both use it; Run skips negative descriptors.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Callers build this before CloseFd, because close may overwrite errno.
std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool MakeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

SimServer::SimServer(SimBox& box, SimFaults& faults)
    : box_(box), faults_(faults), tcpEnd_(box, faults), ptyEnd_(box, faults) {
    if (pipe(wakeFds_) == 0) {
        // Neither end may block: Stop must return even if the pipe is full, and the drain loop in
        // Run ends when a read finds nothing.
        SetNonBlocking(wakeFds_[0]);
        SetNonBlocking(wakeFds_[1]);
    }
}

SimServer::~SimServer() {
    CloseFd(client_.fd);
    CloseFd(listenFd_);
    CloseFd(pty_.fd);
    CloseFd(ptySlaveFd_);
    CloseFd(wakeFds_[0]);
    CloseFd(wakeFds_[1]);
}

bool SimServer::OpenTcp(int port, std::string* error) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        *error = Errno("socket");
        return false;
    }
    const int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never any other interface
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 4) != 0) {
        *error = Errno(("cannot listen on 127.0.0.1:" + std::to_string(port)).c_str());
        CloseFd(listenFd_);
        return false;
    }
    // With port 0 the system picks the number at bind, so the real one is read back.
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    SetNonBlocking(listenFd_);
    return true;
}

bool SimServer::OpenPty(std::string* error) {
    pty_.fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The order is fixed: the other side cannot be opened until it has been granted and unlocked.
    if (pty_.fd < 0 || grantpt(pty_.fd) != 0 || unlockpt(pty_.fd) != 0) {
        *error = Errno("pseudo-terminal");
        CloseFd(pty_.fd);
        return false;
    }
    const char* name = ptsname(pty_.fd);
    if (!name) {
        *error = Errno("ptsname");
        CloseFd(pty_.fd);
        return false;
    }
    ptyPath_ = name;
    // Holding the other side open keeps the terminal alive between clients; its settings are
    // the pair's, so raw mode set here holds for whoever opens it.
    ptySlaveFd_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ptySlaveFd_ < 0 || !MakeRaw(ptySlaveFd_) || !MakeRaw(pty_.fd)) {
        *error = Errno("raw mode");
        CloseFd(ptySlaveFd_);
        CloseFd(pty_.fd);
        return false;
    }
    SetNonBlocking(pty_.fd);
    return true;
}

void SimServer::Stop() {
    // The flag goes first, so the loop sees it when the byte wakes the poll.
    stop_ = true;
    if (wakeFds_[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] auto r = write(wakeFds_[1], &b, 1);
    }
}

std::optional<timespec> SimServer::PollTimeout() const {
    std::optional<SimEndpoint::Clock::time_point> next = tcpEnd_.NextDue();
    if (auto p = ptyEnd_.NextDue(); p && (!next || *p < *next)) next = p;
    if (!next) return std::nullopt;
    // To the nanosecond: paced replies at 115200 baud are a few milliseconds each, and
    // rounding every wait up to whole milliseconds would add a fifth to a serial transfer.
    const auto wait =
        std::max(SimEndpoint::Clock::duration::zero(), *next - SimEndpoint::Clock::now());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    // A wait of 2,500,000,000 ns, for example, becomes 2 s and 500,000,000 ns, since the
    // nanosecond field must stay below one second.
    return timespec{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
}

void SimServer::Run() {
    while (!stop_) {
        // Rebuilt on each pass because descriptors come and go; add returns the entry's index, or
        // -1 for a link that is not open.
        pollfd fds[4];
        int n = 0;
        auto add = [&](int fd, short events) -> int {
            if (fd < 0) return -1;
            fds[n] = {fd, events, 0};
            return n++;
        };
        const int wake = add(wakeFds_[0], POLLIN);
        const int listen = add(listenFd_, POLLIN);
        // POLLOUT is asked for only while bytes wait: an idle socket is normally writable and
        // would make the poll return at once, over and over.
        const int client = add(client_.fd, short(POLLIN | (client_.pending.empty() ? 0 : POLLOUT)));
        const int pty = add(pty_.fd, short(POLLIN | (pty_.pending.empty() ? 0 : POLLOUT)));
        const auto timeout = PollTimeout();
        const int rc = ppoll(fds, nfds_t(n), timeout ? &*timeout : nullptr, nullptr);
        if (rc < 0 && errno != EINTR) break;
        if (rc > 0) {
            if (wake >= 0 && (fds[wake].revents & POLLIN)) {
                char buf[16];
                while (read(wakeFds_[0], buf, sizeof buf) > 0) {
                }
            }
            if (client >= 0 && fds[client].revents) {
                if (fds[client].revents & POLLOUT) WritePending(client_);
                // WritePending may just have closed the client; recv on -1 then fails and
                // CloseClient returns at its first test.
                if (fds[client].revents & (POLLIN | POLLHUP | POLLERR)) ReadClient();
            }
            if (pty >= 0 && fds[pty].revents) {
                if (fds[pty].revents & POLLOUT) WritePending(pty_);
                if (fds[pty].revents & POLLIN) ReadPty();
            }
            // Accept comes after the client's events, which belong to the old descriptor that
            // Accept replaces.
            if (listen >= 0 && (fds[listen].revents & POLLIN)) Accept();
        }
        if (faults_.TakeOutageStart()) {
            if (faults_.Vanished()) {
                GoAway();
                return;
            }
            CloseClient(); // the box is out for a while: its connection drops
        }
        Flush(tcpEnd_, client_, true);
        Flush(ptyEnd_, pty_, false);
    }
}

void SimServer::GoAway() {
    // Switched off: replies not yet sent are lost, the peer sees its connection close and the
    // terminal hang up.
    client_.pending.clear();
    pty_.pending.clear();
    CloseFd(client_.fd);
    CloseFd(listenFd_);
    CloseFd(pty_.fd);
    CloseFd(ptySlaveFd_);
}

void SimServer::Accept() {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    CloseClient(); // one client at a time: the newest wins
    client_.fd = fd;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ++accepted_;
}

void SimServer::CloseClient() {
    // This test makes LinkClosed run once per dropped connection, however many paths lead here.
    if (client_.fd < 0) return;
    CloseFd(client_.fd);
    client_.pending.clear();
    tcpEnd_.Clear();
    box_.LinkClosed();
}

void SimServer::ReadClient() {
    uint8_t buf[kReadChunk];
    const ssize_t got = recv(client_.fd, buf, sizeof buf, 0);
    if (got > 0) {
        tcpEnd_.Receive(std::span<const uint8_t>(buf, size_t(got)), SimEndpoint::Clock::now());
    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        CloseClient();
    }
}

void SimServer::ReadPty() {
    uint8_t buf[kReadChunk];
    const ssize_t got = read(pty_.fd, buf, sizeof buf);
    if (got > 0)
        ptyEnd_.Receive(std::span<const uint8_t>(buf, size_t(got)), SimEndpoint::Clock::now());
}

void SimServer::Flush(SimEndpoint& endpoint, Output& out, bool isClient) {
    // Taken even with no descriptor open, so replies nobody can receive are dropped here instead
    // of piling up.
    const Bytes due = endpoint.TakeDue(SimEndpoint::Clock::now());
    // The limit is tested before the append: with 1,048,575 bytes waiting a whole batch still goes
    // in, and later ones are dropped whole until some bytes drain.
    if (out.fd >= 0 && !due.empty() && out.pending.size() < kMaxPending)
        out.pending.insert(out.pending.end(), due.begin(), due.end());
    if (out.fd >= 0) WritePending(out);
    // Checked after the write, so replies due before the restart get one attempt to leave.
    if (endpoint.TakeDropRequest()) {
        // The box restarts: the TCP peer sees the connection close; the terminal stays.
        if (isClient)
            CloseClient();
        else
            endpoint.Clear();
    }
}

void SimServer::WritePending(Output& out) {
    while (!out.pending.empty() && out.fd >= 0) {
        // MSG_NOSIGNAL turns a send on a closed connection into an error, where SIGPIPE would by
        // default end the process. The terminal is no socket, so it needs write.
        const ssize_t put = out.fd == client_.fd
                                ? send(out.fd, out.pending.data(), out.pending.size(), MSG_NOSIGNAL)
                                : write(out.fd, out.pending.data(), out.pending.size());
        if (put > 0) {
            out.pending.erase(out.pending.begin(), out.pending.begin() + put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        // The rest stays in pending, and Run asks for POLLOUT to continue.
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // The peer is gone.
        if (&out == &client_)
            CloseClient();
        else
            out.pending.clear();
        return;
    }
}

} // namespace kv90
