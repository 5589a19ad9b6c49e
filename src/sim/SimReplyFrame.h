// The frames the simulated box sends.
#pragma once

#include "protocol/LCmd.h"

#include <cstdint>
#include <span>

namespace kv90 {

// A frame as the box sends it: 10 02 <source> 00 LEN code payload 10 03 check. Payloads
// longer than 254 bytes are cut, since LEN is one byte.
Bytes EncodeReplyFrame(uint8_t source, uint8_t code, std::span<const uint8_t> payload);

} // namespace kv90
