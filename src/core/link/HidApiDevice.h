// The box's HID interface through hidapi (hidraw backend).
#pragma once

#include "link/HidDevice.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct hid_device_;

namespace kv90 {

class HidApiDevice : public HidDevice {
  public:
    static constexpr uint16_t kVendorId = 0x0168;
    static constexpr uint16_t kProductId = 0x0821;
    // Full-speed interrupt reports: 64 data bytes after the report ID.
    static constexpr size_t kDefaultOutputReportLength = 65;

    // Path of the box's interface; empty when none is plugged in. Devices are matched by
    // product ID, as the box's firmware has shipped with more than one vendor ID; the last
    // one enumerated wins.
    static std::string FindBox();

    explicit HidApiDevice(std::string path, size_t outputReportLength = kDefaultOutputReportLength);
    ~HidApiDevice() override;

    bool Open(ReportHandler onReport, GoneHandler onGone) override;
    void Close() override;
    size_t OutputReportLength() const override { return outputReportLength_; }
    bool Write(std::span<const uint8_t> report) override;

  private:
    void ReadLoop(ReportHandler onReport, GoneHandler onGone);

    std::string path_;
    size_t outputReportLength_;
    hid_device_* device_ = nullptr;
    std::thread reader_;
    std::atomic<bool> stop_{false};
};

} // namespace kv90
