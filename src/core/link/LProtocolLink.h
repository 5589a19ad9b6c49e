// The part every transport shares: the transmit buffer with its time-out and retry
// handling, the send queue and its replace rule, the frame assembler, the synchronous
// hand-over of frames to the owner, link events, monitor lines and the keep-alive.
//
// Threads: Open, Close, Send, the setters and the keep-alive run on the owner's thread; the
// worker thread waits, transmits, resends, assembles and delivers. `lock_` guards the
// transmit buffer, the queue, `busy_` and the retry counters. It is never held while a frame
// is handed to the owner, since the owner sends from its frame handler.
#pragma once

#include "link/LinkOwner.h"
#include "link/SendQueue.h"
#include "protocol/LFrameAssembler.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

class QObject;
class QTimer;

namespace kv90 {

class LProtocolLink {
  public:
    virtual ~LProtocolLink();
    LProtocolLink(const LProtocolLink&) = delete;
    LProtocolLink& operator=(const LProtocolLink&) = delete;

    // Starts the worker and the keep-alive. False when already open or the device or the
    // thread cannot be started.
    virtual bool Open();
    // Stops the keep-alive, drops queued frames and stops the worker. A worker that does not
    // end within the close time-out is left behind (link event 5); it is joined, and its
    // device released, when it finally returns or the object is destroyed.
    virtual void Close();

    // The only way to transmit. append: always queue behind the awaited reply; otherwise
    // replace a queued frame that sets the same parameter (same code and target bytes, see
    // protocol/CommandTargets.h) and stands behind every appended frame, so a slider drag
    // ends with its last value instead of a backlog, and no other parameter's value is lost.
    // Frames longer than the transmit buffer are refused (0).
    // Returns the id of the slot that carries the frame: a frame that replaces a queued one
    // takes over that slot's id. Ids grow in queue order and come back with the reply.
    FrameId Send(const Bytes& frame, bool append);

    void SetReplyTimeout(int ms) { replyTimeoutMs_ = ms; }
    int ReplyTimeout() const { return replyTimeoutMs_; }
    void SetRetryLimit(int n) { retryLimit_ = n; }
    int RetryLimit() const { return retryLimit_; }
    void SetPaused(bool paused) { paused_ = paused; }
    bool IsPaused() const { return paused_; }
    bool IsOpen() const { return open_; }
    bool IsBusy() const;

    // Idle time after the last send at which the status request goes out (2000 ms).
    void SetKeepAliveInterval(int ms);
    int KeepAliveInterval() const { return keepAliveIntervalMs_; }
    // Reply time-out the keep-alive sets (5000 ms on USB and TCP, 2000 ms on serial).
    void SetKeepAliveReplyTimeout(int ms) { keepAliveReplyTimeoutMs_ = ms; }
    // How long Close waits for the worker (5000 ms).
    void SetCloseTimeout(int ms) { closeTimeoutMs_ = ms; }
    // Monitor lines cost a formatted string per frame; the owner can switch them off.
    void SetMonitorEnabled(bool on) { monitor_ = on; }

    // For tests and diagnostics.
    std::vector<Bytes> QueuedFrames() const;
    // The worker holds a frame and waits for the owner to take it.
    bool DeliveryWaiting() const;
    uint64_t TimeoutCount() const { return timeouts_; }
    uint64_t DamagedFrames() const { return damaged_; }
    // Replies dropped because they answered nothing on the wire: late duplicates of resent
    // frames, and frames that came while another frame was awaited.
    uint64_t DroppedReplies() const { return droppedReplies_; }

  protected:
    // txCapacity: size of the transmit buffer; rawUntilFirstSend: collect raw chunks until
    // the first Send (USB, TCP).
    LProtocolLink(LinkOwner& owner, size_t txCapacity, bool rawUntilFirstSend,
                  uint8_t keepAliveAddress, int keepAliveReplyTimeoutMs);

    // The physical side of each channel.
    virtual bool OpenDevice() = 0;                 // owner thread, before the worker starts
    virtual void CloseDevice() = 0;                // after the worker has ended
    virtual void RunWorker() = 0;                  // the worker's loop
    virtual void WakeTransmit() = 0;               // any thread
    virtual void WakeStop() = 0;                   // owner thread
    virtual void Transmit(const Bytes& frame) = 0; // worker thread, lock not held
    virtual std::string_view TransmitPrefix() const = 0;
    virtual std::string_view ReceivePrefix() const = 0;
    // False for a serial port at a rate other than 115200: such frames are not the box's.
    virtual bool DeliversFrames() const { return true; }

