/*
 * Keeps waiting frames in sending order, where Add either overwrites a matching frame in place or
 * queues at the back, and TakeFront removes the oldest.
 */
#include "link/SendQueue.h"

#include "protocol/CommandTargets.h"

namespace kv90 {

FrameId SendQueue::Add(const Bytes& frame, bool append, FrameId newId) {
    if (!append) {
        // Only the replaceable frames behind the last appended one are candidates.
        for (auto it = entries_.rbegin(); it != entries_.rend() && !it->append; ++it) {
            if (!SameParameter(it->frame, frame)) continue;
            it->frame = frame;
            // newId stays unused here, so the caller must go by the returned id.
            return it->id;
        }
    }
    entries_.push_back({frame, newId, append});
    return newId;
}

SendQueue::Entry SendQueue::TakeFront() {
    // The queue must not be empty, since front() on an empty deque is undefined.
    Entry front = std::move(entries_.front());
    entries_.pop_front();
    return front;
}

std::vector<Bytes> SendQueue::Frames() const {
    std::vector<Bytes> frames;
    frames.reserve(entries_.size());
    for (const Entry& e : entries_)
        frames.push_back(e.frame);
    return frames;
}

} // namespace kv90
