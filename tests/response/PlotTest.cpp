// Plots: cut-filter designs, the channel total, markers and the channel built from the model.
#include "response/Plot.h"

#include "RecordingSink.h"
#include "model/LUnitControl.h"
#include "response/ChannelResponse.h"
#include "response/CutDesign.h"
#include "response/ResponseColours.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>

using namespace kv90;
using kv90::test::RecordingSink;

namespace {

// The magnitude of a section at an exact frequency (not a grid point).
double SectionDbAt(const ResponseSection& s, double hz) {
    BiquadCoefficients c;
    if (!s.Coefficients(c)) return 0;
    // This is z^-1 on the unit circle for a 96 kHz sampling rate: the angle reaches -pi at 48000
    // Hz, half that rate.
    const std::complex<double> z1 = std::polar(1.0, -std::numbers::pi * hz / 48000);
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
    return 20 * std::log10(std::abs(h));
}

// A cut filter at an exact frequency: the sum of its stages (or the slot itself when the
// design has no cascade).
double CutDbAt(const Plot& plot, int slope, bool highPass, double hz) {
    if (!CutDesignOf(slope)) return SectionDbAt(plot.sections[highPass ? 32 : 33], hz);
    double sum = 0;
    // Both directions build their stages in the slots from 35 on, so the sum is valid only for the
    // cut built last on this plot. It takes in all stage slots and so relies on those a design
    // leaves unused being flat.
    for (int k = 0; k < kCutStages; ++k)
        sum += SectionDbAt(plot.sections[size_t(35 + k)], hz);
    return sum;
}

} // namespace

TEST(Plot, FreshPlotIsFlatEverywhere) {
    Plot plot;
    EXPECT_EQ(plot.count, 49);
    for (const ResponseSection& s : plot.sections) {
        // With zero gain a shelf yields exactly 0 dB, which is why the total below can be compared
        // without a tolerance.
        EXPECT_EQ(s.type, SectionType::HighShelf);
        EXPECT_EQ(s.freq, 1000.0);
        EXPECT_EQ(s.q, 0.4);
    }
    plot.UpdateTotal();
    for (double v : plot.Total())
        ASSERT_EQ(v, 0.0);
}

TEST(Plot, ButterworthTwelveHighPassAtOneKilohertz) {
    Plot plot;
    plot.BuildCutCurve(true, 3, 1000.0);
    EXPECT_NEAR(CutDbAt(plot, 3, true, 1000), -3.01, 0.005);
    // A second-order Butterworth falls by 10 * log10(1 + (corner / f)^4): 10 * log10(17) = 12.3 dB
    // one octave below the corner and 10 * log10(257) = 24.1 dB two octaves below.
    EXPECT_NEAR(CutDbAt(plot, 3, true, 500), -12.3, 0.05);
    EXPECT_NEAR(CutDbAt(plot, 3, true, 250), -24.1, 0.05);
    EXPECT_NEAR(plot.sections[32].curve[2625], -3.01, 0.01); // 1000.15 Hz
}

// Every Butterworth and Bessel design is -3.01 dB at its corner, the Linkwitz-Riley ones
// -6.02 dB; both directions, several corners.
TEST(Plot, EveryCutDesignAtItsCorner) {
    for (int slope = 1; slope <= kSlopeCodeMax; ++slope) {
        // Code 10 doubles the curve of code 3, so its corner lies at 2 * -3.01 = -6.02 dB; code 5
        // reaches the same depth.
        const bool lr = slope == 5 || slope == 10;
        for (bool highPass : {true, false}) {
            for (double corner : {100.0, 1000.0, 5000.0}) {
                // A new plot for each case keeps stages of the previous design out of the sum in
                // CutDbAt.
                Plot plot;
                plot.BuildCutCurve(highPass, slope, corner);
                EXPECT_NEAR(CutDbAt(plot, slope, highPass, corner), lr ? -6.02 : -3.01, 0.02)
                    << kSlopeTexts[size_t(slope - 1)] << " " << highPass << " " << corner;
                // The slot holds the corner, and its curve is finite everywhere.
                const ResponseSection& t = plot.sections[highPass ? 32 : 33];
                EXPECT_EQ(t.freq, corner);
                for (double v : t.curve)
                    ASSERT_TRUE(std::isfinite(v));
            }
        }
    }
}

