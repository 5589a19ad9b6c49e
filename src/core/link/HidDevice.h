// One claimed HID device as the USB link sees it: output reports written from the link's
// worker, input reports delivered from the device's own reader.
#pragma once

#include "protocol/LCmd.h"

#include <cstddef>
#include <functional>
#include <span>

namespace kv90 {

class HidDevice {
  public:
    using ReportHandler = std::function<void(const Bytes& report)>;
    using GoneHandler = std::function<void()>;

    virtual ~HidDevice() = default;

    // Claims the device and starts delivering input reports. Both handlers may be called
    // from any thread until Close returns; onGone once, when the device has gone away.
    virtual bool Open(ReportHandler onReport, GoneHandler onGone) = 0;
    // Stops the reader and releases the device. No handler runs after it returns.
    virtual void Close() = 0;
    // Length of an output report, the report ID byte included.
    virtual size_t OutputReportLength() const = 0;
    // Writes one output report (report ID first). False when the device refused it.
    virtual bool Write(std::span<const uint8_t> report) = 0;
};

} // namespace kv90
