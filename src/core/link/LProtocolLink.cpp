#include "link/LProtocolLink.h"

#include "link/ThreadHandoff.h"

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <system_error>

namespace kv90 {

namespace {
constexpr int kIdleTimeoutsBeforeEvent = 3;
// Scheduling noise allowed for in the round-trip comparisons.
constexpr double kRttSlackMs = 10;

// How much later than expected a late duplicate may come and still be waited for: one reply
// time-out (bounded) covers the jitter of a box that answers slowly but steadily, and costs
// that much only when a resent frame's first transmission was lost outright.
std::chrono::milliseconds DuplicateGrace(int replyTimeoutMs) {
    return std::chrono::milliseconds(std::clamp(replyTimeoutMs, 50, 2000));
}
} // namespace

// One frame handed to the owner. The worker waits for `Done`; a Close cancels the wait, and
// a cancelled delivery that has not started yet never starts.
struct LProtocolLink::Delivery {
    enum class State { Pending, Running, Done, Cancelled };
    std::mutex mutex;
    std::condition_variable cv;
    State state = State::Pending;
};

LProtocolLink::LProtocolLink(LinkOwner& owner, size_t txCapacity, bool rawUntilFirstSend,
                             uint8_t keepAliveAddress, int keepAliveReplyTimeoutMs)
    : owner_(owner), bridge_(std::make_unique<QObject>()), txBuffer_(txCapacity, 0),
      rawUntilFirstSend_(rawUntilFirstSend), keepAliveReplyTimeoutMs_(keepAliveReplyTimeoutMs),
      keepAliveAddress_(keepAliveAddress) {}

LProtocolLink::~LProtocolLink() {
    // The concrete class has run ShutDown; this only guards against a class that forgot.
    if (worker_.joinable()) worker_.join();
}

bool LProtocolLink::Open() {
    if (open_ || worker_.joinable()) return false;
    {
        std::lock_guard lock(lock_);
        busy_ = false;
        sendQueue_.Clear();
        rttMs_ = -1;
        retryCount_ = 0;
        idleCount_ = 0;
        txBuffer_[0] = 0;
        txLength_ = 0;
        flight_ = {};
    }
    stopping_ = false;
    framed_ = !rawUntilFirstSend_;
    assembler_.Clear();
    if (!OpenDevice()) return false;
    deviceOpen_ = true;

    keepAlive_ = std::make_unique<QTimer>();
    keepAlive_->setTimerType(Qt::PreciseTimer);
    keepAlive_->setInterval(keepAliveIntervalMs_);
    QObject::connect(keepAlive_.get(), &QTimer::timeout, bridge_.get(),
                     [this] { KeepAliveTick(); });

    {
        std::lock_guard lock(workerMutex_);
        workerDone_ = false;
    }
    open_ = true;
    try {
        worker_ = std::thread([this] {
            RunWorker();
            open_ = false;
            {
                std::lock_guard lock(workerMutex_);
                workerDone_ = true;
            }
            workerCv_.notify_all();
        });
    } catch (const std::system_error&) {
        open_ = false;
        keepAlive_.reset();
        ReleaseDevice();
        return false;
    }
    keepAlive_->start();
    return true;
}

void LProtocolLink::Close() {
    if (keepAlive_) keepAlive_->stop();
    {
        std::lock_guard lock(lock_);
        sendQueue_.Clear();
    }
    if (worker_.joinable()) {
        RequestStop();
        if (WaitWorker(closeTimeoutMs_)) {
            worker_.join();
            ReleaseDevice();
        } else {
            PostLinkEvent(LinkEvent::CloseTimeout, 0);
        }
    } else {
        ReleaseDevice();
    }
    open_ = false;
    keepAlive_.reset();
}

void LProtocolLink::ShutDown() {
    Close();
    if (worker_.joinable()) {
        worker_.join();
        ReleaseDevice();
    }
}

void LProtocolLink::ReleaseDevice() {
    if (!deviceOpen_) return;
    deviceOpen_ = false;
    CloseDevice();
}

void LProtocolLink::RequestStop() {
    {
        std::lock_guard lock(deliveryMutex_);
        stopping_ = true;
        if (delivery_) {
            std::lock_guard dl(delivery_->mutex);
            if (delivery_->state != Delivery::State::Done)
                delivery_->state = Delivery::State::Cancelled;
            delivery_->cv.notify_all();
        }
    }
    WakeStop();
}

bool LProtocolLink::WaitWorker(int timeoutMs) {
    std::unique_lock lock(workerMutex_);
    return workerCv_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                              [this] { return workerDone_; });
}

