// Reads the filter lists that room-measurement programs ("Filter Settings file") and system
// equalisers (parametric-EQ configuration text) export.
//
// Every line is accounted for: a filter, the preamp, a comment or heading, or an error with
// its line number and the reason. Filter types the box cannot make are errors, never
// skipped.
#pragma once

#include "eqfile/EqFilter.h"

#include <cstddef>
#include <string_view>

namespace kv90 {

// The longest filter list the programs read: far above any real one.
inline constexpr size_t kMaxEqTextBytes = size_t(1) << 20;

EqText ParseEqText(std::string_view text);

// Q of a peak given its bandwidth in octaves (between the half-gain points).
double QOfBandwidthOctaves(double octaves);
// Q of a second-order shelf with the cookbook slope S = slopeDbPerOctave / 12 (12 dB/octave
// is Q 0.7071 for any gain). slope must lie in (0, 12].
double QOfShelfSlope(double slopeDbPerOctave, double gainDb);

} // namespace kv90
