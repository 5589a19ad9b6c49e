// The TCP link to the box's network module. The socket (LNetSocket) lives on the owner's
// thread and outlives the link; the worker asks that thread to write. Opening the link does
// not connect the socket: the link manager activates it separately.
#pragma once

#include "link/LEventLink.h"
#include "link/LNetSocket.h"

#include <memory>

namespace kv90 {

class LNetProc : public LEventLink {
  public:
    // keepAliveAddress: the device address the link manager sends to.
    LNetProc(LinkOwner& owner, LNetSocket& socket, uint8_t keepAliveAddress = Address::Box);
    // A link with a socket of its own, connected by Connect.
    LNetProc(LinkOwner& owner, QString host, quint16 port = LNetSocket::kPort,
             uint8_t keepAliveAddress = Address::Box);
    ~LNetProc() override;

    // Activates the socket with the address given at construction (own socket only).
    bool Connect();
    LNetSocket& Socket() { return *socket_; }
    // The socket closed or failed (when it reports that): link event 1, a port error.
    void PeerLost();

  protected:
    bool OpenDevice() override;
    void CloseDevice() override;
    void Transmit(const Bytes& frame) override;
    std::string_view TransmitPrefix() const override { return "NET W "; }
    std::string_view ReceivePrefix() const override { return "NET R "; }

  private:
    std::unique_ptr<LNetSocket> ownSocket_;
    LNetSocket* socket_;
    QString host_;
    quint16 port_ = LNetSocket::kPort;
};

} // namespace kv90