bool LProtocolLink::IsBusy() const {
    std::lock_guard lock(lock_);
    return busy_;
}

void LProtocolLink::SetKeepAliveInterval(int ms) {
    keepAliveIntervalMs_ = ms;
    if (keepAlive_) keepAlive_->setInterval(ms);
}

std::vector<Bytes> LProtocolLink::QueuedFrames() const {
    std::lock_guard lock(lock_);
    return sendQueue_.Frames();
}

bool LProtocolLink::DeliveryWaiting() const {
    std::lock_guard lock(deliveryMutex_);
    return delivery_ != nullptr;
}

uint8_t LProtocolLink::TxByte(size_t index) const {
    std::lock_guard lock(lock_);
    return index < txBuffer_.size() ? txBuffer_[index] : 0;
}

FrameId LProtocolLink::Send(const Bytes& frame, bool append) {
    if (!open_) return 0;
    if (frame.empty() || frame.size() > txBuffer_.size()) return 0;
    framed_ = true;
    if (keepAlive_) keepAlive_->start(); // restarts: the keep-alive runs only when idle

    std::lock_guard lock(lock_);
    FrameId id = ++lastId_;
    if (!busy_) {
        busy_ = true;
        WriteLocked(frame, id);
    } else {
        const FrameId slot = sendQueue_.Add(frame, append, id);
        if (slot != id) --lastId_; // it took over a queued frame's slot and id
        id = slot;
    }
    return id;
}

void LProtocolLink::WriteLocked(const Bytes& frame, FrameId id) {
    std::copy(frame.begin(), frame.end(), txBuffer_.begin());
    txLength_ = frame.size();
    sendTime_ = Clock::now();
    flight_ = {};
    flight_.id = id;
    WakeTransmit();
}

void LProtocolLink::SendNextLocked() {
    flight_.holding = false;
    if (sendQueue_.Empty()) {
        busy_ = false;
        return;
    }
    const SendQueue::Entry next = sendQueue_.TakeFront();
    WriteLocked(next.frame, next.id);
}

bool LProtocolLink::AnsweredLastSendLocked() const {
    // A box that answers in `rtt` and answered this long after the last transmission, but
    // far later than `rtt` after the first, answered the last one: the earlier ones were
    // lost and no duplicate will come. Anything less clear waits for the duplicates.
    if (rttMs_ < 0) return false;
    using Ms = std::chrono::duration<double, std::milli>;
    const double sinceLast = Ms(flight_.answeredAt - flight_.lastSent).count();
    const double sinceFirst = Ms(flight_.answeredAt - flight_.firstSent).count();
    return sinceLast <= 2 * rttMs_ + kRttSlackMs && sinceFirst > 2 * rttMs_ + 2 * kRttSlackMs;
}

void LProtocolLink::AdvanceLocked() {
    if (flight_.replies >= flight_.sends || AnsweredLastSendLocked()) {
        SendNextLocked();
        return;
    }
    // Resent: each later transmission may still be answered, about as long after this
    // answer as it went out after the first one.
    flight_.holding = true;
    flight_.holdUntil =
        Clock::now() + (flight_.lastSent - flight_.firstSent) + DuplicateGrace(replyTimeoutMs_);
    WakeTransmit(); // the worker's wait shortens to the end of the hold
}

void LProtocolLink::TransmitPending() {
    Bytes frame;
    {
        std::lock_guard lock(lock_);
        retryCount_ = 0;
        // Only a frame not yet on the wire goes out here; a wake for a hold has nothing.
        if (flight_.id == 0 || flight_.onWire || txLength_ == 0 || txBuffer_[0] == 0) return;
        frame.assign(txBuffer_.begin(), txBuffer_.begin() + txLength_);
        flight_.onWire = true;
        flight_.sends = 1;
        flight_.firstSent = flight_.lastSent = Clock::now();
    }
    PostMonitor(TransmitPrefix(), frame);
    Transmit(frame);
}

