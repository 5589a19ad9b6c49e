#include "response/VectorLog.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kv90 {

namespace {

// Two lanes: the width every x86-64 and ARMv8 processor has.
using V = double __attribute__((vector_size(16)));
using U = uint64_t __attribute__((vector_size(16)));
constexpr int kLanes = 2;

constexpr V Splat(double d) {
    return V{d, d};
}
constexpr U SplatU(uint64_t u) {
    return U{u, u};
}

// ln 2 in two parts, so that e * ln2Hi is exact for every exponent a double has.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kSqrt2 = 1.41421356237309504880;

// ln x = e ln 2 + ln m with m in [sqrt(1/2), sqrt(2)), and ln m = 2 atanh(s), s = (m-1)/(m+1),
// |s| < 0.172: the odd series to s^19 leaves less than 1e-16.
[[gnu::always_inline]] inline V LogLanes(V x) {
    const U bits = (U)x;
    const U exponentBits = bits >> 52; // inputs are positive and normal here
    V m = (V)((bits & SplatU(0x000FFFFFFFFFFFFFull)) | SplatU(0x3FF0000000000000ull));
    // The exponent as a double: its bits placed under 2^52, the bias taken off.
    V e = (V)(exponentBits | SplatU(0x4330000000000000ull)) - Splat(4503599627370496.0 + 1023.0);
    const U high = (U)(m > Splat(kSqrt2));
    m = (V)(((U)(m * Splat(0.5)) & high) | ((U)m & ~high));
    e += (V)((U)Splat(1.0) & high);
    const V f = m - Splat(1.0);
    const V s = f / (m + Splat(1.0));
    const V z = s * s;
    // 1/3 + z/5 + ... + z^8/19 in Estrin's order: short dependency chains, the same terms.
    const V z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;
    const V p01 = Splat(1.0 / 3) + z * Splat(1.0 / 5);
    const V p23 = Splat(1.0 / 7) + z * Splat(1.0 / 9);
    const V p45 = Splat(1.0 / 11) + z * Splat(1.0 / 13);
    const V p67 = Splat(1.0 / 15) + z * Splat(1.0 / 17);
    const V series = z * ((p01 + z2 * p23) + z4 * (p45 + z2 * p67) + z8 * Splat(1.0 / 19));
    const V lnM = Splat(2.0) * s + Splat(2.0) * s * series;
    return e * Splat(kLn2Hi) + (lnM + e * Splat(kLn2Lo));
}

// Whether every lane is a positive normal number (NaN fails both comparisons).
[[gnu::always_inline]] inline bool AllNormal(V x) {
    const U ok = (U)(x >= Splat(DBL_MIN)) & (U)(x <= Splat(DBL_MAX));
    return (ok[0] & ok[1]) != 0;
}

// The lanes of one block; `lanes` < kLanes for the last, padded with ones (lanes are
// independent, so padding changes nothing).
void LogBlock(const double* in, double* out, int lanes) {
    V x = Splat(1.0);
    for (int k = 0; k < lanes; ++k)
        x[k] = in[k];
    const bool normal = AllNormal(x);
    if (!normal) {
        for (int k = 0; k < lanes; ++k)
            if (!(x[k] >= DBL_MIN && x[k] <= DBL_MAX)) x[k] = 1.0;
    }
    V y = LogLanes(x);
    if (!normal) {
        for (int k = 0; k < lanes; ++k)
            if (!(in[k] >= DBL_MIN && in[k] <= DBL_MAX)) y[k] = std::log(in[k]);
    }
    for (int k = 0; k < lanes; ++k)
        out[k] = y[k];
}

} // namespace

void NaturalLogs(const double* in, double* out, int n) {
    int i = 0;
    // Two vectors a step: their chains of multiplications overlap.
    for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
        V a, b;
        std::memcpy(&a, in + i, sizeof a);
        std::memcpy(&b, in + i + kLanes, sizeof b);
        if (!AllNormal(a) || !AllNormal(b)) {
            LogBlock(in + i, out + i, kLanes);
            LogBlock(in + i + kLanes, out + i + kLanes, kLanes);
            continue;
        }
        const V la = LogLanes(a), lb = LogLanes(b);
        std::memcpy(out + i, &la, sizeof la);
        std::memcpy(out + i + kLanes, &lb, sizeof lb);
    }
    for (; i < n; i += kLanes)
        LogBlock(in + i, out + i, n - i < kLanes ? n - i : kLanes);
}

} // namespace kv90
