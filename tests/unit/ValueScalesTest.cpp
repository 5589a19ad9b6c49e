// Stored parameter integers against the values and texts the box's front panel shows.
#include "model/ValueScales.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace kv90;

namespace {
// Shared by the tests that need just an integer and its text; a test with further columns declares
// its own Case.
struct TextCase {
    int in;
    const char* text;
};
} // namespace

// The scale has 30 steps to the octave and 1000 Hz at index 170: index 200 is 2000 Hz, 140 is 500
// Hz and 260, three octaves up, is 8000 Hz. The text changes from one decimal in Hz to two
// decimals in KHz at 1000, between indices 169 and 170.
TEST(FreqScale, TableOfIndicesAndTexts) {
    struct Case {
        int index;
        double hertz;
        const char* text;
    };
    const Case cases[] = {
        {0, 19.686, " 19.7Hz"},    {1, 20.146, " 20.1Hz"},     {140, 500.0, " 500.0Hz"},
        {169, 977.16, " 977.2Hz"}, {170, 1000.0, "1.00KHz"},   {200, 2000.0, "2.00KHz"},
        {260, 8000.0, "8.00KHz"},  {300, 20158.7, "20.16KHz"},
    };
    for (const auto& c : cases) {
        // The tolerance is relative because the expected values are rounded to about five digits:
        // some 0.0006 Hz at the bottom of the scale and 0.6 Hz at the top.
        EXPECT_NEAR(FreqOfIndex(c.index), c.hertz, c.hertz * 3e-5) << c.index;
        EXPECT_EQ(FreqText(c.index), c.text) << c.index;
    }
    // The exact double the box's own tables hold; exp(-30 * log(r)) would give ...898.
    EXPECT_EQ(FreqOfIndex(140), 499.99999999999903);
}