int LProtocolLink::WaitMs() const {
    std::lock_guard lock(lock_);
    if (!flight_.holding) return replyTimeoutMs_;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(flight_.holdUntil - Clock::now());
    return int(std::clamp<int64_t>(left.count(), 0, replyTimeoutMs_));
}

void LProtocolLink::HandleTimeout(bool countIdle) {
    Bytes resend;
    bool post = false;
    uint8_t detail = 0;
    {
        std::lock_guard lock(lock_);
        if (flight_.holding) {
            // No more late duplicates are waited for; whatever comes now is unrelated.
            if (Clock::now() >= flight_.holdUntil) SendNextLocked();
            return;
        }
        ++timeouts_;
        if (retryCount_ < retryLimit_) {
            idleCount_ = 0;
            // An answered frame is not sent again: its second answer would look like the
            // answer to the next frame.
            if (txBuffer_[0] != 0 && flight_.onWire && !flight_.answered) {
                resend.assign(txBuffer_.begin(), txBuffer_.begin() + txLength_);
                ++flight_.sends;
                flight_.lastSent = Clock::now();
            }
            ++retryCount_;
        } else if (!countIdle || idleCount_ > kIdleTimeoutsBeforeEvent) {
            retryCount_ = 0;
            txBuffer_[0] = 0;
            post = true;
            detail = txBuffer_.size() > 3 ? txBuffer_[3] : 0;
        } else {
            ++idleCount_;
        }
    }
    if (!resend.empty()) {
        PostMonitor(TransmitPrefix(), resend);
        Transmit(resend);
    }
    if (post) PostLinkEvent(LinkEvent::RetriesUsed, detail);
}

LProtocolLink::ReplyKind LProtocolLink::ClassifyReply(FrameId* answered) {
    std::lock_guard lock(lock_);
    *answered = 0;
    if (flight_.onWire && !flight_.answered) {
        flight_.answered = true;
        flight_.answeredAt = Clock::now();
        flight_.replies = std::min(flight_.sends, flight_.replies + 1);
        if (flight_.sends == 1) {
            // The box's round trip, from frames answered at the first try.
            const double ms =
                std::chrono::duration<double, std::milli>(flight_.answeredAt - flight_.firstSent)
                    .count();
            rttMs_ = rttMs_ < 0 ? ms : 0.75 * rttMs_ + 0.25 * ms;
        }
        *answered = flight_.id;
        return ReplyKind::Answer;
    }
    if (flight_.answered && flight_.replies < flight_.sends) {
        if (++flight_.replies >= flight_.sends && flight_.holding) SendNextLocked();
        return ReplyKind::LateDuplicate;
    }
    // While a frame is awaited or about to go out, a frame that answers nothing on the wire
    // can only be a reply that came too late; taken as an answer it would skip a frame.
    return busy_ ? ReplyKind::Unrelated : ReplyKind::Unsolicited;
}

bool LProtocolLink::ProcessBytes(std::span<const uint8_t> bytes) {
    const bool framed = framed_;
    assembler_.SetRawMode(!framed);
    std::vector<Bytes> frames;
    std::vector<Bytes> damaged;
    for (uint8_t b : bytes)
        assembler_.Push(b, frames, &damaged);
    for (const Bytes& run : damaged) {
        ++damaged_;
        PostMonitor(ReceivePrefix(), run, "(damaged: dropped)");
        // Most likely the reply to one of the transmissions, so one duplicate fewer to wait for.
        std::lock_guard lock(lock_);
        if (flight_.onWire && flight_.replies < flight_.sends) ++flight_.replies;
    }
    for (const Bytes& frame : frames) {
        FrameId answered = 0;
        const ReplyKind kind = framed ? ClassifyReply(&answered) : ReplyKind::Unsolicited;
        if (kind == ReplyKind::LateDuplicate || kind == ReplyKind::Unrelated) {
            ++droppedReplies_;
            PostMonitor(ReceivePrefix(), frame,
                        kind == ReplyKind::LateDuplicate ? "(late reply to a resent frame: dropped)"
                                                         : "(answers no frame sent: dropped)");
            continue;
        }
        if (!DeliverFrame(frame, answered)) return false;
        if (kind == ReplyKind::Answer) {
            std::lock_guard lock(lock_);
            // Close may have emptied the queue meanwhile; the flight is still this frame's.
            if (flight_.id == answered) AdvanceLocked();
        }
    }
    return !stopping_;
}

