// One transport of each kind, wired either to a raw peer the test drives byte by byte or to
// the simulator: USB through the fake HID device, TCP to 127.0.0.1, serial over a
// pseudo-terminal.
#pragma once

#include "link/LProtocolLink.h"
#include "support/FakeHidDevice.h"
#include "support/LinkTestKit.h"

#include <memory>
#include <optional>
#include <string>

namespace kv90::test {

enum class Kind { Usb, Tcp, Pty };
std::string KindName(Kind kind);

class LinkRig {
  public:
    // withSim: the far end is the simulator (faults apply to it); otherwise a raw peer.
    LinkRig(Kind kind, bool withSim, const SimFaultOptions& faults = {});
    ~LinkRig();

    Kind kind;
    RecordingOwner owner;
    LProtocolLink& Link() { return *link_; }

    // Opens the link (and connects TCP). Fails the test when it cannot.
    bool Open();
    // Raw peer only: bytes as one read (one input report for USB).
    void Inject(const Bytes& bytes);
    // Raw peer only: the frames the link has written, with the time each arrived.
    std::vector<FdPeer::Arrival> Written() const;
    // Simulator only. A served box belongs to the server's thread: this stops serving first,
    // so call it once the traffic is over.
    SimBox* Box();
    FakeHidDevice* Hid() { return hid_; }
    FdPeer* Peer() { return peer_; }
    PtyPeer* Pty() { return pty_.get(); }

  private:
    std::unique_ptr<SimService> sim_;
    std::unique_ptr<SimBox> usbBox_;
    std::unique_ptr<TcpPeerListener> listener_;
    std::unique_ptr<PtyPeer> pty_;
    FakeHidDevice* hid_ = nullptr;
    FdPeer* peer_ = nullptr;
    std::unique_ptr<LProtocolLink> link_;
    bool withSim_;
};

} // namespace kv90::test
