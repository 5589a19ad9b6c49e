// Every field of a parameter image as a named tree: the form in which the command-line tool
// prints, converts to JSON and compares presets. Names are the model's field names.
#pragma once

#include "model/UnitImage.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv90 {

// How a stored integer reads in physical units.
enum class Display : uint8_t {
    Plain,
    Hex,
    OnOff,
    Polarity,
    Freq,
    BandGain,
    Q,
    BandType,
    Slope,
    ExciterGain,
    KeyShift,
    MusicSource,
    Feedback,
    CompRatio,
    CompTime,
    CompThreshold,
    Delay,
    Agc,
    EchoTime,
    Percent,
    EchoType,
    EchoStereo,
    ReverbTime,
    ReverbSpace,
    HiMode,
    MicLink,
    WorkingStatus,
    BbeMode,
};

// What a filter slot is used for on its channel.
enum class SlotRole : uint8_t { Unused, Band, LowCut, HighCut };

struct ParamNode {
    enum class Kind : uint8_t { Object, Array, Number, Text };
    Kind kind = Kind::Object;
    std::string key; // empty for array elements
    int64_t number = 0;
    std::string text;
    Display display = Display::Plain;
    SlotRole role = SlotRole::Unused; // slots only
    int index = 0;                    // position in its array
    std::vector<ParamNode> children;

    const ParamNode* Child(const std::string& name) const;
};

// The image as a tree. withTail = false leaves out the fields a preset file does not carry
// (image byte 0 and eqBypassMask).
ParamNode DescribeImage(const UnitImage& image, bool withTail);

// Leaves with their paths ("inputs[0].slots[3].gain"), in layout order.
std::vector<std::pair<std::string, const ParamNode*>> Flatten(const ParamNode& root);

// The physical reading of a stored value, as the editor shows it.
std::string DisplayText(Display display, int64_t value);

} // namespace kv90
