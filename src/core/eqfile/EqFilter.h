// Filters as room-measurement and system-equaliser programs write them, before they meet the
// box's scales.
#pragma once

#include <string>
#include <vector>

namespace kv90 {

// The two text formats: the "Filter Settings file" of room-measurement programs and the
// parametric-EQ configuration text of system equalisers (Preamp, Filter lines, # comments).
enum class EqFormat { Rew, Apo };

// What a filter line asks for, in the terms of the box's band types and cut filters.
enum class EqFilterKind { Peak, LowShelf, HighShelf, HighPass, LowPass };

inline constexpr double kButterworthQ = 0.70710678118654752; // 1 / sqrt(2)

struct EqFilter {
    int line = 0;   // 1-based line of the text
    bool on = true; // OFF filters are imported bypassed
    EqFilterKind kind = EqFilterKind::Peak;
    std::string type; // the type as written, upper case: "PK", "LSC", "HP"
    double freqHz = 0;
    double gainDb = 0;        // 0 for the pass filters
    double q = kButterworthQ; // given, or from a bandwidth or slope, or the Butterworth value
    bool qGiven = false;      // Q, bandwidth or slope written on the line
    int order = 2;            // pass filters: 1 (6 dB/octave) or 2
    // A shelf whose frequency is the midpoint of its slope (LSC, HSC) rather than the corner
    // the box's shelves are set by.
    bool centreFrequency = false;
};

struct EqLineError {
    int line = 0;
    std::string reason;
};

struct EqText {
    EqFormat format = EqFormat::Apo;
    std::vector<EqFilter> filters; // in the order of the text
    double preampDb = 0;           // sum of the Preamp lines
    int preampLines = 0;
    int emptyFilters = 0; // "None" entries of a filter list
    std::vector<EqLineError> errors;

    bool ok() const { return errors.empty(); }
};

} // namespace kv90
