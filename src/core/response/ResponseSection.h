// One second-order digital filter section and its magnitude curve on the response grid.
#pragma once

#include "response/ResponseGrid.h"

#include <cstdint>

namespace kv90 {

// Section designs, numbered as the band editors and cut builders hand them over.
enum class SectionType : int32_t {
    Peak = 1,
    LowShelf = 2,
    HighShelf = 3,
    HighPassQ = 4,
    LowPassQ = 5,
    BandPass = 6,
    AllPass1 = 7,
    LowPass1 = 8,
    HighPass1 = 9,
    Flat = 10,
    LowPass1C = 11,  // 1 / (1 + c0 s)
    LowPass2C = 12,  // 1 / (1 + c0 s + s^2)
    LowPass2CC = 13, // 1 / (1 + c0 s + c1 s^2)
    HighPass1C = 14,
    HighPass2C = 15,
    HighPass2CC = 16,
    AllPass2 = 17,
};

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) at 96 kHz.
struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

struct ResponseSection {
    float c0 = 0; // analog-prototype coefficients of the cut stages (codes 11..16)
    float c1 = 0;
    SectionType type = SectionType::HighShelf;
    double freq = 1000.0; // Hz
    double gain = 0.0;    // dB, gain types only
    double q = 0.4;
    ResponseGrid::Column curve{}; // dB at each grid point

    // Bilinear-transform coefficients, prewarped at freq. A code outside 1..17 has none.
    bool Coefficients(BiquadCoefficients& out) const;
    // Recomputes the curve from the parameters. One logarithm per point, taken a vector at a
    // time; the grid's trigonometry is shared. A code outside 1..17 gives a flat curve.
    void Compute();
};

// The section's curve evaluated point by point with its own trigonometry, square roots and
// division before the logarithm. Kept as the yardstick the fast path is checked and
// measured against.
void ComputeCurvePointByPoint(const ResponseSection& section, ResponseGrid::Column& curve);

} // namespace kv90
