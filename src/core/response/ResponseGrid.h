// The logarithmic frequency grid every response curve is evaluated on.
//
// Point i lies at 48000^(i/4096) Hz. The trigonometry of the grid depends only on the point,
// never on a filter, so it is computed once for the program and shared by every section.
#pragma once

#include <array>

namespace kv90 {

inline constexpr int kGridPoints = 4096;
inline constexpr double kGridTopHz = 48000.0; // never reached: the last point is 47873.85 Hz

class ResponseGrid {
  public:
    using Column = std::array<double, kGridPoints>;

    static const ResponseGrid& Instance();

    // f(i) = 10^(i * log10(48000) / 4096), as the curves have always been evaluated.
    static double FrequencyOf(int i);
    // The fractional grid index of f Hz: 4096 * log10(f) / log10(48000).
    static double Position(double hertz);

    const Column& Frequency() const { return freq_; }
    // e^(-j w) and e^(-j 2w) of each point, w = pi * f / 48000 (radians per sample at 96 kHz).
    const Column& Cos1() const { return cos1_; }
    const Column& Sin1() const { return sin1_; }
    const Column& Cos2() const { return cos2_; }
    const Column& Sin2() const { return sin2_; }

  private:
    ResponseGrid();
    Column freq_{}, cos1_{}, sin1_{}, cos2_{}, sin2_{};
};

} // namespace kv90
