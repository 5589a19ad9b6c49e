/*
 * Opens the real transport with the tap as its owner and hands the link manager a wrapped channel,
 * so sends go down through Channel and replies come back up through OnLinkFrame. open_ points at
 * the wrapper in use without owning it, and shared_ holds the ids of the port's unanswered frames;
 * both are reset when a transport opens or closes. A Channel refers to its tap, so the tap must
 * outlive it.
 */
#include "venue/ShareTap.h"

namespace kv90::venue {

// The link manager's handle on the transport: everything passes through, and closing it
// tells the port that its frames in flight are lost.
class ShareTap::Channel : public LinkChannel {
  public:
    Channel(ShareTap& tap, std::unique_ptr<LinkChannel> inner)
        : tap_(tap), inner_(std::move(inner)) {}
    ~Channel() override { tap_.Closed(this); }

    FrameId Send(const Bytes& frame, bool append) override { return inner_->Send(frame, append); }
    void SetReplyTimeout(int ms) override { inner_->SetReplyTimeout(ms); }
    void SetRetryLimit(int count) override { inner_->SetRetryLimit(count); }
    void SetPaused(bool paused) override { inner_->SetPaused(paused); }
    void Close() override {
        inner_->Close();
        tap_.Closed(this);
    }

  private:
    ShareTap& tap_;
    std::unique_ptr<LinkChannel> inner_;
};

ShareTap::~ShareTap() {
    hooks_ = {};
}

std::unique_ptr<LinkChannel> ShareTap::Wrap(std::unique_ptr<LinkChannel> channel,
                                            LinkOwner& owner) {
    if (!channel) return nullptr;
    owner_ = &owner;
    auto wrapped = std::make_unique<Channel>(*this, std::move(channel));
    open_ = wrapped.get();
    shared_.clear();
    return wrapped;
}

// Close and the destructor both end here. The comparison lets the first call through alone, and
// keeps a late close of an old channel from dropping the state of a newer one. open_ is null
// before the hook runs, so a SendShared from inside it returns 0.
void ShareTap::Closed(Channel* channel) {
    if (channel != open_) return;
    open_ = nullptr;
    shared_.clear();
    if (hooks_.closed) hooks_.closed();
}

std::unique_ptr<LinkChannel> ShareTap::OpenSerial(const std::string& port, LinkOwner& owner) {
    return Wrap(inner_.OpenSerial(port, *this), owner);
}

std::unique_ptr<LinkChannel> ShareTap::OpenUsb(LinkOwner& owner) {
    return Wrap(inner_.OpenUsb(*this), owner);
}

std::unique_ptr<LinkChannel> ShareTap::OpenNet(LinkOwner& owner) {
    return Wrap(inner_.OpenNet(*this), owner);
}

FrameId ShareTap::SendShared(const Bytes& frame) {
    if (!open_) return 0;
    // Appended: a frame of the link manager never takes its place in the queue, nor it theirs.
    const FrameId id = open_->Send(frame, true);
    if (id != 0) shared_.insert(id);
    return id;
}

void ShareTap::OnLinkFrame(const Bytes& frame, uint32_t elapsedMs, FrameId answered) {
    if (hooks_.heard) hooks_.heard(frame);
    // The id is erased before the hook runs, so the hook can send the next frame at once.
    if (answered != 0 && shared_.erase(answered)) {
        if (hooks_.reply) hooks_.reply(answered, frame);
        return;
    }
    if (owner_) owner_->OnLinkFrame(frame, elapsedMs, answered);
}

void ShareTap::OnLinkEvent(int code, int detail) {
    if (owner_) owner_->OnLinkEvent(code, detail);
}

void ShareTap::OnMonitorLine(const std::string& line) {
    if (owner_) owner_->OnMonitorLine(line);
}

} // namespace kv90::venue
