// The real transports behind the link manager: TCP through one client socket, serial ports
// through termios, the box's HID interface through hidapi.
#pragma once

#include "link/HidDevice.h"
#include "link/LNetSocket.h"
#include "link/LinkChannel.h"
#include "link/SerialPortList.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kv90 {

class LProtocolLink;

class TransportChannels : public ChannelFactory {
  public:
    struct Config {
        quint16 netPort = LNetSocket::kPort;
        // Where the serial ports come from; empty: the system's list.
        SerialPortList::Source serialSource;
        // Ports listed even under KV90MIX_LOOPBACK_ONLY=1 (named on a command line).
        QStringList namedSerialPorts;
        // Look for the box's HID interface at all.
        bool useHid = true;
        // A TCP connection that closes or fails is reported at once (see LNetSocket).
        bool reportPeerLoss = false;
        // Makes the HID device; empty: hidapi on the box's interface.
        std::function<std::unique_ptr<HidDevice>()> hidDevice;
    };

    explicit TransportChannels(Config config);
    ~TransportChannels() override;

    std::unique_ptr<LinkChannel> OpenSerial(const std::string& port, LinkOwner& owner) override;
    std::unique_ptr<LinkChannel> OpenUsb(LinkOwner& owner) override;
    std::unique_ptr<LinkChannel> OpenNet(LinkOwner& owner) override;
    bool HidDevicePresent() const override;
    std::vector<std::string> SerialPorts() const override;
    void ActivateSocket(uint32_t ip) override;
    void DeactivateSocket() override;
    std::string NetProblem() const override { return socket_.ConnectProblem(); }

    LNetSocket& Socket() { return socket_; }

  private:
    Config config_;
    SerialPortList serialPorts_;
    mutable std::map<std::string, std::string> portPaths_; // shown name -> device path
    LNetSocket socket_;
    bool socketRefused_ = false; // the last address was refused (loopback guard)
};

// Wraps one opened transport for the link manager.
std::unique_ptr<LinkChannel> MakeProtocolChannel(std::unique_ptr<LProtocolLink> link);

} // namespace kv90
