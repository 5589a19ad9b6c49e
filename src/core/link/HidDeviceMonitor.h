// Notices the box being plugged in and pulled out by enumerating HID devices periodically
// on the owner's thread (hidraw has no device-change events of its own here).
#pragma once

#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace kv90 {

class HidDeviceMonitor {
  public:
    // Called on the owner's thread with the device's path when one appears, and with an
    // empty path when it is gone.
    using ChangeHandler = std::function<void(const std::string& path)>;
    // Finds the device's path; empty when there is none. Replaceable for tests.
    using Finder = std::function<std::string()>;

    explicit HidDeviceMonitor(ChangeHandler onChange, int intervalMs = 1000, Finder finder = {});
    ~HidDeviceMonitor();

    void Start();
    void Stop();
    // Enumerates now; calls the handler when the result differs from the last one.
    void Check();
    const std::string& Current() const { return current_; }

  private:
    ChangeHandler onChange_;
    Finder finder_;
    std::unique_ptr<QTimer> timer_;
    std::string current_;
};

} // namespace kv90