TEST(Plot, SteepestCutsAtTheScaleEndsStayFinite) {
    // These are the ends of the editor's frequency scale: 1000 * 2^(-170/30) = 19.69 Hz and 1000 *
    // 2^(130/30) = 20159 Hz. An infinity or NaN in either cut would carry over into the total.
    for (double corner : {19.69, 20159.0}) {
        Plot plot;
        plot.BuildCutCurve(true, 10, corner);
        plot.BuildCutCurve(false, 9, corner);
        plot.UpdateTotal();
        for (double v : plot.Total())
            ASSERT_TRUE(std::isfinite(v)) << corner;
    }
}

TEST(Plot, LinkwitzTwentyFourIsTwoButterworthStagesSixDbDownAtTheCorner) {
    Plot a, b;
    a.BuildCutCurve(false, 10, 2000.0);
    b.BuildCutCurve(false, 3, 2000.0);
    // Cascaded stages multiply their magnitudes, so their decibels add and two equal stages double
    // the curve.
    for (int i = 0; i < kGridPoints; i += 3)
        ASSERT_NEAR(a.sections[33].curve[i], 2 * b.sections[33].curve[i], 1e-9) << i;
    EXPECT_NEAR(CutDbAt(a, 10, false, 2000), -6.02, 0.01);
}

TEST(Plot, BesselSixEqualsButterworthSix) {
    Plot bw, bl;
    bw.BuildCutCurve(true, 1, 300.0);
    bl.BuildCutCurve(true, 2, 300.0);
    // At first order the two families give the same filter, so the curves are compared exactly.
    EXPECT_EQ(bw.sections[32].curve, bl.sections[32].curve);
}

TEST(Plot, CutOffIsFlatWithItsMarkerAtTheCornerOnTheZeroLine) {
    RecordingSink sink;
    Plot plot(&sink);
    plot.BuildCutCurve(true, 10, 500.0); // something to switch off
    plot.BuildCutCurve(true, 0, 500.0);
    for (double v : plot.sections[32].curve)
        ASSERT_EQ(v, 0.0);
    const auto& marker = sink.blocks.at(32);
    EXPECT_EQ(marker.kind, BlockKind::HighPass);
    EXPECT_EQ(marker.y, 0.0);
    EXPECT_NEAR(marker.x, ResponseGrid::Position(500.0), 1e-9);
    EXPECT_EQ(marker.colour, 0x00FF00u);

    plot.BuildCutCurve(false, 4, 8000.0);
    EXPECT_EQ(sink.blocks.at(33).kind, BlockKind::LowPass);
    EXPECT_EQ(sink.blocks.at(33).colour, 0xFF0000u);
}

TEST(Plot, UnknownSlopeCodeIsFlat) {
    Plot plot;
    plot.BuildCutCurve(false, 11, 500.0);
    plot.BuildCutCurve(true, 255, 500.0);
    plot.UpdateTotal();
    for (double v : plot.Total())
        ASSERT_EQ(v, 0.0);
}

TEST(Plot, TotalIsTheSumOfBandsAndCutsOnly) {
    RecordingSink sink;
    Plot plot(&sink);
    plot.SetSection(0, 6.0, 1000.0, 1.4, SectionType::Peak);
    plot.SetSection(31, -4.0, 120.0, 0.7, SectionType::LowShelf);
    plot.BuildCutCurve(true, 8, 80.0);
    // The cut's own stage slots are left out of the total as well: they are already summed in slot
    // 32, and adding them again would count the filter twice.
    plot.SetSection(40, 12.0, 3000.0, 1.0, SectionType::Peak); // beyond the total
    // DrawTotal sums before it draws, so no UpdateTotal call is needed; its argument picks the
    // curve's colour.
    plot.DrawTotal(2);
    for (int i = 0; i < kGridPoints; ++i) {
        const double expected =
            plot.sections[0].curve[i] + plot.sections[31].curve[i] + plot.sections[32].curve[i];
        ASSERT_NEAR(plot.Total()[size_t(i)], expected, 1e-12) << i;
    }
    const auto& drawn = sink.curves.at(kTotalSlot);
    EXPECT_EQ(drawn.colour, TotalColours[2]);
    EXPECT_EQ(drawn.style, 0);
    EXPECT_EQ(drawn.y.size(), size_t(kGridPoints));
    EXPECT_EQ(drawn.y[2625], plot.Total()[2625]);
}