    // Pieces of the worker loops.
    void TransmitPending(); // the transmit event: send the buffer, retries start again
    // How long the worker may wait for events: the reply time-out, or less while the next
    // frame waits out the late replies of a resent one.
    int WaitMs() const;
    // A wait time-out: resend while retries are left, then post link event 0. With
    // countIdle the event waits for four more idle time-outs (USB, TCP). The end of a wait
    // for late replies sends the next frame instead.
    void HandleTimeout(bool countIdle);
    // Runs received bytes through the assembler and hands out every completed frame. Only
    // the first reply to the frame on the wire answers it and lets the next frame out; a
    // late duplicate of a resent frame, and a frame that comes while another is awaited
    // but answers nothing on the wire, are shown in the monitor and dropped. A damaged
    // frame (bad check byte or end markers) is only shown in the monitor: it counts as no
    // reply, so the frame in flight is resent on its time-out as if the reply had been lost.
    // False when the link is being closed.
    bool ProcessBytes(std::span<const uint8_t> bytes);
    void WorkerEnded() { open_ = false; }

    void PostLinkEvent(int code, int detail);
    // "COM W 10 02 ..."; a verdict, if any, ends the line.
    void PostMonitor(std::string_view prefix, std::span<const uint8_t> bytes,
                     std::string_view verdict = {});
    // Queues `fn` to the owner's thread; dropped if this object is gone by then.
    void RunOnOwnerThread(std::function<void()> fn);
    uint8_t TxByte(size_t index) const;
    LinkOwner& Owner() { return owner_; }
    bool Stopping() const { return stopping_; }

    // For destructors of the concrete classes: Close, then wait for the worker however long
    // it takes and release the device, while the virtual functions still exist.
    void ShutDown();

  private:
    struct Delivery;
    using Clock = std::chrono::steady_clock;

    // The frame in the transmit buffer and what has become of it. A frame resent on a
    // time-out can be answered once per transmission: the first answer counts, the others
    // are late duplicates. The next frame waits for them (up to `holdUntil`), since a
    // duplicate that came after it had gone out would be taken for its answer.
    struct Flight {
        FrameId id = 0;
        bool onWire = false;
        bool answered = false;
        int sends = 0;   // transmissions, resends included
        int replies = 0; // answers and damaged frames seen since the first transmission
        Clock::time_point firstSent{};
        Clock::time_point lastSent{};
        Clock::time_point answeredAt{};
        bool holding = false;
        Clock::time_point holdUntil{};
    };
    enum class ReplyKind { Answer, LateDuplicate, Unrelated, Unsolicited };

    // Copies into the transmit buffer and wakes the worker.
    void WriteLocked(const Bytes& frame, FrameId id);
    // The frame on the wire was answered: the next frame goes out now, or once its late
    // duplicates are in or overdue.
    void AdvanceLocked();
    bool AnsweredLastSendLocked() const;
    void SendNextLocked();
    ReplyKind ClassifyReply(FrameId* answered);
    bool DeliverFrame(const Bytes& frame, FrameId answered);
    void KeepAliveTick();
    void RequestStop();
    bool WaitWorker(int timeoutMs);
    void ReleaseDevice();

    LinkOwner& owner_;
    std::unique_ptr<QObject> bridge_; // target of transport-local queued calls
    std::unique_ptr<QTimer> keepAlive_;

    mutable std::mutex lock_;
    Bytes txBuffer_; // byte 0 == 0: nothing pending
    size_t txLength_ = 0;
    Flight flight_;
    double rttMs_ = -1; // smoothed round trip of frames answered at the first try; < 0: none
    FrameId lastId_ = 0;
    bool busy_ = false;
    SendQueue sendQueue_;
    int retryCount_ = 0;
    int idleCount_ = 0;
    Clock::time_point sendTime_{};

    LFrameAssembler assembler_; // worker only
    const bool rawUntilFirstSend_;
    std::atomic<bool> framed_{false};

    std::atomic<int> replyTimeoutMs_{800};
    std::atomic<int> retryLimit_{2};
    std::atomic<bool> paused_{false};
    std::atomic<bool> open_{false};
    std::atomic<bool> monitor_{true};
    std::atomic<uint64_t> timeouts_{0};
    std::atomic<uint64_t> damaged_{0};
    std::atomic<uint64_t> droppedReplies_{0};
    int keepAliveIntervalMs_ = 2000;
    int keepAliveReplyTimeoutMs_;
    int closeTimeoutMs_ = 5000;
    const uint8_t keepAliveAddress_;

    std::thread worker_;
    std::mutex workerMutex_;
    std::condition_variable workerCv_;
    bool workerDone_ = false;
    bool deviceOpen_ = false;

    mutable std::mutex deliveryMutex_;
    std::shared_ptr<Delivery> delivery_;
    std::atomic<bool> stopping_{false};
};

} // namespace kv90
