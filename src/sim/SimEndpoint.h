// One link end of the box (a TCP client, the pseudo-terminal, a fake HID device): cuts
// frames from what arrives, passes them through the fault layer to the box and schedules
// the replies at the time the faults and the line rate allow.
#pragma once

#include "SimBox.h"
#include "SimFaults.h"
#include "SimReplyFrame.h"
#include "protocol/LFrameAssembler.h"

#include <chrono>
#include <deque>
#include <optional>
#include <span>

namespace kv90 {

class SimEndpoint {
  public:
    using Clock = std::chrono::steady_clock;

    SimEndpoint(SimBox& box, SimFaults& faults) : box_(box), faults_(faults) {}

    // Received bytes at time `now`. After an MCU reset the rest of the input is discarded.
    void Receive(std::span<const uint8_t> bytes, Clock::time_point now);
    // Reply bytes whose time has come, oldest first.
    Bytes TakeDue(Clock::time_point now);
    std::optional<Clock::time_point> NextDue() const;
    // True once the reply to an MCU reset has been taken: drop the link now.
    bool TakeDropRequest();
    // A new client: partial frames and replies not yet sent are forgotten.
    void Clear();

    const LFrameAssembler& Assembler() const { return assembler_; }

  private:
    struct Scheduled {
        Clock::time_point due;
        Bytes bytes;
        bool dropAfter;
    };

    SimBox& box_;
    SimFaults& faults_;
    LFrameAssembler assembler_;
    std::deque<Scheduled> out_;
    Clock::time_point lineFree_{};
    bool resetting_ = false;
    bool dropRequested_ = false;
};

} // namespace kv90
