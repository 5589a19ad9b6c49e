// In-process channels to simulated boxes, for link-manager tests without threads or sockets.
//
// A frame sent goes to the box on the next turn of the event loop; its reply comes back as
// a delivered frame, then the next queued frame goes out, one request at a time as on a
// real transport. A channel without a box (or a silent one) answers nothing and posts the
// retries-used-up event after its reply time-out.
#pragma once

#include "link/LinkChannel.h"
#include "link/SendQueue.h"
#include "sim/SimBox.h"
#include "support/QtApp.h"

#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv90::test {

struct ChannelLog {
    std::vector<std::string> opened; // "usb", "net", or the serial port name, in order
    std::vector<Bytes> sent;         // every frame handed to Send
    std::vector<uint32_t> sockets;   // addresses the TCP client was activated with
    // Sees each frame as it reaches the box, before the box answers it.
    std::function<void(const Bytes&)> onTransmit;
    // May replace the box's answer to a frame (or take it away: nullopt).
    std::function<std::optional<Bytes>(const Bytes& frame, std::optional<Bytes> reply)> rewrite;
    // A slow box: each reply arrives this long after the box took its frame.
    int replyDelayMs = 0;
};

class SimChannel : public LinkChannel {
  public:
    SimChannel(SimBox* box, LinkOwner& owner, ChannelLog& log)
        : box_(box), owner_(owner), log_(log) {}
    ~SimChannel() override { *alive_ = false; }

    FrameId Send(const Bytes& frame, bool append) override {
        log_.sent.push_back(frame);
        const FrameId id = ++lastId_;
        if (!busy_) {
            Transmit({frame, id, append});
            return id;
        }
        const FrameId slot = queue_.Add(frame, append, id);
        if (slot != id) --lastId_; // it took over a queued frame's slot and id
        return slot;
    }
    void SetReplyTimeout(int ms) override { replyTimeout_ = ms; }
    void SetRetryLimit(int count) override { retryLimit_ = count; }
    void SetPaused(bool paused) override { paused_ = paused; }
    void Close() override {
        *alive_ = false;
        queue_.Clear();
    }

    // Stop answering (the box goes quiet); with postEvent false not even the event comes.
    void GoSilent(bool postEvent) {
        silent_ = true;
        postEvent_ = postEvent;
    }
    bool Paused() const { return paused_; }
    // Nothing on its way to the box or waiting for its reply.
    bool Idle() const { return !busy_ && queue_.Empty(); }
    int RetryLimit() const { return retryLimit_; }

  private:
    void Transmit(SendQueue::Entry sent) {
        busy_ = true;
        auto alive = alive_;
        QTimer::singleShot(0, owner_.LinkContext(), [this, alive, sent] {
            if (!*alive) return;
            const Bytes& frame = sent.frame;
            if (log_.onTransmit) log_.onTransmit(frame);
            std::optional<Bytes> reply;
            if (box_ && !silent_) reply = box_->HandleFrame(frame);
            if (log_.rewrite) reply = log_.rewrite(frame, std::move(reply));
            if (!reply) {
                if (!postEvent_) return;
                QTimer::singleShot(replyTimeout_ * (retryLimit_ + 1), owner_.LinkContext(),
                                   [this, alive, destination = frame[3]] {
                                       if (*alive) owner_.OnLinkEvent(0, destination);
                                   });
                return;
            }
            auto answer = [this, alive, reply = *reply, id = sent.id] {
                if (!*alive) return;
                owner_.OnLinkFrame(reply, 0, id);
                if (!*alive) return;
                if (box_->TakeResetRequest()) box_->PowerOn();
                Next();
            };
            if (log_.replyDelayMs > 0)
                QTimer::singleShot(log_.replyDelayMs, owner_.LinkContext(), answer);
            else
                answer();
        });
    }
    void Next() {
        if (queue_.Empty()) {
            busy_ = false;
            return;
        }
        Transmit(queue_.TakeFront());
    }

    SimBox* box_;
    LinkOwner& owner_;
    ChannelLog& log_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    SendQueue queue_; // the transports' own queue rule
    FrameId lastId_ = 0;
    bool busy_ = false;
    bool silent_ = false;
    bool postEvent_ = true;
    bool paused_ = false;
    int replyTimeout_ = 100;
    int retryLimit_ = 0;
};

class FakeChannels : public ChannelFactory {
  public:
    std::unique_ptr<LinkChannel> OpenSerial(const std::string& port, LinkOwner& owner) override {
        log.opened.push_back(port);
        const auto it = serialBoxes.find(port);
        if (it == serialBoxes.end()) return nullptr; // the port cannot be opened
        return Make(it->second, owner);
    }
    std::unique_ptr<LinkChannel> OpenUsb(LinkOwner& owner) override {
        log.opened.push_back("usb");
        return Make(usbBox, owner);
    }
    std::unique_ptr<LinkChannel> OpenNet(LinkOwner& owner) override {
        log.opened.push_back("net");
        return Make(netBox, owner);
    }
    bool HidDevicePresent() const override { return hid; }
    std::vector<std::string> SerialPorts() const override { return ports; }
    void ActivateSocket(uint32_t ip) override { log.sockets.push_back(ip); }
    void DeactivateSocket() override {}

    SimChannel* last = nullptr; // the channel opened most recently
    SimBox* usbBox = nullptr;
    SimBox* netBox = nullptr;
    bool hid = false;
    std::map<std::string, SimBox*> serialBoxes; // nullptr: opens, nobody answers
    std::vector<std::string> ports;
    ChannelLog log;

  private:
    std::unique_ptr<LinkChannel> Make(SimBox* box, LinkOwner& owner) {
        auto channel = std::make_unique<SimChannel>(box, owner, log);
        last = channel.get();
        return channel;
    }
};

} // namespace kv90::test
