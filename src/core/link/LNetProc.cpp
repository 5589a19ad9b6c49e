/*
 * Attaches a borrowed or owned socket to the link while the device is open and queues the worker's
 * writes to the owner's thread.
 */
#include "link/LNetProc.h"

namespace kv90 {

LNetProc::LNetProc(LinkOwner& owner, LNetSocket& socket, uint8_t keepAliveAddress)
    : LEventLink(owner, keepAliveAddress), socket_(&socket) {}

LNetProc::LNetProc(LinkOwner& owner, QString host, quint16 port, uint8_t keepAliveAddress)
    : LEventLink(owner, keepAliveAddress), ownSocket_(std::make_unique<LNetSocket>()),
      socket_(ownSocket_.get()), host_(std::move(host)), port_(port) {}

LNetProc::~LNetProc() {
    // Ends the worker while the overrides and the socket still exist.
    ShutDown();
    socket_->Detach(this);
}

bool LNetProc::Connect() {
    return ownSocket_ && ownSocket_->Activate(host_, port_);
}

void LNetProc::PeerLost() {
    if (IsOpen()) PostLinkEvent(LinkEvent::PortError, TxByte(2));
}

bool LNetProc::OpenDevice() {
    socket_->Attach(this);
    return true;
}

void LNetProc::CloseDevice() {
    socket_->Detach(this);
}

void LNetProc::Transmit(const Bytes& frame) {
    // The frame is captured by copy, since the write may run after Transmit has returned.
    RunOnOwnerThread([this, frame] { socket_->Write(frame); });
}

} // namespace kv90
