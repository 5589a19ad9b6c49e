// Cuts the frames a box receives out of a raw byte stream.
//
// A frame starts with 10 02 and is byte 4 + 8 bytes long; there is no escaping, so a
// damaged or forged start can claim up to 263 bytes. A run that completes without valid end
// markers and check byte is not thrown away whole: the search restarts one byte after its
// start, so a good frame hidden inside a bad run is still found. A checked frame that ends
// inside a run still waiting for its claimed length is taken as soon as it is complete.
#pragma once

#include "protocol/LCmd.h"

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace kv90 {

class SimFrameAssembler {
  public:
    // Appends received bytes and returns every frame completed by them, in order.
    std::vector<Bytes> Feed(std::span<const uint8_t> bytes);
    // Forgets a partly received frame (a new client, a restart).
    void Clear() {
        run_.clear();
        inner_.clear();
    }

    size_t PendingBytes() const { return run_.size(); }
    uint64_t FramesFound() const { return found_; }
    uint64_t RunsRejected() const { return rejected_; }

  private:
    void Push(uint8_t b, std::deque<uint8_t>& input, std::vector<Bytes>& out);
    void Resync(std::deque<uint8_t>& input);

    Bytes run_;
    std::vector<size_t> inner_; // offsets of 10 02 pairs inside the run
    uint64_t found_ = 0;
    uint64_t rejected_ = 0;
};

// True when `frame` has both start and end markers where its length byte puts them and a
// correct check byte.
bool IsWellFormedFrame(std::span<const uint8_t> frame);

// A frame as the box sends it: 10 02 <source> 00 LEN code payload 10 03 check. Payloads
// longer than 254 bytes are cut, since LEN is one byte.
Bytes EncodeReplyFrame(uint8_t source, uint8_t code, std::span<const uint8_t> payload);

} // namespace kv90
