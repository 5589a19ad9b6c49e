// Cuts the box's replies out of the received byte stream.
//
// A frame starts with 10 02 and is byte 4 + 8 bytes long; there is no escaping, so the
// length byte alone says where it ends. Before the first send on USB and TCP the link only
// collects raw 64-byte chunks (whatever a device says before it is spoken to is not a reply).
// A damaged length byte of 0 would never complete a frame: a run that reaches the longest
// possible frame is abandoned and searched again from its second byte, so a good frame
// caught inside it is still found.
#pragma once

#include "protocol/LCmd.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kv90 {

class LFrameAssembler {
  public:
    static constexpr size_t kRawChunk = 64;

    // minLength: the shortest run the length test is applied to (9 for USB and TCP,
    // 5 for serial).
    explicit LFrameAssembler(size_t minLength = 9) : minLength_(minLength) {}

    void SetRawMode(bool raw) { raw_ = raw; }
    bool RawMode() const { return raw_; }

    // Appends one byte; completed frames (or raw chunks) are added to `out` in order.
    void Push(uint8_t b, std::vector<Bytes>& out);
    std::vector<Bytes> Feed(std::span<const uint8_t> bytes);

    void Clear() { run_.clear(); }
    size_t Pending() const { return run_.size(); }
    uint64_t RunsAbandoned() const { return abandoned_; }

  private:
    void PushFramed(uint8_t b, std::vector<Bytes>& out);

    size_t minLength_;
    bool raw_ = false;
    Bytes run_;
    uint64_t abandoned_ = 0;
};

} // namespace kv90
