/*
 * Turns received bytes into timed replies: Receive cuts frames, lets the fault layer ignore or
 * answer them, hands the others to the box and queues the results with a due time; TakeDue later
 * releases them. A reset ends the session: its queue entry raises the drop request, and input
 * stays ignored until Clear.
 */
#include "SimEndpoint.h"

#include <algorithm>
#include <utility>

namespace kv90 {

void SimEndpoint::Receive(std::span<const uint8_t> bytes, Clock::time_point now) {
    if (resetting_) return;
    for (Bytes& frame : assembler_.Feed(bytes)) {
        if (!faults_.Accept(frame[5], now)) continue;
        std::optional<Bytes> reply =
            faults_.AcksOnly(frame[5])
                ? std::optional<Bytes>(EncodeReplyFrame(box_.Config().address, Reply::Ack, {}))
                : box_.HandleFrame(frame);
        const bool reset = box_.TakeResetRequest();
        if (reply) {
            faults_.MaybeCorrupt(*reply);
            // Replies leave in order: a late one holds back those behind it.
            const auto start = std::max(now + faults_.Delay(), lineFree_);
            // With a 20 ms delay and 9 ms of wire time, two frames arriving at 0 fall due at 29
            // and 38 ms.
            const auto due = start + faults_.WireTime(reply->size());
            lineFree_ = due;
            out_.push_back({due, std::move(*reply), reset});
        } else if (reset) {
            // A reset without a reply still queues an empty entry, so the drop waits behind
            // earlier replies.
            out_.push_back({std::max(now, lineFree_), {}, true});
        }
        if (reset) {
            resetting_ = true;
            assembler_.Clear();
            return;
        }
    }
}

Bytes SimEndpoint::TakeDue(Clock::time_point now) {
    Bytes bytes;
    while (!out_.empty() && out_.front().due <= now) {
        Scheduled& s = out_.front();
        bytes.insert(bytes.end(), s.bytes.begin(), s.bytes.end());
        const bool drop = s.dropAfter;
        out_.pop_front();
        if (drop) {
            dropRequested_ = true;
            break;
        }
    }
    return bytes;
}

std::optional<SimEndpoint::Clock::time_point> SimEndpoint::NextDue() const {
    if (out_.empty()) return std::nullopt;
    return out_.front().due;
}

bool SimEndpoint::TakeDropRequest() {
    return std::exchange(dropRequested_, false);
}

void SimEndpoint::Clear() {
    assembler_.Clear();
    out_.clear();
    lineFree_ = {};
    resetting_ = false;
    dropRequested_ = false;
}

} // namespace kv90
