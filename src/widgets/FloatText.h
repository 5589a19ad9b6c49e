// Floating-point texts of the plot labels: a format, significant digits and a digits count.
#pragma once

#include <QString>

namespace kv90 {

enum class TFloatFormat { General, Exponent, Fixed, Number, Currency };

// General: the shorter of fixed and scientific with `precision` significant digits (scientific
// when the number has more integer digits than `precision`, or is below 1e-5), no trailing
// zeros. Exponent: d.ddd E+xx with at least `digits` exponent digits. Fixed/Number/Currency:
// `precision` significant digits shown with `digits` decimals (Number groups thousands).
QString FloatText(double value, TFloatFormat format, int precision, int digits);

} // namespace kv90