TEST(Plot, BypassedBandIsFlatButItsMarkerKeepsTheGain) {
    RecordingSink sink;
    Plot plot(&sink);
    PeqBandPositions band{0, 20, 60, 0, 1}; // 1 kHz, Q 1.26, +6 dB peak, bypassed
    SetBandSection(plot, 3, 4, band);
    plot.DrawTotal(3);
    for (double v : plot.Total())
        ASSERT_EQ(v, 0.0);
    // Bypass replaces the type by Flat, while the marker still receives the 6 dB of the band.
    EXPECT_EQ(plot.sections[4].type, SectionType::Flat);
    EXPECT_DOUBLE_EQ(sink.blocks.at(4).y, double(float(6.0)));
    EXPECT_EQ(sink.blocks.at(4).kind, BlockKind::NumberedCircle);

    band.bypass = 0;
    SetBandSection(plot, 3, 4, band);
    plot.DrawTotal(3);
    EXPECT_NEAR(plot.Total()[2625], 6.0, 0.01);
    EXPECT_EQ(sink.blocks.at(4).typeCode, int(SectionType::Peak));
}

TEST(Plot, MarkerKindsOfTheLetteredBands) {
    struct Case {
        int channel, band;
        BlockKind kind;
    } const cases[] = {
        {0, 16, BlockKind::NumberedCircle},
        {0, 17, BlockKind::Low},
        {1, 18, BlockKind::Mid},
        {1, 19, BlockKind::High},
        {2, 6, BlockKind::NumberedCircle},
        {2, 7, BlockKind::Low},
        {2, 9, BlockKind::High},
        {3, 7, BlockKind::NumberedCircle},
        {8, 4, BlockKind::NumberedCircle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BandMarkerKind(c.channel, c.band), c.kind) << c.channel << " " << c.band;
}

TEST(Plot, OverlayOfANegativeSlotShowsBandOne) {
    RecordingSink sink;
    Plot plot(&sink);
    plot.SetSection(0, 3.0, 250.0, 2.0, SectionType::Peak);
    // Slot -1 falls back to slot 0, so the overlay takes its position from that section's 250 Hz.
    plot.ShowBandOverlay(0, -1, 3.0, 2.0);
    EXPECT_TRUE(sink.overlay);
    EXPECT_NEAR(sink.paramX, ResponseGrid::Position(250.0), 1e-9);
    ASSERT_EQ(sink.fill.size(), size_t(kGridPoints));
    EXPECT_EQ(sink.fill[1000], plot.sections[0].curve[1000]);
    plot.HideBandOverlay();
    EXPECT_FALSE(sink.overlay);
}

TEST(Plot, MirrorCopiesTheTotalIntoSlotZero) {
    Plot source, mirror;
    source.SetSection(3, -8.0, 4000.0, 3.0, SectionType::Peak);
    source.UpdateTotal();
    // The copy takes the source's total as last summed, so the source has to be updated first; the
    // mirror's other slots are flat, which makes its own total identical.
    mirror.CopyTotalFrom(source);
    mirror.UpdateTotal();
    EXPECT_EQ(mirror.Total(), source.Total());
}

// Curves are kept while their parameters stay and the total is summed only after a change:
// whatever the order of edits, repeated edits and shared cut stages, every curve and the
// total end exactly as a plot that was given only the final values.
TEST(Plot, KeptCurvesEndAsAFreshPlotAfterAnyEditSequence) {
    Plot other;
    other.SetSection(5, 9.0, 200.0, 2.0, SectionType::Peak);
    other.UpdateTotal();

    Plot kept;
    // Summing once here starts the sequence from a plot with nothing left to recompute, so the
    // later edits have to make the total change by themselves.
    kept.UpdateTotal();
    // Both cut filters use the same stage slots: each must rebuild when the other took them.
    kept.BuildCutCurve(true, 10, 80.0);
    kept.BuildCutCurve(false, 3, 8000.0);
    kept.BuildCutCurve(true, 10, 80.0);
    kept.DrawTotal(0);
    kept.SetSection(3, 6.0, 1000.0, 1.4, SectionType::Peak);
    kept.DrawTotal(0);
    const auto at = [&](int slot) { return kept.sections[size_t(slot)].curve[2625]; };
    EXPECT_EQ(kept.Total()[2625], at(3) + at(32) + at(33)); // the band reached the total
    kept.SetSection(3, -6.0, 1000.0, 1.4, SectionType::Peak);
    kept.UpdateTotal();
    kept.SetSection(3, 6.0, 1000.0, 1.4, SectionType::Peak);
    // The mirror copy replaces slot 0; its own parameters must then draw it anew.
    kept.CopyTotalFrom(other);
    kept.UpdateTotal();
    // These are the values slot 0 already had when the plot was made, so a comparison of
    // parameters alone would wrongly keep the copied curve.
    kept.SetSection(0, 0.0, 1000.0, 0.4, SectionType::HighShelf);
    kept.BuildCutCurve(true, 0, 80.0);
    kept.BuildCutCurve(true, 10, 80.0);
    kept.BuildCutCurve(false, 3, 8000.0);
    kept.BuildCutCurve(false, 3, 8000.0);
    kept.SetSection(7, 2.0, 300.0, 0.7, SectionType::LowShelf, 0.5f, 0.5f);
    // This call leaves the last two values to their defaults while the fresh plot passes 0.5 for
    // both; the shelf's curve must come out the same.
    kept.SetSection(7, 2.0, 300.0, 0.7, SectionType::LowShelf);
    kept.UpdateTotal();

    Plot fresh;
    fresh.SetSection(3, 6.0, 1000.0, 1.4, SectionType::Peak);
    fresh.SetSection(7, 2.0, 300.0, 0.7, SectionType::LowShelf, 0.5f, 0.5f);
    // High pass before low pass, matching the last edits above: the comparison covers the shared
    // stage slots, whose content depends on which cut was built last.
    fresh.BuildCutCurve(true, 10, 80.0);
    fresh.BuildCutCurve(false, 3, 8000.0);
    fresh.UpdateTotal();
    for (int slot = 0; slot <= kTotalSlot; ++slot)
        ASSERT_EQ(kept.sections[size_t(slot)].curve, fresh.sections[size_t(slot)].curve) << slot;
}

TEST(ChannelResponse, ModelBandsReachTheEditorUnchangedAndBypassFlattens) {
    LUnitControl model;
    // Every frequency and gain index survives the editor's own conversions.
    for (int i = 0; i <= 300; ++i) {
        model.image.inputs[2].slots[0].freq = unsigned(i);
        // There are 241 gain indices, 0 to 240 for -12 to +12 dB in tenths, so the modulus keeps
        // the index in range while i runs over the 301 frequencies.
        model.image.inputs[2].slots[0].gain = unsigned(i % 241);
        const PeqBandPositions p = EditorBandOf(model, 2, 0);
        ASSERT_EQ(p.freq, i - 170);
        ASSERT_EQ(p.gain, i % 241 - 120);
    }
    FilterSlot& s = model.image.inputs[0].slots[3];
    s.freq = 170;
    s.gain = 180; // +6 dB
    s.q = 20;
    s.type = 0;
    Plot plot;
    BuildChannelResponse(model, 0, plot);
    EXPECT_EQ(plot.sections[3].type, SectionType::Peak);
    EXPECT_DOUBLE_EQ(plot.sections[3].gain, 6.0);

    model.bandBypass[0][3] = 1;
    BuildChannelResponse(model, 0, plot);
    EXPECT_EQ(plot.sections[3].type, SectionType::Flat);

    // A type the band editor cannot show contributes nothing.
    model.bandBypass[0][3] = 0;
    s.type = uint8_t(BandType::Allpass2);
    BuildChannelResponse(model, 0, plot);
    for (double v : plot.sections[3].curve)
        ASSERT_EQ(v, 0.0);
}

TEST(ChannelResponse, CutFiltersOnlyWhereTheChannelHasThem) {
    LUnitControl model;
    // The cut slots below are set in the voice outputs, so the model has to be in voice mode for
    // them to be used.
    model.image.system.hiMode = uint16_t(HiMode::Voice);
    for (int ch = 3; ch <= 6; ++ch) {
        FilterSlot* slots = model.image.voiceOutputs[ch - 3].slots;
        slots[kOut3LowCutSlot].freq = 100;
        slots[kOut3LowCutSlot].type = 10;
        slots[kOut3HighCutSlot].freq = 200;
        slots[kOut3HighCutSlot].type = 3;
    }
    for (int ch = 3; ch <= 6; ++ch) {
        Plot plot;
        BuildChannelResponse(model, ch, plot);
        const bool out3 = ch == 5;
        // Point 1500 is about 52 Hz, well below the low cut at index 100 (198 Hz), and point 4000
        // is about 37 kHz, far above the high cut at index 200 (2 kHz). All four channels hold the
        // same cut values, yet only channel 5 may fall.
        EXPECT_EQ(plot.sections[32].curve[1500] < -1.0, out3) << ch;
        EXPECT_EQ(plot.sections[33].curve[4000] < -1.0, out3) << ch;
    }
}