bool LProtocolLink::DeliverFrame(const Bytes& frame, FrameId answered) {
    uint32_t elapsed;
    {
        std::lock_guard lock(lock_);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sendTime_).count();
        elapsed = uint32_t(std::clamp<int64_t>(ms, 0, std::numeric_limits<uint32_t>::max()));
    }
    PostMonitor(ReceivePrefix(), frame);
    if (!DeliversFrames()) return !stopping_;

    auto d = std::make_shared<Delivery>();
    {
        std::lock_guard lock(deliveryMutex_);
        if (stopping_) return false;
        delivery_ = d;
    }
    LinkOwner* owner = &owner_;
    PostToObjectThread(owner_.LinkContext(), [d, owner, frame, elapsed, answered] {
        {
            std::lock_guard lock(d->mutex);
            if (d->state == Delivery::State::Cancelled) return;
            d->state = Delivery::State::Running;
        }
        owner->OnLinkFrame(frame, elapsed, answered);
        {
            std::lock_guard lock(d->mutex);
            if (d->state == Delivery::State::Running) d->state = Delivery::State::Done;
        }
        d->cv.notify_all();
    });

    bool done;
    {
        std::unique_lock lock(d->mutex);
        d->cv.wait(lock, [&] {
            return d->state == Delivery::State::Done || d->state == Delivery::State::Cancelled;
        });
        done = d->state == Delivery::State::Done;
    }
    std::lock_guard lock(deliveryMutex_);
    delivery_.reset();
    return done && !stopping_;
}

void LProtocolLink::KeepAliveTick() {
    {
        std::lock_guard lock(lock_);
        if (busy_ || !sendQueue_.Empty()) return;
    }
    if (paused_) return;
    replyTimeoutMs_ = keepAliveReplyTimeoutMs_;
    Send(EncodeFrame(CM_MCS_CMD(keepAliveAddress_, Cmd::Status), FrameMode::Framed), false);
}

void LProtocolLink::PostLinkEvent(int code, int detail) {
    LinkOwner* owner = &owner_;
    PostToObjectThread(owner_.LinkContext(),
                       [owner, code, detail] { owner->OnLinkEvent(code, detail); });
}

void LProtocolLink::PostMonitor(std::string_view prefix, std::span<const uint8_t> bytes,
                                std::string_view verdict) {
    if (!monitor_) return;
    std::string line(prefix);
    line.reserve(prefix.size() + bytes.size() * 3 + verdict.size());
    // A password never reaches a monitor: its bytes, and the check byte that would give away
    // their sum, are shown as stars.
    size_t secretFrom = bytes.size(), secretTo = bytes.size();
    if (bytes.size() > 9 && bytes[2] == Address::Editor &&
        (bytes[5] == Code::PassSubmit || bytes[5] == Code::SetLock)) {
        secretFrom = bytes[5] == Code::PassSubmit ? 7 : 6;
        secretTo = secretFrom + 4;
    }
    char hex[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        const bool secret = (i >= secretFrom && i < secretTo) ||
                            (secretFrom < bytes.size() && i + 1 == bytes.size());
        std::snprintf(hex, sizeof hex, "%02X ", bytes[i]);
        line += secret ? "** " : hex;
    }
    line += verdict;
    LinkOwner* owner = &owner_;
    PostToObjectThread(owner_.LinkContext(),
                       [owner, line = std::move(line)] { owner->OnMonitorLine(line); });
}

void LProtocolLink::RunOnOwnerThread(std::function<void()> fn) {
    PostToObjectThread(bridge_.get(), std::move(fn));
}

} // namespace kv90
