// Band editor values: positions of given frequencies, cell formats and typed entries.
#include "response/PeqScale.h"

#include "model/ValueScales.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kv90;

TEST(PeqScale, FrequencyPositionRoundsLikeTheCellText) {
    // x is the step count, shown with 3 significant digits and 2 decimals; a first decimal
    // of 6..9 moves one step away from zero. 100 and more are rounded by the 3 digits.
    struct Case {
        double x;
        int p;
    } const cases[] = {{2.55, 2}, {2.59, 2},    {2.6, 3},     {-52.7, -53},   {-52.4, -52},
                       {0.0, 0},  {129.6, 130}, {129.4, 129}, {-169.6, -170}, {-0.000003, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PeqFreqPosition(1000.0 * std::pow(kFreqRatio, c.x)), c.p) << c.x;
    // The refresh hands float hertz; every index comes back.
    for (int i = 0; i <= 300; ++i)
        ASSERT_EQ(PeqFreqPosition(double(float(FreqOfIndex(i)))), i - 170) << i;
}

TEST(PeqScale, CellFormats) {
    EXPECT_EQ(PeqFreqText(PeqFreqOfPosition(0)), "1.00KHz");
    EXPECT_EQ(PeqFreqText(PeqFreqOfPosition(130)), "20.16KHz");
    EXPECT_EQ(PeqFreqText(PeqFreqOfPosition(-100)), "99.2Hz");
    EXPECT_EQ(PeqFreqText(PeqFreqOfPosition(-170)), "19.7Hz");
    EXPECT_EQ(PeqQText(0.4), "0.40");
    EXPECT_EQ(PeqQText(10.1), "10.10");
    EXPECT_EQ(PeqQText(128), "128.00");
    EXPECT_EQ(PeqQText(PeqQOfPosition(20)), "1.26");
    EXPECT_EQ(PeqGainText(-3.5), "-3.5dB");
    EXPECT_EQ(PeqGainText(0), "0dB");
    EXPECT_EQ(PeqGainText(0.30000000000000004), "0.3dB");
    EXPECT_EQ(PeqGainText(12), "12dB");
}

// The typed-entry rules of the three value cells. An empty result means the text is
// refused and the cell restored.
TEST(PeqScale, TypedEntries) {
    struct Case {
        enum { Freq, Q, Gain, HalfGain } cell;
        const char* text;
        std::optional<int> position;
    } const cases[] = {
        {Case::Freq, "1k", 0},        {Case::Freq, "1kHz", 0},    {Case::Freq, "1KHZ", 0},
        {Case::Freq, "20000", 130},   {Case::Freq, "100", -100},  {Case::Freq, "100Hz", -100},
        {Case::Freq, "99999", 130},   {Case::Freq, "5", -170},    {Case::Freq, "0.0", -170},
        {Case::Freq, "0", {}},        {Case::Freq, "1.2.3", {}},  {Case::Freq, "abc", {}},
        {Case::Freq, "", {}},         {Case::Freq, ".", {}},      {Case::Freq, "-100", {}},
        {Case::Freq, "1,5", {}},      {Case::Freq, "Hz", {}},     {Case::Freq, "k", {}},
        {Case::Q, "200", 100},        {Case::Q, "0.1", 0},        {Case::Q, "1.26", 20},
        {Case::Q, "128", 100},        {Case::Q, "0", {}},         {Case::Q, "1..2", {}},
        {Case::Q, "-3", {}},          {Case::Q, "", {}},          {Case::Gain, "-15", -120},
        {Case::Gain, "3.25", 32},     {Case::Gain, "3.", {}},     {Case::Gain, "5dB", 50},
        {Case::Gain, "-0.7db", -7},   {Case::Gain, "15", 120},    {Case::Gain, "-", {}},
        {Case::Gain, ".", {}},        {Case::Gain, "--1", {}},    {Case::Gain, "1.2.3", {}},
        {Case::Gain, "2-1", {}},      {Case::Gain, "x", {}},      {Case::HalfGain, "3.4", 6},
        {Case::HalfGain, "3.5", 7},   {Case::HalfGain, "3.7", 7}, {Case::HalfGain, "-3.4", -6},
        {Case::HalfGain, "-3.9", -7}, {Case::HalfGain, "20", 24}, {Case::HalfGain, "4", 8},
    };
    for (const Case& c : cases) {
        std::optional<int> got;
        switch (c.cell) {
        case Case::Freq:
            got = ParseFreqEntry(c.text);
            break;
        case Case::Q:
            got = ParseQEntry(c.text);
            break;
        case Case::Gain:
            got = ParseGainEntry(c.text);
            break;
        case Case::HalfGain:
            got = ParseGainEntry(c.text, true);
            break;
        }
        EXPECT_EQ(got, c.position) << int(c.cell) << " '" << c.text << "'";
    }
}
