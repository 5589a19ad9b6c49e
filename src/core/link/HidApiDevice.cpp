/*
 * Exchanges reports with a HID device through hidapi, using one reader thread per open device.
 * Open starts the thread, which passes input reports to onReport, while Write sends on the same
 * handle from its caller's thread. Close ends the thread before it releases the handle.
 */
#include "link/HidApiDevice.h"

#include <hidapi.h>
#include <mutex>

namespace kv90 {

namespace {
constexpr int kReadPollMs = 50; // how quickly the reader notices Close
constexpr size_t kInputReportLength = 64;

// hid_init is not thread-safe; every path goes through here first.
bool InitHid() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = hid_init() == 0; });
    return ok;
}
} // namespace

std::string HidApiDevice::FindBox() {
    if (!InitHid()) return {};
    std::string found;
    // Vendor 0 matches any vendor in hidapi.
    hid_device_info* list = hid_enumerate(0, kProductId);
    for (hid_device_info* d = list; d; d = d->next)
        if (d->product_id == kProductId && d->path) found = d->path;
    // The list owns its path strings, so found had to copy one before this call.
    hid_free_enumeration(list);
    return found;
}

HidApiDevice::HidApiDevice(std::string path, size_t outputReportLength)
    : path_(std::move(path)), outputReportLength_(outputReportLength) {}

HidApiDevice::~HidApiDevice() {
    Close();
}

bool HidApiDevice::Open(ReportHandler onReport, GoneHandler onGone) {
    if (device_ || !InitHid()) return false;
    device_ = hid_open_path(path_.c_str());
    if (!device_) return false;
    // Must come before the thread starts, or a reader opened after a Close would stop at once.
    stop_ = false;
    reader_ = std::thread([this, onReport = std::move(onReport), onGone = std::move(onGone)] {
        ReadLoop(onReport, onGone);
    });
    return true;
}

void HidApiDevice::ReadLoop(ReportHandler onReport, GoneHandler onGone) {
    Bytes buffer(kInputReportLength);
    while (!stop_) {
        // A time-out returns 0, which only leads back to the test of stop_.
        const int n = hid_read_timeout(device_, buffer.data(), buffer.size(), kReadPollMs);
        if (n < 0) {
            // The hidraw node went away (unplugged) or failed: report once and stop reading.
            if (!stop_ && onGone) onGone();
            return;
        }
        if (n > 0 && onReport) onReport(Bytes(buffer.begin(), buffer.begin() + n));
    }
}

void HidApiDevice::Close() {
    stop_ = true;
    // The reader uses device_, so it must have ended before hid_close. Handlers run on that thread
    // and must not call Close, as a thread can't join itself.
    if (reader_.joinable()) reader_.join();
    if (device_) {
        hid_close(device_);
        device_ = nullptr;
    }
}

bool HidApiDevice::Write(std::span<const uint8_t> report) {
    if (!device_) return false;
    return hid_write(device_, report.data(), report.size()) == int(report.size());
}

} // namespace kv90
