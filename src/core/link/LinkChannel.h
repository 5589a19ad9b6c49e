// What the link manager needs of a transport, and where transports come from.
//
// The transports (USB, TCP, serial) implement LinkChannel through a thin adapter; tests may
// plug in a channel of their own. Frames and events reach the manager on its own thread.
#pragma once

#include "link/LinkOwner.h"
#include "protocol/LCmd.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv90 {

class LinkChannel {
  public:
    virtual ~LinkChannel() = default;
    // append = false lets the frame replace a queued frame that sets the same parameter.
    // Returns the frame's id (see LProtocolLink::Send); its reply comes back with it.
    virtual FrameId Send(const Bytes& frame, bool append) = 0;
    virtual void SetReplyTimeout(int ms) = 0;
    virtual void SetRetryLimit(int count) = 0;
    virtual void SetPaused(bool paused) = 0;
    // Stops the worker and drops queued frames; the object is destroyed next.
    virtual void Close() = 0;
};

class ChannelFactory {
  public:
    virtual ~ChannelFactory() = default;
    // An opened channel, or null when it cannot be opened.
    virtual std::unique_ptr<LinkChannel> OpenSerial(const std::string& port, LinkOwner& owner) = 0;
    virtual std::unique_ptr<LinkChannel> OpenUsb(LinkOwner& owner) = 0;
    virtual std::unique_ptr<LinkChannel> OpenNet(LinkOwner& owner) = 0;
    // The claimed HID device of the box, if one is plugged in.
    virtual bool HidDevicePresent() const = 0;
    // Serial ports in ascending order of port number.
    virtual std::vector<std::string> SerialPorts() const = 0;
    // The TCP client: start connecting to ip (first octet in the top byte), or drop it.
    virtual void ActivateSocket(uint32_t ip) = 0;
    virtual void DeactivateSocket() = 0;
    // Why the TCP client could not connect at all (refused, unreachable); empty when it did
    // or has not tried.
    virtual std::string NetProblem() const { return {}; }
};

} // namespace kv90
