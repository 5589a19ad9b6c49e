// The worker's three auto-reset events (received data, transmit, stop) and a wait on all
// of them with a time-out. The highest-priority signalled event is returned and reset; the
// others stay set for the next wait.
#pragma once

#include <condition_variable>
#include <mutex>

namespace kv90 {

class LinkSignals {
  public:
    enum class Wake { Received, Transmit, Stop, Timeout };

    void SetReceived() { Set(received_); }
    void SetTransmit() { Set(transmit_); }
    void SetStop() { Set(stop_); }
    void Reset();

    Wake Wait(int timeoutMs);

  private:
    void Set(bool& flag);

    std::mutex mutex_;
    std::condition_variable cv_;
    bool received_ = false;
    bool transmit_ = false;
    bool stop_ = false;
};

} // namespace kv90
