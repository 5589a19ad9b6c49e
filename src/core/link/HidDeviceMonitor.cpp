/*
 * Asks a finder function for the device's path on each tick of a Qt timer and passes the path on
 * only when it differs from the last one seen.
 */
#include "link/HidDeviceMonitor.h"

#include "link/HidApiDevice.h"

#include <QTimer>

namespace kv90 {

HidDeviceMonitor::HidDeviceMonitor(ChangeHandler onChange, int intervalMs, Finder finder)
    : onChange_(std::move(onChange)),
      finder_(finder ? std::move(finder) : Finder(&HidApiDevice::FindBox)),
      timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(intervalMs);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { Check(); });
}

HidDeviceMonitor::~HidDeviceMonitor() = default;

void HidDeviceMonitor::Start() {
    Check();
    timer_->start();
}

void HidDeviceMonitor::Stop() {
    timer_->stop();
}

void HidDeviceMonitor::Check() {
    std::string found = finder_();
    if (found == current_) return;
    // Stored before the handler runs, so Current() already gives the new path inside it.
    current_ = std::move(found);
    if (onChange_) onChange_(current_);
}

} // namespace kv90
