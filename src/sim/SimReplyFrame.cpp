/*
 * Addresses a reply to the editor and hands at most 254 payload bytes on to the frame encoder.
 */
#include "SimReplyFrame.h"

#include <algorithm>

namespace kv90 {

namespace {
constexpr size_t kMaxPayload = 254;
} // namespace

Bytes EncodeReplyFrame(uint8_t source, uint8_t code, std::span<const uint8_t> payload) {
    return EncodeFrameBytes(source, Address::Editor, code,
                            payload.first(std::min(payload.size(), kMaxPayload)));
}

} // namespace kv90
