// Stored parameter values as people read and type them: the text the window shows for a
// stored integer, its physical unit, and a typed value ("-3.5dB", "1.2kHz", "2.5", "on",
// "Peak", "BW -12") back to the stored integer, checked against a range.
#pragma once

#include "model/ParamTree.h"

#include <optional>
#include <string>
#include <string_view>

namespace kv90 {

// The physical unit of a display's numbers ("Hz", "dB", "ms", "%"), empty for plain numbers
// and named choices.
std::string_view UnitOf(Display display);

// A physical value as the API and the tool print it: six significant digits, no trailing zeros
// ("-3.5", "1000", "0.71").
std::string NumberText(double v);

// The window's text of a stored value, without padding (a delay without its distance).
std::string ValueText(Display display, int stored);

// The physical value of a stored value, for displays whose texts are numbers; nothing for a
// named choice ("Peak", "Normal", "Limit").
std::optional<double> PhysicalOf(Display display, int stored);

struct ParsedValue {
    std::optional<int> stored;
    std::string error; // why not, when stored is empty
};

// A typed value to the stored value in [min, max]: one of the window's texts (any case,
// spaces ignored), or a number with an optional unit of the display, snapped to the nearest
// stored value. A decimal comma, an unknown unit or a value outside the range is refused,
// the error naming the range in physical units.
ParsedValue ParseValueText(Display display, std::string_view text, int min, int max);

} // namespace kv90
