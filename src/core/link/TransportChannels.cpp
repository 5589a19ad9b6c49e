/*
 * Opens a link over serial, USB or TCP and hands it out as a LinkChannel, or as null when it
 * cannot be opened. SerialPorts() also records which device path belongs to each shown name, and
 * OpenSerial() reads that map. For TCP, ActivateSocket() comes before OpenNet(), which relies on
 * the refusal flag it sets.
 */
#include "link/TransportChannels.h"

#include "link/HidApiDevice.h"
#include "link/LCommProc.h"
#include "link/LNetProc.h"
#include "link/LUsbProc.h"

namespace kv90 {

namespace {

class ProtocolChannel : public LinkChannel {
  public:
    explicit ProtocolChannel(std::unique_ptr<LProtocolLink> link) : link_(std::move(link)) {}
    FrameId Send(const Bytes& frame, bool append) override { return link_->Send(frame, append); }
    void SetReplyTimeout(int ms) override { link_->SetReplyTimeout(ms); }
    void SetRetryLimit(int count) override { link_->SetRetryLimit(count); }
    void SetPaused(bool paused) override { link_->SetPaused(paused); }
    void Close() override { link_->Close(); }

  private:
    std::unique_ptr<LProtocolLink> link_;
};

// On failure the link is destroyed here as the function returns, so a caller gets either an open
// channel or null.
std::unique_ptr<LinkChannel> Opened(std::unique_ptr<LProtocolLink> link) {
    if (!link->Open()) return nullptr;
    return MakeProtocolChannel(std::move(link));
}

} // namespace

std::unique_ptr<LinkChannel> MakeProtocolChannel(std::unique_ptr<LProtocolLink> link) {
    return std::make_unique<ProtocolChannel>(std::move(link));
}

// The initialisers read config_, since config has been moved from by then. This needs config_ to
// stay declared before serialPorts_ in the class.
TransportChannels::TransportChannels(Config config)
    : config_(std::move(config)),
      serialPorts_(config_.serialSource ? SerialPortList(config_.serialSource) : SerialPortList()) {
    serialPorts_.SetNamedPorts(config_.namedSerialPorts);
    socket_.SetReportPeerLoss(config_.reportPeerLoss);
}

TransportChannels::~TransportChannels() = default;

std::unique_ptr<LinkChannel> TransportChannels::OpenSerial(const std::string& port,
                                                           LinkOwner& owner) {
    // A name missing from the map is taken as a path itself, so /dev/ttyUSB0 opens even when no
    // list was made before.
    const auto it = portPaths_.find(port);
    const std::string path = it == portPaths_.end() ? port : it->second;
    return Opened(std::make_unique<LCommProc>(owner, path));
}

std::unique_ptr<LinkChannel> TransportChannels::OpenUsb(LinkOwner& owner) {
    std::unique_ptr<HidDevice> device;
    // A device maker in the config takes precedence over useHid: if it returns null, hidapi is not
    // tried instead.
    if (config_.hidDevice) {
        device = config_.hidDevice();
    } else if (config_.useHid) {
        const std::string path = HidApiDevice::FindBox();
        if (!path.empty()) device = std::make_unique<HidApiDevice>(path);
    }
    if (!device) return nullptr;
    return Opened(std::make_unique<LUsbProc>(owner, std::move(device)));
}

std::unique_ptr<LinkChannel> TransportChannels::OpenNet(LinkOwner& owner) {
    // An address the loopback guard refused fails at once, as a box that is not there.
    if (socketRefused_) return nullptr;
    return Opened(std::make_unique<LNetProc>(owner, socket_));
}

bool TransportChannels::HidDevicePresent() const {
    if (config_.hidDevice) return true;
    return config_.useHid && !HidApiDevice::FindBox().empty();
}

std::vector<std::string> TransportChannels::SerialPorts() const {
    std::vector<std::string> names;
    // Cleared first, so that names from an earlier scan do not lead to old paths.
    portPaths_.clear();
    for (const SerialPort& p : serialPorts_.Ports()) {
        names.push_back(p.name.toStdString());
        portPaths_[names.back()] = p.path.toStdString();
    }
    return names;
}

void TransportChannels::ActivateSocket(uint32_t ip) {
    // The result holds until the next activation; DeactivateSocket() leaves it as it is.
    socketRefused_ = !socket_.Activate(ip, config_.netPort);
}

void TransportChannels::DeactivateSocket() {
    socket_.Deactivate();
}

} // namespace kv90
