/*
 * Setters raise a flag under the mutex and wake the waiter, and Wait clears the one flag it
 * reports before it releases the lock.
 */
#include "link/LinkSignals.h"

#include <chrono>

namespace kv90 {

void LinkSignals::Set(bool& flag) {
    {
        std::lock_guard lock(mutex_);
        flag = true;
    }
    cv_.notify_all();
}

void LinkSignals::Reset() {
    std::lock_guard lock(mutex_);
    received_ = transmit_ = stop_ = false;
}

LinkSignals::Wake LinkSignals::Wait(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // The flags are tested before sleeping, so one set earlier returns at once; a negative
    // time-out only polls.
    const bool any = cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                  [this] { return received_ || transmit_ || stop_; });
    if (!any) return Wake::Timeout;
    if (received_) {
        received_ = false;
        return Wake::Received;
    }
    if (transmit_) {
        transmit_ = false;
        return Wake::Transmit;
    }
    stop_ = false;
    return Wake::Stop;
}

} // namespace kv90
