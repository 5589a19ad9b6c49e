// The worker of the USB and TCP links: it waits on the received-data, transmit and stop
// events with the reply time-out. Received bytes come from the owner's thread (HID data
// events, socket reads) through DeliverReceived.
#pragma once

#include "link/LProtocolLink.h"
#include "link/LinkSignals.h"

namespace kv90 {

class LEventLink : public LProtocolLink {
  public:
    static constexpr size_t kTxCapacity = 128;
    static constexpr int kKeepAliveReplyTimeoutMs = 5000;

    bool Open() override;

    // Hands received bytes to the worker. Bytes that arrive before the worker has taken the
    // previous ones are added to them, not written over them.
    void DeliverReceived(std::span<const uint8_t> bytes);

  protected:
    LEventLink(LinkOwner& owner, uint8_t keepAliveAddress);

    void RunWorker() override;
    void WakeTransmit() override { signals_.SetTransmit(); }
    void WakeStop() override { signals_.SetStop(); }

  private:
    // Bound on bytes waiting for the worker; more than this means the worker is stuck.
    static constexpr size_t kMaxPendingRx = 64 * 1024;

    LinkSignals signals_;
    std::mutex rxMutex_;
    Bytes rxData_;
};

} // namespace kv90
