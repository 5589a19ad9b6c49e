// Natural logarithms of a whole curve at a time.
//
// A response curve needs one logarithm per grid point, and the library logarithm was most of a
// section's cost. This one works on four values at once with plain vector arithmetic (no
// instruction-set flags needed) and stays within a few units in the last place of std::log.
#pragma once

namespace kv90 {

// out[i] = ln(in[i]) for 0 <= i < n. Zero, negative, subnormal, infinite and NaN inputs get
// exactly what std::log gives. in and out may be the same array.
void NaturalLogs(const double* in, double* out, int n);

} // namespace kv90
