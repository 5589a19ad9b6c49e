/*
 * Builds the chosen transport over either a simulator or a raw peer and hides the difference from
 * the test. The constructor sets up the far end before the link that needs its port, path or
 * device; Open then brings the connection up. Inject and Written go to the fake device over USB
 * and to peer_ otherwise.
 */
#include "support/LinkRig.h"

#include "link/LCommProc.h"
#include "link/LNetProc.h"
#include "link/LUsbProc.h"

#include <gtest/gtest.h>

namespace kv90::test {

std::string KindName(Kind kind) {
    switch (kind) {
    case Kind::Usb:
        return "Usb";
    case Kind::Tcp:
        return "Tcp";
    case Kind::Pty:
        return "Pty";
    }
    return "?";
}

LinkRig::LinkRig(Kind k, bool withSim, const SimFaultOptions& faults) : kind(k), withSim_(withSim) {
    EnsureCoreApplication();
    switch (kind) {
    case Kind::Usb: {
        if (withSim) usbBox_ = std::make_unique<SimBox>();
        auto device = std::make_unique<FakeHidDevice>(usbBox_.get());
        // The link takes ownership of the device below, so this pointer is good only as long as
        // link_ lives.
        hid_ = device.get();
        link_ = std::make_unique<LUsbProc>(owner, std::move(device));
        break;
    }
    case Kind::Tcp: {
        int port;
        if (withSim) {
            sim_ = std::make_unique<SimService>(faults);
            port = sim_->Port();
        } else {
            listener_ = std::make_unique<TcpPeerListener>();
            port = listener_->Port();
        }
        link_ = std::make_unique<LNetProc>(owner, QStringLiteral("127.0.0.1"), quint16(port));
        break;
    }
    case Kind::Pty: {
        std::string path;
        if (withSim) {
            sim_ = std::make_unique<SimService>(faults);
            path = sim_->PtyPath();
        } else {
            pty_ = std::make_unique<PtyPeer>();
            peer_ = &pty_->Peer();
            path = pty_->SlavePath();
        }
        link_ = std::make_unique<LCommProc>(owner, path);
        break;
    }
    }
}

// The link goes before the owner it reports to and the box its USB device points to.
LinkRig::~LinkRig() {
    link_.reset();
    PumpFor(1); // let queued calls to the owner drain before it goes
}

bool LinkRig::Open() {
    if (!link_->Open()) {
        ADD_FAILURE() << KindName(kind) << " link did not open";
        return false;
    }
    if (kind != Kind::Tcp) return true;
    auto& net = static_cast<LNetProc&>(*link_);
    if (!net.Connect()) {
        ADD_FAILURE() << "loopback connection refused";
        return false;
    }
    // The simulator accepts on its own thread, so only the link's side needs waiting for.
    if (withSim_) {
        if (!WaitFor([&] { return net.Socket().IsConnected(); }, 3000)) {
            ADD_FAILURE() << "no connection to the simulator";
            return false;
        }
        return true;
    }
    // Nobody else accepts for a raw peer. Over TCP peer_ is null until this point, so Inject and
    // Written need a successful Open.
    peer_ = listener_->Accept(3000);
    if (!peer_ || !WaitFor([&] { return net.Socket().IsConnected(); }, 3000)) {
        ADD_FAILURE() << "no TCP peer";
        return false;
    }
    return true;
}

void LinkRig::Inject(const Bytes& bytes) {
    if (hid_) {
        Bytes report = bytes;
        // Short input is padded to the 64 bytes of a full report; longer input goes out uncut as
        // one report.
        if (report.size() < FakeHidDevice::kReportLength)
            report.resize(FakeHidDevice::kReportLength, 0);
        hid_->InjectReport(report);
    } else {
        peer_->Write(bytes);
    }
}

std::vector<FdPeer::Arrival> LinkRig::Written() const {
    if (!hid_) return peer_->Frames();
    std::vector<FdPeer::Arrival> out;
    for (const auto& w : hid_->Writes())
        out.push_back({w.at, w.frame});
    return out;
}

// Null for a rig with a raw peer. The USB box has no server thread, so it can be read without
// stopping anything.
SimBox* LinkRig::Box() {
    if (usbBox_) return usbBox_.get();
    if (!sim_) return nullptr;
    sim_->Stop();
    return &sim_->Box();
}

} // namespace kv90::test
