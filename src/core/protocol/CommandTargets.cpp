/*
 * Decides whether two encoded frames set the same parameter. SameParameter compares destination
 * and code, finds the code's row by binary search in kCommandTargets, and then compares only the
 * payload bytes that row marks as targets. The search needs the table sorted by code, which is
 * checked at compile time.
 */
#include "protocol/CommandTargets.h"

#include <algorithm>

namespace kv90 {

namespace {

constexpr bool AscendingAndUnique() {
    for (size_t i = 1; i < kCommandTargets.size(); ++i)
        if (kCommandTargets[i - 1].code >= kCommandTargets[i].code) return false;
    return true;
}
static_assert(AscendingAndUnique(), "command targets: one row per code, in ascending order");


// The payload of an encoded frame as far as its length byte and its size agree.
std::span<const uint8_t> PayloadOf(std::span<const uint8_t> frame) {
    if (frame.size() <= FrameOffset::Payload) return {};
    // The length byte counts the code as well as the payload, hence the 1 taken off; a length of 0
    // gives an empty payload.
    const size_t claimed = frame[FrameOffset::Length] > 0 ? frame[FrameOffset::Length] - 1u : 0u;
    return frame.subspan(FrameOffset::Payload, std::min(claimed, frame.size() - FrameOffset::Payload));
}

} // namespace

std::optional<CommandTarget> CommandTargetOf(uint8_t code) {
    const auto* it =
        std::lower_bound(kCommandTargets.begin(), kCommandTargets.end(), code,
                         [](const CommandTarget& row, uint8_t c) { return row.code < c; });
    if (it == kCommandTargets.end() || it->code != code) return std::nullopt;
    return *it;
}

bool SameParameter(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.size() <= FrameOffset::Code || b.size() <= FrameOffset::Code) return false;
    if (a[FrameOffset::Destination] != b[FrameOffset::Destination] || a[FrameOffset::Code] != b[FrameOffset::Code])
        return false;
    const std::span<const uint8_t> pa = PayloadOf(a), pb = PayloadOf(b);
    const std::optional<CommandTarget> row = CommandTargetOf(a[FrameOffset::Code]);
    if (!row) return std::ranges::equal(pa, pb);
    for (size_t i = 0; i < 8; ++i) {
        // Bytes without a bit are values and may differ: the BbeXover mask 0b0001'0001 compares
        // bytes 0 and 4 and skips 1 to 3.
        if ((row->targetBytes & (1u << i)) == 0) continue;
        // A frame too short to carry its target byte only matches an equally short one.
        const bool ha = i < pa.size(), hb = i < pb.size();
        if (ha != hb || (ha && pa[i] != pb[i])) return false;
    }
    return true;
}

} // namespace kv90
