// Sits between a room's link manager and its transport, so the room's shared port can send
// its clients' frames over the same link. The transport numbers every frame it sends; a
// reply that answers a frame the port sent goes back to the port and never reaches the link
// manager, whose own replies, events and sequences go on as if the port were not there.
#pragma once

#include "link/LinkChannel.h"

#include <functional>
#include <memory>
#include <set>

namespace kv90::venue {

class ShareTap : public ChannelFactory, private LinkOwner {
  public:
    struct Hooks {
        // The reply to a frame SendShared sent.
        std::function<void(FrameId id, const Bytes& reply)> reply;
        // Every reply from the box, whoever asked (the port keeps its copies current).
        std::function<void(const Bytes& reply)> heard;
        // The transport closed: frames sent through it will not be answered.
        std::function<void()> closed;
    };

    explicit ShareTap(ChannelFactory& inner) : inner_(inner) {}
    ~ShareTap() override;

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // The link manager the transport's frames and events are for.
    void SetOwner(LinkOwner* owner) { owner_ = owner; }

    // Sends `frame` behind whatever is queued; 0 when no transport is open.
    FrameId SendShared(const Bytes& frame);
    bool Open() const { return open_ != nullptr; }

    // --- ChannelFactory: the transports, opened with this tap as their owner ---
    std::unique_ptr<LinkChannel> OpenSerial(const std::string& port, LinkOwner& owner) override;
    std::unique_ptr<LinkChannel> OpenUsb(LinkOwner& owner) override;
    std::unique_ptr<LinkChannel> OpenNet(LinkOwner& owner) override;
    bool HidDevicePresent() const override { return inner_.HidDevicePresent(); }
    std::vector<std::string> SerialPorts() const override { return inner_.SerialPorts(); }
    void ActivateSocket(uint32_t ip) override { inner_.ActivateSocket(ip); }
    void DeactivateSocket() override { inner_.DeactivateSocket(); }
    std::string NetProblem() const override { return inner_.NetProblem(); }

  private:
    class Channel;

    std::unique_ptr<LinkChannel> Wrap(std::unique_ptr<LinkChannel> channel, LinkOwner& owner);
    void Closed(Channel* channel);

    // --- LinkOwner: what the transport delivers ---
    void OnLinkFrame(const Bytes& frame, uint32_t elapsedMs, FrameId answered) override;
    void OnLinkEvent(int code, int detail) override;
    void OnMonitorLine(const std::string& line) override;

    ChannelFactory& inner_;
    LinkOwner* owner_ = nullptr;
    Channel* open_ = nullptr;
    std::set<FrameId> shared_; // sent for the port, not answered yet
    Hooks hooks_;
};

} // namespace kv90::venue
