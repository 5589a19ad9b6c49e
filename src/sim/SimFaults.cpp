/*
 * Decides what happens to frames and replies: Accept counts a frame, then checks outage, silence
 * and random loss in that order; MaybeCorrupt and WireTime deal with the reply. Loss and damage
 * draw from the same generator, so the order of calls affects the outcome.
 */
#include "SimFaults.h"

#include <utility>

namespace kv90 {

SimFaults::SimFaults(const SimFaultOptions& options) : options_(options), rng_(options.seed) {}

bool SimFaults::Chance(double p) {
    // Chances of 0 and 1 draw no random number, so a disabled fault leaves the sequence alone.
    if (p <= 0) return false;
    if (p >= 1) return true;
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p;
}

bool SimFaults::Accept(uint8_t code, Clock::time_point now) {
    ++seen_;
    ++seenByCode_[code];
    if (vanished_ || now < outageEnd_) return false;
    if (code == options_.outageCode && ++outageSeen_ == options_.outageAt) {
        outageStarted_ = true;
        if (options_.outageMs < 0)
            vanished_ = true;
        else
            outageEnd_ = now + std::chrono::milliseconds(options_.outageMs);
        return false;
    }
    // With silentAfter at 3, frame 4 is the first ignored; frames lost to an outage count too.
    if (options_.silentAfter >= 0 && seen_ > uint64_t(options_.silentAfter)) return false;
    if (Chance(options_.drop)) {
        ++dropped_;
        return false;
    }
    return true;
}

bool SimFaults::MaybeCorrupt(Bytes& reply) {
    if (reply.size() < 9 || !Chance(options_.corrupt)) return false;
    const size_t n = reply.size();
    size_t at;
    if (std::uniform_int_distribution<int>(0, 1)(rng_) == 0) {
        at = std::uniform_int_distribution<size_t>(n - 3, n - 2)(rng_); // 0x10 or 0x03 of the end
    } else {
        at = std::uniform_int_distribution<size_t>(2, n - 1)(rng_);
    }
    // The XOR value is never 0, so the byte really changes.
    reply[at] ^= uint8_t(std::uniform_int_distribution<int>(1, 255)(rng_));
    ++corrupted_;
    return true;
}

bool SimFaults::TakeOutageStart() {
    return std::exchange(outageStarted_, false);
}

std::chrono::nanoseconds SimFaults::WireTime(size_t bytes) const {
    if (options_.baud <= 0) return std::chrono::nanoseconds(0);
    // 8 data bits with a start and a stop bit.
    return std::chrono::nanoseconds(int64_t(bytes) * 10 * 1'000'000'000LL / options_.baud);
}

} // namespace kv90
