// Deterministic fault injection between the box and its link.
//
// All random choices come from one std::mt19937 seeded by the caller, so a run with the
// same seed and the same traffic damages the same frames.
#pragma once

#include "protocol/LCmd.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <random>

namespace kv90 {

struct SimFaultOptions {
    double drop = 0;          // fraction of received frames ignored
    double corrupt = 0;       // fraction of replies damaged
    int delayMs = 0;          // every reply this much late
    int64_t silentAfter = -1; // stop answering after this many frames; < 0 never
    int baud = 0;             // pace replies at this line rate (10 bits a byte); 0 = no pacing
    uint32_t seed = 1;
    // An outage: when the box receives the `outageAt`-th frame with command code
    // `outageCode`, it answers nothing for `outageMs` milliseconds, that frame included, and
    // a TCP client's connection is closed. A negative `outageMs` is for good: the box is
    // switched off and every link end closes.
    int outageCode = -1;
    int outageAt = 1;
    int outageMs = -1;
    // A box that takes frames with this command code for something else: it answers each with
    // a plain acknowledge and does nothing with it. Negative: none.
    int ackOnlyCode = -1;
};

class SimFaults {
  public:
    explicit SimFaults(const SimFaultOptions& options = {});

    using Clock = std::chrono::steady_clock;

    // Called once per received frame with its command code: false when the frame is to be
    // ignored (dropped, or the box has fallen silent or is out).
    bool Accept(uint8_t code, Clock::time_point now = Clock::now());
    // The box has been switched off for good (see SimFaultOptions::outageCode).
    bool Vanished() const { return vanished_; }
    // True once when an outage has begun: the link ends are to be closed.
    bool TakeOutageStart();
    // Frames received with this command code.
    uint64_t FramesSeen(uint8_t code) const { return seenByCode_[code]; }
    // Damages a reply frame in place, when chance says so: an end marker, or another byte
    // after the start marker. Returns true when the reply was damaged.
    bool MaybeCorrupt(Bytes& reply);
    // True when frames with `code` get a plain acknowledge instead of the box's own answer.
    bool AcksOnly(uint8_t code) const {
        return options_.ackOnlyCode >= 0 && code == options_.ackOnlyCode;
    }

    std::chrono::milliseconds Delay() const { return std::chrono::milliseconds(options_.delayMs); }
    // Time the line needs for `bytes` bytes at the configured rate (zero when not paced).
    std::chrono::nanoseconds WireTime(size_t bytes) const;

    const SimFaultOptions& Options() const { return options_; }
    uint64_t FramesSeen() const { return seen_; }
    uint64_t FramesDropped() const { return dropped_; }
    uint64_t RepliesCorrupted() const { return corrupted_; }

  private:
    bool Chance(double p);

    SimFaultOptions options_;
    std::mt19937 rng_;
    uint64_t seen_ = 0;
    uint64_t dropped_ = 0;
    uint64_t corrupted_ = 0;
    std::array<uint64_t, 256> seenByCode_{};
    int outageSeen_ = 0;
    bool vanished_ = false;
    bool outageStarted_ = false;
    Clock::time_point outageEnd_{};
};

} // namespace kv90
