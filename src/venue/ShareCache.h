// The answers a room's shared port gives from its own copy of the box: the latest reply to
// each of the polls every attached client repeats (levels, status, the compressor poll),
// whoever asked for it, so clients polling at the same time cost the box one request.
#pragma once

#include "protocol/Bytes.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

namespace kv90::venue {

class ShareCache {
  public:
    using Clock = std::chrono::steady_clock;

    // The query code whose reply this is, for the polls that can be shared; none otherwise.
    static std::optional<uint8_t> SharedQueryOf(uint8_t replyCode);
    static bool IsSharedQuery(uint8_t queryCode);

    // Keeps `reply` when it answers a shared query.
    void Note(const Bytes& reply, Clock::time_point now);
    // The reply to `queryCode` heard within `maxAge` of `now`; with no age, any heard.
    const Bytes* Find(uint8_t queryCode, Clock::time_point now,
                      std::optional<Clock::duration> maxAge) const;
    void Clear() { replies_.clear(); }

  private:
    struct Heard {
        Bytes reply;
        Clock::time_point at;
    };
    std::map<uint8_t, Heard> replies_; // by query code
};

} // namespace kv90::venue
