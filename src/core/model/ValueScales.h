// Scales that turn the box's stored parameter integers into physical values and display
// texts, and typed values back into stored integers.
//
// The window controls work on the stored integers; these functions produce only the texts
// beside them and the values the response plots need. Every function accepts any int:
// table lookups clamp the index into the table, arithmetic is done wide enough not to
// overflow, and conversions of typed values saturate instead of overflowing.
#pragma once

#include <array>
#include <limits>
#include <string>

namespace kv90 {

// Frequency scale: 1/30-octave steps, index 170 at 1000 Hz. The ratio is the exact double the
// box's firmware tables were built from; do not replace it by std::pow(2.0, 1.0 / 30).
inline constexpr double kFreqRatio = 1.023373891996775;
inline constexpr int kFreqIndexMin = 0;
inline constexpr int kFreqIndexMax = 300;
inline constexpr int kFreqIndexAt1kHz = 170;

// Band gain: 0.1 dB per step, index 120 = 0 dB.
inline constexpr int kGainIndexMax = 240;
inline constexpr int kGainIndexZeroDb = 120;

// Bandwidth index range and the last index a non-peak band may use (Q 3.0).
inline constexpr int kQIndexMax = 100;
inline constexpr int kQIndexMaxNonPeak = 35;

// Output delay: one step is one sample at 48 kHz.
inline constexpr double kDelayStepMs = 1.0 / 48; // 0.020833333333333332
inline constexpr int kDelayIndexMax = 4800;
inline constexpr double kSpeedOfSoundMps = 344.0;
// Metres per delay step; the product is formed in this order so the printed distances match
// the box's own front panel.
inline constexpr double kDistancePerDelayStepM = kSpeedOfSoundMps * kDelayStepMs * 0.001;

// The bandwidth shown for each index: Q(i) = 128 * 1.0596^(i - 100), rounded by hand.
inline constexpr std::array<double, 101> kQTable = {
    0.4,  0.42, 0.45, 0.47, 0.5,  0.53, 0.56, 0.59, 0.63, 0.67, 0.71, 0.75, 0.79, 0.84, 0.89,
    0.94, 1,    1.06, 1.12, 1.19, 1.26, 1.3,  1.4,  1.5,  1.6,  1.7,  1.8,  1.9,  2,    2.1,
    2.2,  2.4,  2.5,  2.7,  2.8,  3,    3.2,  3.4,  3.6,  3.8,  4,    4.2,  4.5,  4.8,  5,
    5.3,  5.7,  6,    6.3,  6.7,  7.1,  7.6,  8,    8.5,  9,    9.5,  10.1, 10.7, 11.3, 12,
    12.7, 13.5, 14,   15,   16,   17,   18,   19,   20,   21,   23,   24,   25,   27,   29,
    30,   32,   34,   36,   38,   40,   43,   45,   48,   51,   54,   57,   60,   64,   68,
    72,   76,   81,   85,   91,   96,   102,  108,  114,  121,  128,
};

// Compressor ratios. Index 15 is the limiter: an infinite ratio, so the curve's rise above
// the threshold, (20 - T) / ratio, comes out as 0 without a special case.
inline constexpr int kCompRatioLimitIndex = 15;
inline constexpr std::array<double, 16> kCompRatio = {
    1.0, 1.1, 1.3, 1.5, 1.7, 2.0,  2.5,  3.0,
    3.5, 4.0, 5.0, 6.0, 8.0, 10.0, 20.0, std::numeric_limits<double>::infinity(),
};
inline constexpr std::array<const char*, 16> kCompRatioText = {
    "1.0", "1.1", "1.3", "1.5", "1.7", "2.0",  "2.5",  "3.0",
    "3.5", "4.0", "5.0", "6.0", "8.0", "10.0", "20.0", "Limit",
};

// ---- index to value ----

// 1000 * kFreqRatio^(i - 170) Hz; follows the formula for any i (0 below, inf far above).
double FreqOfIndex(int i);
// (i - 120) * 0.1 dB.
double GainDbOfIndex(int i);
// The table value of a bandwidth index, clamped into 0..100.
double QOfIndex(int i);
// Reverb decay (v + 1)^2 * 0.1 ms, computed in single precision like the box does.
double ReverbTimeMs(int v);

// ---- typed value to index (callers clamp to their control's range) ----

// The unrounded position ln(hertz / 1000) / ln(kFreqRatio) + 170 on the frequency scale.
double FreqIndexPosition(double hertz);
// Nearest index, an exact half rounding down. Non-positive or NaN input gives 0 or less, so
// the caller's clamp lands on the bottom of its range.
int IndexOfFreq(double hertz);
// (dB * 10) truncated toward zero, plus 120.
int IndexOfGainDb(double dB);
// 100 - c with c = ln(128 / q) / ln(1.0596) rounded half up on its first decimal digit;
// any q above 128 gives 100 or more. Non-positive or NaN q gives 0 or less.
int IndexOfQ(double q);

// ---- texts ----

// The frequency boxes differ in padding: the exciter/BBE high-band boxes drop the leading
// space of the hertz text, the low-band boxes add one before the kilohertz text.
enum class FreqStyle { Standard, ExciterHigh, ExciterLow, EchoFeedback };

std::string FreqText(int index, FreqStyle style = FreqStyle::Standard); // " 500.0Hz", "1.00KHz"
std::string GainText(int index);                                        // "+0.0dB", "-12.0dB"
std::string QText(int index);                                           // "0.40", "128.00"
std::string DelayText(int index);                                       // "100.00ms"
std::string DistanceText(int index);                                    // "34.40M"
std::string EchoTimeText(int ms);          // echo delays and pre-delays: " 210 ms"
std::string ReverbTimeText(int v);         // "0.1ms", "980ms", "1.00s"
std::string ReverbSpaceText(int v);        // "  0 ms"
std::string ReverbExciterText(int v);      // " 36"
std::string ReverbReflectText(int v);      // " 15"
std::string ReverbLevelText(int v);        // "20"
std::string PercentText(int v);            // echo repeat and direct: "  48%"
std::string LevelText(int v);              // echo level, mix levels, pre-gains, limits: " 90"
std::string VolumeText(int v);             // music and effect volume: "50"
std::string CompThresholdText(int stored); // stored = position + 80: " -40.0dB"
std::string CompTimeText(int v);           // attack, release: " 50ms"
std::string CompRatioText(int index);      // "1:3.0", "Limit"
std::string AgcText(int stored);           // stored = -position: " -60.0dB"
std::string ExciterGainText(int index);    // "100"
std::string KeyShiftText(int v);           // "b5", "Normal", "#5"

} // namespace kv90
