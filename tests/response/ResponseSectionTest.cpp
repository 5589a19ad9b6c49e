// Section curves: the design formulas' edge values and the fast path against the
// point-by-point evaluation.
#include "response/ResponseSection.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace kv90;

namespace {

// Checks computed section curves against known decibel values, mirror symmetry and a slower
// reference. This helper sets the parameters before it calls Compute, since the curve is filled
// from them at that moment; a later change needs another Compute, as the unknown-code test does.
// Grid points recur as fixed indices: 2625 is the point nearest to 1000 Hz and 3763 lies near 20
// kHz.
ResponseSection Section(SectionType type, double freq, double gain, double q, float c0 = 0,
                        float c1 = 0) {
    ResponseSection s;
    s.type = type;
    s.freq = freq;
    s.gain = gain;
    s.q = q;
    s.c0 = c0;
    s.c1 = c1;
    s.Compute();
    return s;
}

int ArgMax(const ResponseGrid::Column& c) {
    return int(std::max_element(c.begin(), c.end()) - c.begin());
}

} // namespace

TEST(ResponseGrid, EndsAndPositions) {
    const auto& f = ResponseGrid::Instance().Frequency();
    EXPECT_DOUBLE_EQ(f[0], 1.0);
    EXPECT_NEAR(f[4095], 47873.85, 0.01);
    EXPECT_LT(f[4095], kGridTopHz);
    // Position is the inverse of the frequency column and returns fractions: 1000 Hz falls at
    // 2624.9, between two points.
    EXPECT_NEAR(ResponseGrid::Position(1000), 2624.9, 0.05);
    EXPECT_NEAR(ResponseGrid::Position(20), 1138.4, 0.05);
    EXPECT_NEAR(ResponseGrid::Position(20000), 3763.3, 0.05);
    // The points form a geometric series, 47873.85^(i / 4095), which gives 1000.15 Hz for i =
    // 2625.
    EXPECT_NEAR(f[2625], 1000.15, 0.01);
}

TEST(ResponseSection, PeakSixDbAtOneKilohertzAndItsMirror) {
    const ResponseSection up = Section(SectionType::Peak, 1000, 6.0, 1.4);
    EXPECT_EQ(ArgMax(up.curve), 2625);
    EXPECT_NEAR(up.curve[2625], 6.00, 0.005);
    // Point 1750 is about 100 Hz, a decade below the peak, where 0.07 dB is left.
    EXPECT_NEAR(up.curve[1750], 0.07, 0.005);

    const ResponseSection down = Section(SectionType::Peak, 1000, -6.0, 1.4);
    for (int i = 0; i < kGridPoints; ++i)
        ASSERT_NEAR(down.curve[i], -up.curve[i], 1e-9) << i;
}

TEST(ResponseSection, ShelvesAtZeroGainAreExactlyFlatAndMirrorAtOppositeGains) {
    for (SectionType t : {SectionType::Peak, SectionType::LowShelf, SectionType::HighShelf}) {
        for (double freq : {19.69, 1000.0, 20159.0}) {
            const ResponseSection flat = Section(t, freq, 0.0, 0.4);
            // Exact zeros matter because untouched bands enter the channel total, which the plot
            // tests expect to be exactly 0.
            for (double v : flat.curve)
                ASSERT_EQ(v, 0.0) << int(t) << " " << freq;
            const ResponseSection up = Section(t, freq, 9.5, 0.7);
            const ResponseSection down = Section(t, freq, -9.5, 0.7);
            // Mirror formulas, not the same arithmetic: equal to rounding of tiny K at 20 Hz.
            for (int i = 0; i < kGridPoints; i += 7)
                ASSERT_NEAR(up.curve[i], -down.curve[i], 1e-6) << int(t) << " " << freq << " " << i;
        }
    }
    // The shelves reach their gain on their own side of the shelf frequency.
    EXPECT_NEAR(Section(SectionType::LowShelf, 1000, 12, 0.7).curve[0], 12.0, 0.01);
    EXPECT_NEAR(Section(SectionType::HighShelf, 1000, -12, 0.7).curve[3763], -12.0, 0.05);
}

TEST(ResponseSection, BandPassPeaksAtSixDecibels) {
    const ResponseSection bp = Section(SectionType::BandPass, 1000, 0, 2.0);
    EXPECT_EQ(ArgMax(bp.curve), 2625);
    // The peak has an amplitude of two, 20 * log10(2) = 6.02 dB, although the gain parameter is 0.
    EXPECT_NEAR(bp.curve[2625], 6.02, 0.01);
}

TEST(ResponseSection, AllPassSectionsAreFlatInMagnitude) {
    for (SectionType t : {SectionType::AllPass1, SectionType::AllPass2}) {
        const ResponseSection s = Section(t, 800, 0, 1.4);
        for (double v : s.curve)
            ASSERT_NEAR(v, 0.0, 1e-9);
    }
}

TEST(ResponseSection, UnknownCodeIsFlat) {
    ResponseSection s = Section(SectionType::Peak, 1000, 6, 1.4);
    // The section already holds a 6 dB peak, so Compute must overwrite the old curve with zeros
    // and not merely skip an unknown code.
    s.type = SectionType(0);
    s.Compute();
    for (double v : s.curve)
        ASSERT_EQ(v, 0.0);
    BiquadCoefficients c;
    EXPECT_FALSE(s.Coefficients(c));
}

// Every code, at the edges of every scale: the cached-grid path must give the same dB as
// the section evaluated point by point, and stay finite.
TEST(ResponseSection, FastPathMatchesPointByPointForEveryCode) {
    struct Params {
        double freq, gain, q;
        float c0, c1;
    };
    const Params params[] = {
        {19.69, 12.0, 0.4, 1.0f, 0.618f},     {19.69, -12.0, 128.0, 1.4142f, 0.4889f},
        {1000.0, 6.0, 1.4, 0.7654f, 0.389f},  {1000.0, -0.1, 3.0, 1.8478f, 0.4772f},
        {20159.0, 3.5, 0.05, 0.756f, 0.618f}, {20159.0, -12.0, 10.1, 1.3617f, 0.618f},
    };
    for (int code = 1; code <= 17; ++code) {
        for (const Params& p : params) {
            const ResponseSection s = Section(SectionType(code), p.freq, p.gain, p.q, p.c0, p.c1);
            ResponseGrid::Column reference;
            // The reference is taken from the same section, so both paths start from equal
            // parameters and a difference can only come from the evaluation.
            ComputeCurvePointByPoint(s, reference);
            for (int i = 0; i < kGridPoints; ++i) {
                ASSERT_TRUE(std::isfinite(s.curve[i])) << code << " " << p.freq << " " << i;
                ASSERT_NEAR(s.curve[i], reference[i], 1e-9) << code << " " << p.freq << " " << i;
            }
        }
    }
}
