/*
 * Runs a serial port as a protocol link. OpenDevice sets up the port and a wake-up pipe, and
 * RunWorker then sleeps in poll on both: bytes from the port go to ProcessBytes, an expired wait
 * goes to HandleTimeout, and a byte in the pipe means that a flag asks for a transmit or a stop.
 * The loop needs a successful OpenDevice first and ends on a stop request, a port failure or a
 * refusal by ProcessBytes.
 */
#include "link/LCommProc.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kv90 {

namespace {

constexpr int kWriteWaitMs = 100;

bool SpeedFor(int baud, speed_t* speed) {
    switch (baud) {
    case 1200:
        *speed = B1200;
        return true;
    case 2400:
        *speed = B2400;
        return true;
    case 4800:
        *speed = B4800;
        return true;
    case 9600:
        *speed = B9600;
        return true;
    case 19200:
        *speed = B19200;
        return true;
    case 38400:
        *speed = B38400;
        return true;
    case 57600:
        *speed = B57600;
        return true;
    case 115200:
        *speed = B115200;
        return true;
    default:
        return false;
    }
}

// Resets the descriptor to -1, so a second call does nothing.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

// Looks at the file type first, so a folder or plain file is named as such without being opened.
// inUse is written only when the open fails, so the caller must set it beforehand.
std::optional<std::string> LCommProc::PortProblem(const std::string& path, bool* inUse) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? std::string("the port does not exist")
                               : std::string("cannot reach the port: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "is a folder, not a serial port";
    if (!S_ISCHR(st.st_mode)) return "is not a serial port (not a terminal device)";
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, as later calls may change errno.
        const int why = errno;
        if (inUse) *inUse = why == EBUSY;
        return std::string("cannot open the port: ") + std::strerror(why);
    }
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    if (!terminal) return "is not a serial port (not a terminal device)";
    return std::nullopt;
}

LCommProc::LCommProc(LinkOwner& owner, std::string path, int baudRate, int byteSize, int parity,
                     int stopBits)
    : LProtocolLink(owner, kTxCapacity, false, Address::Box, kKeepAliveReplyTimeoutMs),
      path_(std::move(path)), baudRate_(baudRate), byteSize_(byteSize), parity_(parity),
      stopBits_(stopBits) {}

LCommProc::~LCommProc() {
    // Has to happen here, while the descriptors and flags still exist; they are gone by the time
    // the base destructor runs.
    ShutDown();
}

bool LCommProc::OpenDevice() {
    speed_t speed;
    // A rate within the range can still lack a termios code: 14400 passes the first tests and is
    // refused by SpeedFor.
    if (baudRate_ < 1200 || baudRate_ > 128000 || !SpeedFor(baudRate_, &speed)) return false;
    if (byteSize_ < 5 || byteSize_ > 8 || parity_ < 0 || parity_ > 2) return false;
    // 0 selects one stop bit and 2 selects two, as only 2 sets CSTOPB below.
    if (stopBits_ != 0 && stopBits_ != 2) return false;

    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    termios tio{};
    // The exclusive claim makes a later open fail with EBUSY, which PortProblem reports through
    // inUse.
    bool ok = ::ioctl(fd_, TIOCEXCL) == 0 && ::tcgetattr(fd_, &tio) == 0;
    if (ok) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
        tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
        // The size check above keeps the index within the table: 8 bits give index 3, CS8. CLOCAL
        // ignores the modem lines and CREAD turns the receiver on.
        tio.c_cflag |= kSizes[byteSize_ - 5] | CLOCAL | CREAD;
        // Parity 1 is odd, 2 is even and 0 leaves both bits cleared.
        if (parity_ == 1) tio.c_cflag |= PARENB | PARODD;
        if (parity_ == 2) tio.c_cflag |= PARENB;
        if (stopBits_ == 2) tio.c_cflag |= CSTOPB;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ok = ::tcsetattr(fd_, TCSANOW, &tio) == 0;
    }
    // Drops bytes left over from before the port was set up.
    if (ok) ok = ::tcflush(fd_, TCIOFLUSH) == 0;
    if (ok) ok = ::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) == 0;
    if (!ok) {
        CloseFd(fd_);
        return false;
    }
    txFlag_ = false;
    stopFlag_ = false;
    return true;
}

void LCommProc::CloseDevice() {
    // DropPort may have closed the port already, leaving -1 here.
    if (fd_ >= 0) {
        ::tcflush(fd_, TCIOFLUSH);
        // The exclusive claim outlives this descriptor while anyone else holds the port open
        // (a pseudo-terminal's other side); give it back so the next link can open it.
        ::ioctl(fd_, TIOCNXCL);
    }
    CloseFd(fd_);
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
}

void LCommProc::Wake() {
    const char b = 1;
    // A full pipe already means "look at the flags"; nothing is lost when this fails.
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &b, 1);
}

void LCommProc::WakeTransmit() {
    // The flag must be set before the byte is written; otherwise the worker could empty the pipe,
    // see no flag and go back to sleep.
    txFlag_ = true;
    Wake();
}

void LCommProc::WakeStop() {
    stopFlag_ = true;
    Wake();
}

void LCommProc::DropPort() {
    CloseFd(fd_);
    PostLinkEvent(LinkEvent::PortError, TxByte(2));
}

void LCommProc::RunWorker() {
    uint8_t buffer[256];
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, WaitMs());
        if (r < 0) {
            if (errno == EINTR) continue;
            PostLinkEvent(LinkEvent::WaitFailed, TxByte(3));
            return;
        }
        if (r == 0) {
            HandleTimeout(false);
            continue;
        }
        // Hang-ups and errors go through read as well, so bytes still queued are handled before
        // the port is dropped.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                if (!ProcessBytes({buffer, size_t(n)})) return;
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // poll reported the port as ready, so a read of 0 bytes is taken as a hang-up and
                // not as a quiet line.
                DropPort();
                return;
            }
        }
        if (fds[1].revents & POLLIN) {
            char drain[64];
            // Emptied before the flags are read, so a later request leaves a fresh byte that wakes
            // the next poll. Several wake-ups may merge into one.
            while (::read(wake_[0], drain, sizeof drain) > 0) {
            }
            if (stopFlag_) return;
            // The flag is cleared before sending, so a request that arrives during TransmitPending
            // is kept for the next round.
            if (txFlag_.exchange(false)) TransmitPending();
        }
    }
}

void LCommProc::Transmit(const Bytes& frame) {
    size_t done = 0;
    while (done < frame.size() && fd_ >= 0) {
        // The port may take only part of a frame; done marks where the next write goes on.
        const ssize_t n = ::write(fd_, frame.data() + done, frame.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return; // the read side notices a dead port
        // Waits for room in the output buffer. The limit applies to each stall, not to the whole
        // frame.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, kWriteWaitMs) <= 0) return; // the time-out path resends
    }
}

} // namespace kv90
