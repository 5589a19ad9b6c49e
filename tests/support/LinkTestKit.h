// Shared pieces of the transport tests: an owner that records what the link hands over,
// waiting on outcomes while the event loop runs, raw peers on a socket or a pseudo-terminal
// whose arrivals are time-stamped on their own thread, and the simulator served in-process.
#pragma once

#include "link/LinkOwner.h"
#include "protocol/LFrameAssembler.h"
#include "sim/SimBox.h"
#include "sim/SimFaults.h"
#include "sim/SimReplyFrame.h"
#include "sim/SimServer.h"
#include "support/QtApp.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv90::test {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point t0, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
}

class RecordingOwner : public LinkOwner {
  public:
    struct Frame {
        Bytes bytes;
        uint32_t elapsedMs;
        Clock::time_point at;
    };
    struct Event {
        int code;
        int detail;
        Clock::time_point at;
    };

    void OnLinkFrame(const Bytes& frame, uint32_t elapsedMs, FrameId /*answered*/) override {
        frames.push_back({frame, elapsedMs, Clock::now()});
        if (onFrame) onFrame(frame);
    }
    void OnLinkEvent(int code, int detail) override {
        events.push_back({code, detail, Clock::now()});
    }
    void OnMonitorLine(const std::string& line) override { monitor.push_back(line); }

    int EventCount(int code) const;
    std::vector<uint8_t> Codes() const; // command codes of the frames received, in order

    std::vector<Frame> frames;
    std::vector<Event> events;
    std::vector<std::string> monitor;
    std::function<void(const Bytes&)> onFrame;
};

// The far end of a socket or a pseudo-terminal: reads on its own thread and stamps each
// arrival when it is read, so the timing checks do not depend on the event loop.
class FdPeer {
  public:
    struct Arrival {
        Clock::time_point at;
        Bytes bytes;
    };

    explicit FdPeer(int fd); // takes the descriptor
    ~FdPeer();
    FdPeer(const FdPeer&) = delete;
    FdPeer& operator=(const FdPeer&) = delete;

    void Write(const Bytes& bytes);
    std::vector<Arrival> Arrivals() const;
    Bytes Received() const; // all bytes so far, in order
    // Frames found in what arrived, with the time the arrival holding each frame's start
    // was read.
    std::vector<Arrival> Frames() const;
    bool Hungup() const { return hungup_; }
    void CloseFd(); // the peer goes away

  private:
    void ReadLoop();

    int fd_;
    int wake_[2] = {-1, -1};
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<Arrival> arrivals_;
    std::atomic<bool> hungup_{false};
};

// A TCP listener on 127.0.0.1 that accepts one client and hands it to an FdPeer.
class TcpPeerListener {
  public:
    TcpPeerListener();
    ~TcpPeerListener();
    int Port() const { return port_; }
    // Waits (running the event loop) for the client; null when none came.
    FdPeer* Accept(int timeoutMs);

  private:
    int listenFd_ = -1;
    int port_ = 0;
    std::unique_ptr<FdPeer> peer_;
};

// A pseudo-terminal: the link opens the slave path, the test holds the master.
class PtyPeer {
  public:
    PtyPeer();
    const std::string& SlavePath() const { return slavePath_; }
    FdPeer& Peer() { return *peer_; }

  private:
    std::string slavePath_;
    std::unique_ptr<FdPeer> peer_;
};

// The simulator served on loopback TCP and a pseudo-terminal from a thread of its own.
class SimService {
  public:
    // `prepare` sets the box up before it starts serving.
    explicit SimService(const SimFaultOptions& faults = {}, const SimConfig& config = {},
                        const std::function<void(SimBox&)>& prepare = {});
    ~SimService();
    int Port() const { return server_ ? server_->Port() : port_; }
    // Empty while the simulator is away.
    std::string PtyPath() const { return server_ ? server_->PtyPath() : std::string(); }
    // The box. While it is served, only the server's thread may touch it: Stop first.
    SimBox& Box() { return box_; }
    const SimFaults& Faults() const { return faults_; }

    // Stops serving (the link ends stay open; the box keeps its state).
    void Stop();
    // Serves the same box again, on a new port and terminal, with these faults.
    void Restart(const SimFaultOptions& faults);
    // The simulator goes away: it stops serving and closes every link end (the box keeps its
    // state). ComeBack serves the box again on the same TCP port and a new terminal.
    void GoAway();
    void ComeBack();

  private:
    void Start(int port = 0);

    SimBox box_;
    SimFaults faults_;
    std::unique_ptr<SimServer> server_;
    std::thread thread_;
    int port_ = 0; // the port to come back on
};

// A reply as the box sends it.
Bytes ReplyFrame(uint8_t code, std::initializer_list<int> payload = {}, uint8_t source = 1);
Bytes Concat(std::initializer_list<Bytes> parts);

} // namespace kv90::test
