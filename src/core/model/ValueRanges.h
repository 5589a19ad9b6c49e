// The range of every parameter the box keeps, checked when a preset or unit file is read: a
// file whose values the box cannot hold is refused, naming the first field that is out of
// range, rather than shown as nonsense or sent to the box.
//
// Fields that mean nothing on their channel (the music words of a microphone record, the
// second delay of Out2 and Out3, the AGC of outputs other than Out3, reserved words, slots
// no band uses, the gain and q of cut slots) travel unchecked, as the box keeps them.
#pragma once

#include "model/UnitImage.h"

#include <optional>
#include <string>

namespace kv90 {

enum class ImageSpan {
    PresetBody, // image bytes 1..1565, what a preset file carries
    Whole,      // every byte, as a unit file's record carries it
};

// The first field out of range, as "inputs[0].slots[3].gain is 36864; it runs from 0 to 240",
// or nothing when every field is within its range.
std::optional<std::string> FindOutOfRange(const UnitImage& image, ImageSpan span);

// Why a preset name cannot be kept as it stands: the box keeps 7 bytes of printable ASCII
// (a 0 byte reads as a space). Nothing when it can.
std::optional<std::string> PresetNameBytesProblem(std::span<const uint8_t> name);

} // namespace kv90
