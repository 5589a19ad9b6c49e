// The frames waiting behind an awaited reply, with the rule that keeps a fast user from
// flooding the box without losing any edit: a frame sent without append takes the place of
// a queued frame that sets the same parameter (protocol/CommandTargets.h), as long as no
// appended frame stands behind that one; everything else queues at the end. Appended frames
// are never dropped or overtaken, and the box ends with the last value sent for every
// parameter. Not thread-safe: the transport guards it with its own lock.
#pragma once

#include "link/LinkOwner.h"
#include "protocol/Bytes.h"

#include <deque>
#include <vector>

namespace kv90 {

class SendQueue {
  public:
    struct Entry {
        Bytes frame;
        FrameId id;
        bool append;
    };

    // Queues `frame`; `newId` is the id a frame gets when it takes a slot of its own. Returns
    // the id of the slot that carries it: a frame that replaces a queued one takes over that
    // slot's id, so ids still grow in queue order.
    FrameId Add(const Bytes& frame, bool append, FrameId newId);
    // The next frame to transmit, removed from the queue.
    Entry TakeFront();
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    std::vector<Bytes> Frames() const;

  private:
    std::deque<Entry> entries_;
};

} // namespace kv90
