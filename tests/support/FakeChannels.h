// In-process channels to simulated boxes, for link-manager tests without threads or sockets.
//
// A frame sent goes to the box on the next turn of the event loop; its reply comes back as
// a delivered frame, then the next queued frame goes out, one request at a time as on a
// real transport. A channel without a box (or a silent one) answers nothing and posts the
// retries-used-up event after its reply time-out.
#pragma once

#include "sim/SimBox.h"
#include "link/LinkChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <deque>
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
};

class SimChannel : public LinkChannel {
  public:
    SimChannel(SimBox* box, LinkOwner& owner, ChannelLog& log)
        : box_(box), owner_(owner), log_(log) {}
    ~SimChannel() override { *alive_ = false; }

    void Send(const Bytes& frame, bool append) override {
        log_.sent.push_back(frame);
        if (!busy_) return Transmit(frame);
        // Replace rule: a frame sent without append overwrites the queued one of its code.
        if (!append && replaceTarget_ >= 0 && queue_[size_t(replaceTarget_)][5] == frame[5]) {
            queue_[size_t(replaceTarget_)] = frame;
            return;
        }
        queue_.push_back(frame);
        if (!append) replaceTarget_ = int(queue_.size()) - 1;
    }
    void SetReplyTimeout(int ms) override { replyTimeout_ = ms; }
    void SetRetryLimit(int count) override { retryLimit_ = count; }
    void SetPaused(bool paused) override { paused_ = paused; }
    void Close() override {
        *alive_ = false;
        queue_.clear();
    }

    // Stop answering (the box goes quiet); with postEvent false not even the event comes.
    void GoSilent(bool postEvent) {
        silent_ = true;
        postEvent_ = postEvent;
    }
    bool Paused() const { return paused_; }
    int RetryLimit() const { return retryLimit_; }

  private:
    void Transmit(Bytes frame) {
        busy_ = true;
        auto alive = alive_;
        QTimer::singleShot(0, owner_.LinkContext(), [this, alive, frame] {
            if (!*alive) return;
            std::optional<Bytes> reply;
            if (box_ && !silent_) reply = box_->HandleFrame(frame);
            if (!reply) {
                if (!postEvent_) return;
                QTimer::singleShot(replyTimeout_ * (retryLimit_ + 1), owner_.LinkContext(),
                                   [this, alive, frame] {
                                       if (*alive) owner_.OnLinkEvent(0, frame[3]);
                                   });
                return;
            }
            owner_.OnLinkFrame(*reply, 0);
            if (!*alive) return;
            if (box_->TakeResetRequest()) box_->PowerOn();
            Next();
        });
    }
    void Next() {
        if (queue_.empty()) {
            busy_ = false;
            return;
        }
        Bytes frame = queue_.front();
        queue_.pop_front();
        replaceTarget_ = replaceTarget_ == 0 ? -1 : replaceTarget_ - (replaceTarget_ > 0);
        Transmit(frame);
    }

    SimBox* box_;
    LinkOwner& owner_;
    ChannelLog& log_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::deque<Bytes> queue_;
    int replaceTarget_ = -1;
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

// Runs the event loop until `done` holds or `ms` pass; returns whether it held.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void Spin(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace kv90::test