// Index 140 has a leading space in the default style and none as ExciterHigh, while index 200
// gains one as ExciterLow. The digits and the unit must come out the same in each style.
TEST(FreqScale, DialogVariantsOnlyChangePadding) {
    struct Case {
        int index;
        FreqStyle style;
        const char* text;
    };
    const Case cases[] = {
        {140, FreqStyle::ExciterHigh, "500.0Hz"}, {225, FreqStyle::ExciterHigh, "3.56KHz"},
        {70, FreqStyle::ExciterLow, " 99.2Hz"},   {200, FreqStyle::ExciterLow, " 2.00KHz"},
        {0, FreqStyle::EchoFeedback, " 19.7Hz"},  {300, FreqStyle::EchoFeedback, "20.16KHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FreqText(c.index, c.style), c.text) << c.index;
}

// The position is 170 + 30 * log2(hertz / 1000), so 20000 Hz gives 170 + 129.66 = 299.66 and
// rounds to 300. The result is not held to the scale, which is why a caller has to clamp it.
TEST(FreqScale, TypedFrequencyRoundsToNearestIndexHalfDown) {
    struct Case {
        double hertz;
        int index;
    };
    const Case cases[] = {
        {1000.0, 170},  {20000.0, 300}, // a = 299.66
        {19.3, 0},                      // a = -0.86: truncation toward zero
        {19.0, -1},                     // a = -1.2: below the scale, the caller clamps
        {1011.62, 171},                 // just above the half step between 170 and 171
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndexOfFreq(c.hertz), c.index) << c.hertz;

    // A frequency whose position is exactly 170.5 in double arithmetic rounds down.
    const double half = 1011.6194403019225;
    // Asserted first, since the tie is reached only if the logarithm gives exactly 170.5. A
    // position off by one bit would make the next check test ordinary rounding instead.
    ASSERT_EQ(FreqIndexPosition(half), 170.5);
    EXPECT_EQ(IndexOfFreq(half), 170);
}

TEST(FreqScale, EveryIndexSurvivesTheRoundTrip) {
    for (int i = kFreqIndexMin; i <= kFreqIndexMax; ++i) {
        ASSERT_EQ(IndexOfFreq(FreqOfIndex(i)), i);
        // The text shown must also read back as the same index when typed in.
        const std::string t = FreqText(i);
        // stod skips the leading space and stops at the unit, so the factor has to come from the
        // text: "2.00KHz" gives 2 * 1000, index 200. The search is for "KHz" because "Hz" occurs
        // in both forms.
        const double shown = std::stod(t) * (t.find("KHz") != std::string::npos ? 1000 : 1);
        // The shown text has lost digits, so one step of difference is allowed here, where the
        // exact frequency above must come back unchanged.
        ASSERT_NEAR(IndexOfFreq(shown), i, 1) << t;
    }
}

// The logarithm of 0 is minus infinity and that of a negative number is NaN. Converting either to
// int is undefined in C++, so such input has to be settled before the conversion. Results below 0
// are accepted; positive infinity has to end at INT_MAX.
TEST(FreqScale, NonsenseInputStaysAtTheBottom) {
    EXPECT_LE(IndexOfFreq(0.0), 0);
    EXPECT_LE(IndexOfFreq(-50.0), 0);
    EXPECT_LE(IndexOfFreq(std::nan("")), 0);
    EXPECT_EQ(IndexOfFreq(HUGE_VAL), INT_MAX);
}

// The value is (index - 120) / 10 dB, so 0 gives -12.0 and 240 gives +12.0. Zero itself is shown
// with a plus sign.
TEST(GainScale, IndexValueAndText) {
    struct Case {
        int index;
        double dB;
        const char* text;
    };
    const Case cases[] = {
        {0, -12.0, "-12.0dB"}, {119, -0.1, "-0.1dB"},  {120, 0.0, "+0.0dB"},
        {121, 0.1, "+0.1dB"},  {240, 12.0, "+12.0dB"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(GainDbOfIndex(c.index), c.dB, 1e-9) << c.index;
        EXPECT_EQ(GainText(c.index), c.text) << c.index;
    }
}

// Ten times the dB value loses its fraction before 120 is added: -0.19 becomes -1.9, then -1,
// index 119. Rounding down instead of toward zero would turn -0.05 into 119 rather than 120.
TEST(GainScale, TypedGainTruncatesTowardZero) {
    struct Case {
        double dB;
        int index;
    };
    const Case cases[] = {{-12.0, 0},   {-0.05, 120}, {0.05, 120}, {0.19, 121},
                          {-0.19, 119}, {12.0, 240},  {3.5, 155}};
    for (const auto& c : cases)
        EXPECT_EQ(IndexOfGainDb(c.dB), c.index) << c.dB;
}

// The step count is c = log(128 / Q) / log(1.0596), and the index is 100 minus the rounded c. For
// Q = 3, c is 64.84, which rounds to 65 and gives 35. A Q above 128 makes c negative and the index
// larger than 100, so the result may lie beyond the table.
TEST(QScale, TypedQRoundsOnFirstDecimalOfTheStepCount) {
    struct Case {
        double q;
        int index;
    };
    const Case cases[] = {
        {4.0, 40},               // c = 59.87: first decimal 8 rounds up to 60
        {0.4, 0},                // c = 99.64: first decimal 6 rounds up to 100
        {128.0, 100}, {3.0, 35}, // the top of a non-peak band
        {129.0, 100},            // c = -0.13: a negative c is truncated toward zero
        {200.0, 107},            // c = -7.71: first decimal never rounds a negative c
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndexOfQ(c.q), c.index) << c.q;

    // c = 2.47 truncates, 2.51 rounds up: Q = 128 / 1.0596^c.
    EXPECT_EQ(IndexOfQ(128.0 / std::pow(1.0596, 2.47)), 98);
    EXPECT_EQ(IndexOfQ(128.0 / std::pow(1.0596, 2.51)), 97);
}

TEST(QScale, EveryTableValueMapsBackNearItsIndex) {
    // The table is hand-rounded, so a typed table value may land one step off, never more.
    for (int i = 0; i <= kQIndexMax; ++i)
        EXPECT_NEAR(IndexOfQ(kQTable[i]), i, 1) << i;
    EXPECT_LE(IndexOfQ(0.0), 0);
    EXPECT_LE(IndexOfQ(-1.0), 0);
}

// An index outside the table takes the nearest end instead of reading past the array, even at the
// limits of int.
TEST(QScale, TextsAndClampedLookups) {
    const TextCase cases[] = {{0, "0.40"},       {35, "3.00"},       {40, "4.00"},
                              {100, "128.00"},   {-1, "0.40"},       {101, "128.00"},
                              {INT_MIN, "0.40"}, {INT_MAX, "128.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(QText(c.in), c.text) << c.in;
    EXPECT_EQ(QOfIndex(-7), kQTable.front());
    EXPECT_EQ(QOfIndex(1000), kQTable.back());
}

TEST(DelayScale, TimeAndDistance) {
    struct Case {
        int index;
        const char* ms;
        const char* metres;
    };
    const Case cases[] = {
        {0, "0.00ms", "0.00M"},
        {1, "0.02ms", "0.01M"},
        {48, "1.00ms", "0.34M"},
        {4800, "100.00ms", "34.40M"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DelayText(c.index), c.ms) << c.index;
        EXPECT_EQ(DistanceText(c.index), c.metres) << c.index;
    }
}

// The time is (v + 1) squared / 10 ms: 121 gives 122 * 122 / 10 = 1488.4. Between 1 ms and 1 s the
// text drops the fraction, so 1.6 shows as "1ms", while seconds are rounded to two decimals.
TEST(ReverbTime, SinglePrecisionValueAndText) {
    struct Case {
        int v;
        float ms;
        const char* text;
    };
    const Case cases[] = {
        {0, 0.1f, "0.1ms"},      {1, 0.4f, "0.4ms"},      {2, 0.9f, "0.9ms"},
        {3, 1.6f, "1ms"},        {98, 980.1f, "980ms"},   {99, 1000.0f, "1.00s"},
        {121, 1488.4f, "1.49s"}, {199, 4000.0f, "4.00s"},
    };
    for (const auto& c : cases) {
        const double ms = ReverbTimeMs(c.v);
        EXPECT_FLOAT_EQ(float(ms), c.ms) << c.v;
        // A double that survives the trip through float unchanged carries no more than single
        // precision.
        EXPECT_EQ(double(float(ms)), ms) << "not a single-precision value: " << c.v;
        EXPECT_EQ(ReverbTimeText(c.v), c.text) << c.v;
    }
}

// Indices outside the table show its nearest end. The limiter entry has to be infinite, as 20
// divided by a finite ratio, however large, would leave a remainder above zero.
TEST(Compressor, RatioTexts) {
    const TextCase cases[] = {{0, "1:1.0"},  {7, "1:3.0"},  {13, "1:10.0"}, {14, "1:20.0"},
                              {15, "Limit"}, {-3, "1:1.0"}, {16, "Limit"}};
    for (const auto& c : cases)
        EXPECT_EQ(CompRatioText(c.in), c.text) << c.in;
    EXPECT_EQ(kCompRatio[7], 3.0);
    // The limiter's rise above the threshold vanishes without a special case.
    EXPECT_EQ(20.0 / kCompRatio[kCompRatioLimitIndex], 0.0);
}

// Threshold is v / 2 - 40 dB, so 79 gives -0.5. Times are stored one below their milliseconds, so
// 49 shows 50. The padding keeps each kind of text at a fixed width.
TEST(Compressor, ThresholdTimeAndAgcTexts) {
    const TextCase thresholds[] = {
        {0, " -40.0dB"}, {79, "  -0.5dB"}, {80, "  +0.0dB"}, {120, " +20.0dB"}};
    for (const auto& c : thresholds)
        EXPECT_EQ(CompThresholdText(c.in), c.text) << c.in;

    const TextCase times[] = {{0, "  1ms"}, {49, " 50ms"}, {998, "999ms"}};
    for (const auto& c : times)
        EXPECT_EQ(CompTimeText(c.in), c.text) << c.in;

    // Stored as the negated position: 0 must show +0.0, not -0.0.
    const TextCase agc[] = {{0, "  +0.0dB"}, {1, "  -0.5dB"}, {120, " -60.0dB"}};
    for (const auto& c : agc)
        EXPECT_EQ(AgcText(c.in), c.text) << c.in;
}

// The shift is the stored value minus 5, so 4 gives "b1" and 6 gives "#1".
TEST(KeyShift, FlatNormalSharp) {
    const TextCase cases[] = {{0, "b5"}, {4, "b1"}, {5, "Normal"}, {6, "#1"}, {10, "#5"}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyShiftText(c.in), c.text) << c.in;
}

// Widths differ by label: echo times pad to four digits, reverb space to three, reverb level to
// two. A longer number overflows its width uncut, as 100 does for reverb level. Exciter gain is
// shown as five times the index.
TEST(PlainNumbers, Paddings) {
    EXPECT_EQ(EchoTimeText(5), "   5 ms");
    EXPECT_EQ(EchoTimeText(210), " 210 ms");
    EXPECT_EQ(ReverbSpaceText(0), "  0 ms");
    EXPECT_EQ(ReverbExciterText(36), " 36");
    EXPECT_EQ(ReverbReflectText(15), " 15");
    EXPECT_EQ(ReverbLevelText(5), " 5");
    EXPECT_EQ(ReverbLevelText(100), "100");
    EXPECT_EQ(PercentText(48), "  48%");
    EXPECT_EQ(LevelText(90), " 90");
    EXPECT_EQ(VolumeText(50), "50");
    EXPECT_EQ(ExciterGainText(20), "100");
    EXPECT_EQ(ExciterGainText(0), "0");
}

TEST(ExtremeArguments, NoOverflowAtIntLimits) {
    // Run under the sanitizers, these catch signed overflow in the text arithmetic.
    for (int v : {INT_MIN, INT_MIN + 1, -1, INT_MAX - 1, INT_MAX}) {
        EXPECT_FALSE(FreqText(v).empty());
        EXPECT_FALSE(GainText(v).empty());
        EXPECT_FALSE(DelayText(v).empty());
        EXPECT_FALSE(DistanceText(v).empty());
        EXPECT_FALSE(ReverbTimeText(v).empty());
        EXPECT_FALSE(CompThresholdText(v).empty());
        EXPECT_FALSE(CompTimeText(v).empty());
        EXPECT_FALSE(AgcText(v).empty());
        EXPECT_FALSE(ExciterGainText(v).empty());
        EXPECT_FALSE(KeyShiftText(v).empty());
    }
    // These four results don't fit in an int: INT_MIN - 5, INT_MAX + 1, half of the negated
    // INT_MIN, and INT_MAX * 5 = 10737418235. The arithmetic has to widen before it adds, negates
    // or multiplies.
    EXPECT_EQ(KeyShiftText(INT_MIN), "b2147483653");
    EXPECT_EQ(CompTimeText(INT_MAX), "2147483648ms");
    EXPECT_EQ(AgcText(INT_MIN), " +1073741824.0dB");
    EXPECT_EQ(ExciterGainText(INT_MAX), "10737418235");
}
