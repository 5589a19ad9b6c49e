// Cuts frames out of a received byte stream: the box's replies on the editor's side, the
// editor's commands on the simulated box's side.
//
// A frame starts with 10 02 and is byte 4 + 8 bytes long; there is no escaping, so the length
// byte alone says where it ends, and a damaged or forged start can claim up to 263 bytes.
// Only whole frames go out: end markers where the length puts them and a correct check byte.
// A run that completes without them is damaged; it is not thrown away whole, the search
// restarts one byte after its start, so a good frame caught inside it is still found. A good
// frame that ends inside a run still waiting for its claimed length is taken at once, so a
// damaged length byte does not hold back the replies behind it.
//
// Before the first send on USB and TCP the editor's link only collects raw 64-byte chunks
// (whatever a device says before it is spoken to is not a reply).
#pragma once

#include "protocol/LCmd.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace kv90 {

class LFrameAssembler {
  public:
    static constexpr size_t kRawChunk = 64;

    void SetRawMode(bool raw) { raw_ = raw; }
    bool RawMode() const { return raw_; }

    // Appends one byte; completed frames (or raw chunks) are added to `out` in order, damaged
    // runs to `damaged` when it is given (for monitor lines).
    void Push(uint8_t b, std::vector<Bytes>& out, std::vector<Bytes>* damaged = nullptr);
    std::vector<Bytes> Feed(std::span<const uint8_t> bytes, std::vector<Bytes>* damaged = nullptr);

    // Forgets a partly received frame (a new client, a restart, a closed link).
    void Clear();
    size_t Pending() const { return run_.size(); }
    uint64_t FramesFound() const { return found_; }
    // Runs given up: damaged, or holding a good frame behind a false start.
    uint64_t RunsRejected() const { return rejected_; }

  private:
    void Step(uint8_t b, std::vector<Bytes>& out, std::vector<Bytes>* damaged);
    void Resync(std::vector<Bytes>* damaged);
    void TakeInner(std::vector<Bytes>& out);

    bool raw_ = false;
    Bytes run_;
    std::vector<size_t> inner_;  // offsets of 10 02 pairs inside the run
    std::deque<uint8_t> replay_; // bytes of a rejected run, looked at again
    uint64_t found_ = 0;
    uint64_t rejected_ = 0;
};

} // namespace kv90
