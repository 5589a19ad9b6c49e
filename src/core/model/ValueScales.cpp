/*
 * Converts stored parameter integers to physical values and display texts, and typed values back
 * to stored integers, without keeping any state. For a text, the index goes through its value
 * formula or table where it has one, and Format prints the result with a fixed precision. Typed
 * values run the other way, through the inverse formula and a rounding rule, and end in
 * SaturateToInt.
 */
#include "model/ValueScales.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace kv90 {

namespace {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string
Format(const char* fmt, ...) {
    char buf[64];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n < 0) return {};
    if (size_t(n) < sizeof buf) return std::string(buf, size_t(n));

    // Only absurd out-of-range values (huge frequencies or times) get here.
    std::string out(size_t(n) + 1, '\0');
    // The first vsnprintf consumed the argument list, so it is started anew for the second pass.
    va_start(args, fmt);
    std::vsnprintf(out.data(), out.size(), fmt, args);
    va_end(args);
    out.resize(size_t(n));
    return out;
}

// Truncating conversion that saturates instead of invoking undefined behaviour; NaN gives 0.
int SaturateToInt(double x) {
    if (std::isnan(x)) return 0;
    // The limits are tested before the cast, and they catch both infinities too, such as the
    // logarithm of 0.
    if (x <= double(INT_MIN)) return INT_MIN;
    if (x >= double(INT_MAX)) return INT_MAX;
    return int(x);
}

template <size_t N> size_t ClampIndex(int i) {
    return size_t(std::clamp(i, 0, int(N) - 1));
}

} // namespace

double FreqOfIndex(int i) {
    return 1000.0 * std::pow(kFreqRatio, double(i) - kFreqIndexAt1kHz);
}

double GainDbOfIndex(int i) {
    return (double(i) - kGainIndexZeroDb) * 0.1;
}

double QOfIndex(int i) {
    return kQTable[ClampIndex<kQTable.size()>(i)];
}

double ReverbTimeMs(int v) {
    const long long n = (long long)v + 1; // no overflow at INT_MAX
    const float t = float(n * n) * 0.1f;
    return double(t);
}

double FreqIndexPosition(double hertz) {
    return std::log(hertz * 0.001) / std::log(kFreqRatio) + kFreqIndexAt1kHz;
}

int IndexOfFreq(double hertz) {
    const double a = FreqIndexPosition(hertz);
    const double n = std::trunc(a);
    // A position of 139.9 has n = 139 and rounds to 140, while 139.5 stays at 139. For 0 Hz the
    // position is minus infinity, a - n is NaN, the comparison fails and SaturateToInt returns
    // INT_MIN.
    return SaturateToInt(a - n > 0.5 ? n + 1 : n);
}

int IndexOfGainDb(double dB) {
    // Truncation comes before the offset is added, so both signs round toward 0 dB: 1.25 gives 132
    // and -1.25 gives 108.
    return SaturateToInt(std::trunc(dB * 10.0) + kGainIndexZeroDb);
}

int IndexOfQ(double q) {
    // For q = 3, c is about 64.8; its first decimal digit is 8, so c becomes 65.8, is cut to 65
    // and gives index 35, where kQTable holds 3.
    double c = std::log(128.0 / q) / std::log(1.0596);
    // Only the first decimal digit decides. For a negative c the digit is negative and never
    // rounds, so c is simply truncated toward zero.
    const double digit = std::fmod(std::trunc(c * 10.0), 10.0);
    if (digit >= 5) c += 1.0;
    return SaturateToInt(kQIndexMax - std::trunc(c));
}

std::string FreqText(int index, FreqStyle style) {
    // Compared and printed in single precision: index 140 is 499.999... Hz in double and
    // must show as 500.0Hz.
    const float f = float(FreqOfIndex(index));
    if (f < 1000.0f) {
        return Format(style == FreqStyle::ExciterHigh ? "%4.1fHz" : " %4.1fHz", double(f));
    }
    return Format(style == FreqStyle::ExciterLow ? " %4.2fKHz" : "%4.2fKHz", double(f / 1000));
}

std::string GainText(int index) {
    const double dB = GainDbOfIndex(index);
    // The sign is chosen from the index, so 120 prints +0.0dB; below that the minus comes from the
    // value itself.
    return Format(index >= kGainIndexZeroDb ? "+%3.1fdB" : "%4.1fdB", dB);
}

std::string QText(int index) {
    return Format("%3.2f", QOfIndex(index));
}

std::string DelayText(int index) {
    return Format("%4.2fms", index * kDelayStepMs);
}

std::string DistanceText(int index) {
    return Format("%4.2fM", index * kDistancePerDelayStepM);
}

std::string EchoTimeText(int ms) {
    return Format("%4d ms", ms);
}

std::string ReverbTimeText(int v) {
    const float t = float(ReverbTimeMs(v));
    if (t < 1.0f) {
        const long long n = (long long)v + 1;
        return Format("0.%lldms", n * n); // (v + 1)^2 is 0..9 here
    }
    // The fraction is cut off, not rounded: v = 3 gives 1.6 ms and prints 1ms. At v = 99, which is
    // 1000 ms, the text switches to seconds.
    if (t < 1000.0f) return Format("%dms", int(t));
    return Format("%1.2fs", double(t) * 0.001);
}

std::string ReverbSpaceText(int v) {
    return Format("%3d ms", v);
}

std::string ReverbExciterText(int v) {
    return Format("%3d", v);
}

std::string ReverbReflectText(int v) {
    return Format("%3d", v);
}

std::string ReverbLevelText(int v) {
    return Format("%2d", v);
}

std::string PercentText(int v) {
    return Format("%4d%%", v);
}

std::string LevelText(int v) {
    return Format("%3d", v);
}

std::string VolumeText(int v) {
    return Format("%d", v);
}

std::string CompThresholdText(int stored) {
    const long long position = (long long)stored - 80;
    return Format(" %+5.1fdB", double(position) * 0.5);
}

std::string CompTimeText(int v) {
    return Format("%3lldms", (long long)v + 1);
}

std::string CompRatioText(int index) {
    const size_t i = ClampIndex<kCompRatioText.size()>(index);
    if (i == size_t(kCompRatioLimitIndex)) return kCompRatioText[i];
    return std::string("1:") + kCompRatioText[i];
}

std::string AgcText(int stored) {
    // Negated as an integer: a stored 0 must print +0.0, not -0.0.
    const long long position = -(long long)stored;
    return Format(" %+5.1fdB", double(position) * 0.5);
}

std::string ExciterGainText(int index) {
    return Format("%lld", (long long)index * 5);
}

std::string KeyShiftText(int v) {
    // 5 is the neutral setting, and the distance from it is printed: 3 gives b2 and 7 gives #2.
    if (v < 5) return Format("b%lld", 5 - (long long)v);
    if (v == 5) return "Normal";
    return Format("#%lld", (long long)v - 5);
}

} // namespace kv90
