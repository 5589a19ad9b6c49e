// The TCP client socket of the network link, on the owner's thread. It outlives the link
// objects: the scan activates it before the link is opened, and each LNetProc attaches to it
// while open. Every byte read goes to the attached link, however the stream was cut into
// reads. Socket errors are not reported; an unreachable box shows up as time-outs.
#pragma once

#include "protocol/LCmd.h"

#include <QString>
#include <memory>
#include <string>

class QTcpSocket;

namespace kv90 {

class LNetProc;

class LNetSocket {
  public:
    static constexpr quint16 kPort = 9761;

    LNetSocket();
    ~LNetSocket();
    LNetSocket(const LNetSocket&) = delete;
    LNetSocket& operator=(const LNetSocket&) = delete;

    // Starts connecting. False, without any traffic, when KV90MIX_LOOPBACK_ONLY=1 forbids
    // the address; the box then looks unreachable.
    bool Activate(const QString& host, quint16 port = kPort);
    bool Activate(uint32_t ip, quint16 port = kPort); // first octet in the top byte
    void Deactivate();
    bool IsConnected() const;
    // For the connection dialog's texts (connecting, connected, remote address).
    QTcpSocket& Socket() { return *socket_; }

    void Write(const Bytes& frame);
    // Off (as the link manager's timings assume): a connection that closes or fails shows up
    // only as time-outs. On: the attached link reports it at once as a port error, so a box
    // that went away is noticed without waiting out every resend.
    void SetReportPeerLoss(bool on) { reportPeerLoss_ = on; }
    // Why the last connection attempt failed before it ever connected; empty otherwise.
    std::string ConnectProblem() const { return connectProblem_; }

  private:
    friend class LNetProc;
    void Attach(LNetProc* link) { link_ = link; }
    void Detach(LNetProc* link) {
        if (link_ == link) link_ = nullptr;
    }
    void OnReadyRead();
    void OnLost();

    std::unique_ptr<QTcpSocket> socket_;
    LNetProc* link_ = nullptr;
    bool reportPeerLoss_ = false;
    bool connectedOnce_ = false;
    std::string connectProblem_;
};

} // namespace kv90
