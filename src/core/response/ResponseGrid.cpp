#include "response/ResponseGrid.h"

#include <cmath>
#include <numbers>

namespace kv90 {

const ResponseGrid& ResponseGrid::Instance() {
    static const ResponseGrid grid;
    return grid;
}

double ResponseGrid::FrequencyOf(int i) {
    return std::pow(10.0, i * std::log10(kGridTopHz) / kGridPoints);
}

double ResponseGrid::Position(double hertz) {
    return kGridPoints * std::log10(hertz) / std::log10(kGridTopHz);
}

ResponseGrid::ResponseGrid() {
    for (int i = 0; i < kGridPoints; ++i) {
        const double w = std::numbers::pi * FrequencyOf(i) / kGridTopHz;
        freq_[i] = FrequencyOf(i);
        // The angles are negated before cos/sin (not the results) so that every value is
        // bit-identical to a point-by-point evaluation of the same formula.
        cos1_[i] = std::cos(-1.0 * w);
        sin1_[i] = std::sin(-1.0 * w);
        cos2_[i] = std::cos(-2.0 * w);
        sin2_[i] = std::sin(-2.0 * w);
    }
}

} // namespace kv90
