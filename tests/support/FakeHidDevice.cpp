/*
 * Plays the device side of a HID link with one queue of input reports and one reader thread. Write
 * records an output report, feeds it to the box and queues the replies, or sets them aside while
 * holding is on; the reader takes reports off the queue and passes them to the handler given to
 * Open. One mutex guards the queue, the records and the flags the condition variable waits on.
 */
#include "support/FakeHidDevice.h"

#include <algorithm>

namespace kv90::test {

FakeHidDevice::~FakeHidDevice() {
    Close();
}

bool FakeHidDevice::Open(ReportHandler onReport, GoneHandler onGone) {
    if (open_) return false;
    onReport_ = std::move(onReport);
    onGone_ = std::move(onGone);
    stop_ = false;
    open_ = true;
    // The reader uses both handlers without the lock, so they must be in place before it starts.
    reader_ = std::thread([this] { ReaderLoop(); });
    return true;
}

// Wakes the reader and also a writer stalled by BlockWrites, then joins the reader. A handler must
// not call this: the reader thread would be joining itself.
void FakeHidDevice::Close() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        blocked_ = false;
    }
    cv_.notify_all();
    if (reader_.joinable()) reader_.join();
    open_ = false;
}

void FakeHidDevice::ReaderLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || gone_ || !input_.empty(); });
        if (stop_) return;
        // Unplugging wins over reports still queued, which are not delivered. The gone handler
        // runs once, then the thread waits for Close.
        if (gone_) {
            lock.unlock();
            if (onGone_) onGone_();
            lock.lock();
            cv_.wait(lock, [this] { return stop_; });
            return;
        }
        Bytes report = std::move(input_.front());
        input_.pop_front();
        // Unlocked, so that the handler can itself call Write or Inject, which take the same
        // mutex.
        lock.unlock();
        onReport_(report);
        lock.lock();
    }
}

bool FakeHidDevice::Write(std::span<const uint8_t> report) {
    if (report.size() != OutputReportLength() || report[0] != 0) return false;
    Bytes frame(report.begin() + 1, report.end());
    // Byte 4 plus 8 is the frame's whole length: a value of 3 keeps 11 of the 64 bytes. Anything
    // not starting with 0x10 keeps its padding.
    if (frame.size() > 4 && frame[0] == 0x10)
        frame.resize(std::min(frame.size(), size_t(frame[4]) + 8));
    const auto writtenAt = std::chrono::steady_clock::now();
    {
        std::unique_lock lock(mutex_);
        inWrite_ = true;
        cv_.wait(lock, [this] { return !blocked_ || stop_; });
        inWrite_ = false;
    }
    const Bytes replies = box_ ? box_->Feed(report.subspan(1)) : Bytes{};
    // One reply frame per report series, as the box sends them.
    std::vector<Bytes> out;
    // Replies of 11 and 70 bytes are cut apart here, and Inject then makes one report of the first
    // and two of the second, the last with 6 bytes and 58 zeros.
    for (size_t at = 0; at + 5 <= replies.size();) {
        const size_t n = std::min(replies.size() - at, size_t(replies[at + 4]) + 8);
        out.emplace_back(replies.begin() + at, replies.begin() + at + n);
        at += n;
    }
    {
        // Recorded once its replies are held, so a test that sees the write can release them.
        std::lock_guard lock(mutex_);
        writes_.push_back({writtenAt, frame});
        raw_.emplace_back(report.begin(), report.end());
        if (hold_) {
            held_.insert(held_.end(), out.begin(), out.end());
            return true;
        }
    }
    for (const Bytes& one : out)
        Inject(one);
    return true;
}

void FakeHidDevice::SetHoldReplies(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
}

void FakeHidDevice::ReleaseHeld() {
    std::vector<Bytes> held;
    {
        // Inject takes the mutex too, so the replies are moved out first. Holding stays on for
        // later writes.
        std::lock_guard lock(mutex_);
        held.swap(held_);
    }
    for (const Bytes& h : held)
        Inject(h);
}

void FakeHidDevice::BlockWrites() {
    std::lock_guard lock(mutex_);
    blocked_ = true;
}

void FakeHidDevice::UnblockWrites() {
    {
        std::lock_guard lock(mutex_);
        blocked_ = false;
    }
    cv_.notify_all();
}

void FakeHidDevice::Inject(const Bytes& bytes) {
    for (size_t at = 0; at < bytes.size(); at += kReportLength) {
        Bytes report(bytes.begin() + at,
                     bytes.begin() + std::min(bytes.size(), at + kReportLength));
        report.resize(kReportLength, 0);
        Enqueue(std::move(report));
    }
}

void FakeHidDevice::InjectReport(const Bytes& report) {
    Enqueue(report);
}

void FakeHidDevice::Enqueue(Bytes report) {
    {
        std::lock_guard lock(mutex_);
        input_.push_back(std::move(report));
    }
    cv_.notify_all();
}

void FakeHidDevice::Unplug() {
    {
        std::lock_guard lock(mutex_);
        gone_ = true;
    }
    cv_.notify_all();
}

std::vector<FakeHidDevice::Written> FakeHidDevice::Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::vector<Bytes> FakeHidDevice::RawReports() const {
    std::lock_guard lock(mutex_);
    return raw_;
}

} // namespace kv90::test
