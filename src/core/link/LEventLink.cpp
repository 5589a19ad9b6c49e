/*
 * Received bytes collect in a locked buffer until a signal wakes the worker, whose loop parses
 * them, transmits, resends on time-outs and ends on stop.
 */
#include "link/LEventLink.h"

namespace kv90 {

LEventLink::LEventLink(LinkOwner& owner, uint8_t keepAliveAddress)
    : LProtocolLink(owner, kTxCapacity, true, keepAliveAddress, kKeepAliveReplyTimeoutMs) {}

bool LEventLink::Open() {
    signals_.Reset();
    {
        std::lock_guard lock(rxMutex_);
        rxData_.clear();
    }
    return LProtocolLink::Open();
}

void LEventLink::DeliverReceived(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    {
        std::lock_guard lock(rxMutex_);
        // An overflowing piece is dropped whole and raises no signal: 65,000 bytes pending plus
        // 600 exceeds 65,536.
        if (rxData_.size() + bytes.size() > kMaxPendingRx) return;
        rxData_.insert(rxData_.end(), bytes.begin(), bytes.end());
    }
    signals_.SetReceived();
}

void LEventLink::RunWorker() {
    for (;;) {
        switch (signals_.Wait(WaitMs())) {
        case LinkSignals::Wake::Received: {
            Bytes data;
            {
                // Swapped out so the lock is free during ProcessBytes, which can block until the
                // owner's thread has handled a frame.
                std::lock_guard lock(rxMutex_);
                data.swap(rxData_);
            }
            if (!ProcessBytes(data)) return;
            break;
        }
        case LinkSignals::Wake::Transmit:
            TransmitPending();
            break;
        case LinkSignals::Wake::Timeout:
            HandleTimeout(true);
            break;
        case LinkSignals::Wake::Stop:
            return;
        }
    }
}

} // namespace kv90
