// A HID device without hardware: output reports are recorded and, with a SimBox attached,
// answered the way the box answers, each reply in input reports of 64 bytes delivered from a
// reader thread of its own, as hidapi does. Tests can hold replies back, inject any input
// report, stall writes, and pull the device out.
#pragma once

#include "link/HidDevice.h"
#include "sim/SimBox.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kv90::test {

class FakeHidDevice : public HidDevice {
  public:
    static constexpr size_t kReportLength = 64;
    struct Written {
        std::chrono::steady_clock::time_point at;
        Bytes frame; // the report without its ID, padding cut after the frame's length
    };

    explicit FakeHidDevice(SimBox* box = nullptr) : box_(box) {}
    ~FakeHidDevice() override;

    bool Open(ReportHandler onReport, GoneHandler onGone) override;
    void Close() override;
    size_t OutputReportLength() const override { return kReportLength + 1; }
    bool Write(std::span<const uint8_t> report) override;

    // Replies wait until ReleaseHeld while holding is on.
    void SetHoldReplies(bool hold);
    void ReleaseHeld();
    // Writes block until UnblockWrites.
    void BlockWrites();
    void UnblockWrites();
    // Splits `bytes` into input reports padded with zeros.
    void Inject(const Bytes& bytes);
    void InjectReport(const Bytes& report);
    void Unplug();

    std::vector<Written> Writes() const;
    std::vector<Bytes> RawReports() const; // every output report exactly as written
    bool IsOpen() const { return open_; }
    bool WriteBlocked() const { return inWrite_; }

  private:
    void Enqueue(Bytes report);
    void ReaderLoop();

    SimBox* box_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Bytes> input_;
    std::vector<Bytes> held_;
    bool hold_ = false;
    bool blocked_ = false;
    bool stop_ = false;
    bool gone_ = false;
    std::atomic<bool> open_{false};
    std::atomic<bool> inWrite_{false};
    std::vector<Written> writes_;
    std::vector<Bytes> raw_;
    ReportHandler onReport_;
    GoneHandler onGone_;
    std::thread reader_;
};

} // namespace kv90::test
