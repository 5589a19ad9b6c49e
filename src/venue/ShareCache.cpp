/*
 * Files each shared reply under the query it answers, replacing the one before. Age is judged only
 * at lookup, against the time the caller passes in.
 */
#include "venue/ShareCache.h"

#include "protocol/LCmd.h"

namespace kv90::venue {

std::optional<uint8_t> ShareCache::SharedQueryOf(uint8_t replyCode) {
    switch (replyCode) {
    case kv90::Reply::Levels:
        return Cmd::Levels;
    case kv90::Reply::InputFlags:
        return Cmd::Status;
    case kv90::Reply::CompLeds:
        return Cmd::Poll;
    default:
        return std::nullopt;
    }
}

// Keep in step with SharedQueryOf: a query listed only here would never be found in the cache.
bool ShareCache::IsSharedQuery(uint8_t queryCode) {
    return queryCode == Cmd::Levels || queryCode == Cmd::Status || queryCode == Cmd::Poll;
}

void ShareCache::Note(const Bytes& reply, Clock::time_point now) {
    if (reply.size() < kFrameOverhead || reply[2] != Address::Box) return;
    if (auto query = SharedQueryOf(reply[5])) replies_[*query] = {reply, now};
}

const Bytes* ShareCache::Find(uint8_t queryCode, Clock::time_point now,
                              std::optional<Clock::duration> maxAge) const {
    auto it = replies_.find(queryCode);
    if (it == replies_.end()) return nullptr;
    // With a maxAge of 200 ms, a reply exactly 200 ms old still counts.
    if (maxAge && now - it->second.at > *maxAge) return nullptr;
    // Points into the map: the next Note for this query overwrites it and Clear leaves it
    // dangling.
    return &it->second.reply;
}

} // namespace kv90::venue
