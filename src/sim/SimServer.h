// Serves one SimBox on loopback TCP and on a pseudo-terminal, in one poll() loop.
//
// TCP binds 127.0.0.1 only and serves one client at a time; a new connection replaces the
// old one. The pseudo-terminal's own side is put in raw mode so nothing is echoed or
// translated; the server keeps the other side open as well, so clients may come and go.
// After an MCU reset the TCP client is dropped and the box serves the next one.
#pragma once

#include "SimBox.h"
#include "SimEndpoint.h"
#include "SimFaults.h"

#include <atomic>
#include <ctime>
#include <optional>
#include <string>

namespace kv90 {

class SimServer {
  public:
    SimServer(SimBox& box, SimFaults& faults);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port). False, with a reason, on failure.
    bool OpenTcp(int port, std::string* error);
    // Opens a pseudo-terminal pair. False, with a reason, on failure.
    bool OpenPty(std::string* error);

    int Port() const { return port_; }
    const std::string& PtyPath() const { return ptyPath_; }

    // Serves until Stop(), or until the box goes away (a fault); returns at once when Stop()
    // came first.
    void Run();
    // Safe from any thread and from a signal handler.
    void Stop();

    uint64_t ClientsAccepted() const { return accepted_; }

  private:
    struct Output {
        int fd = -1;
        Bytes pending; // bytes the descriptor would not take yet
    };

    void Accept();
    void GoAway();
    void CloseClient();
    void ReadClient();
    void ReadPty();
    void Flush(SimEndpoint& endpoint, Output& out, bool isClient);
    void WritePending(Output& out);
    std::optional<timespec> PollTimeout() const; // until the next paced reply is due

    SimBox& box_;
    SimFaults& faults_;
    SimEndpoint tcpEnd_;
    SimEndpoint ptyEnd_;
    int listenFd_ = -1;
    Output client_;
    Output pty_;
    int ptySlaveFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    int port_ = 0;
    std::string ptyPath_;
    uint64_t accepted_ = 0;
};

} // namespace kv90
