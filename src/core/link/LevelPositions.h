// The level bars' positions from the box's level reply, shared by the editor's meters and
// the venue controller's level events so both show the same bar for the same reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kv90 {

// The reply must be at least this long to carry the ten levels.
inline constexpr size_t kLevelReplyMinSize = 39;

// A 3-byte level of the reply (the upper bytes of a float, payload order x0 x1 x2) as a
// linear amplitude; FF FF FF is silence.
double DecodeLevel(uint8_t x0, uint8_t x1, uint8_t x2);
// Bar position 0..10 of a linear amplitude (10 above full scale, 0 at -72 dB and below).
int LevelPosition(double amplitude);
// The seven bar positions of a reply: mic A, mic B, music, Out1 .. Out4 (pairs averaged).
// The payload must hold kLevelReplyMinSize bytes.
std::array<int, 7> LevelPositions(std::span<const uint8_t> payload);

} // namespace kv90
