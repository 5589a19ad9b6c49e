// Snapping imported filters to a channel: nearest grid values, placement into the bands and
// cut slots, what is reported, the two curves, and the export/import round trip.
#include "eqfile/EqImport.h"

#include "eqfile/EqExport.h"
#include "eqfile/EqTextParser.h"
#include "response/ChannelResponse.h"
#include "support/RecordingHost.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>

using namespace kv90;

namespace {

// Draws uniformly between the logarithms and converts back, so each octave is equally likely:
// between 20 and 20000 Hz half the draws fall below about 632 Hz. `lo` must be above 0.
double LogUniform(std::mt19937& rng, double lo, double hi) {
    return std::exp(std::uniform_real_distribution<double>(std::log(lo), std::log(hi))(rng));
}

// Both ends can be drawn, so `Pick(rng, 0, 4)` yields five different values and `Pick(rng, 0, 3)
// == 0` holds about once in four. `lo` must not exceed `hi`.
int Pick(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Runs text through the parser and then the snapping. A parse error marks the test as failed but
// does not stop it, because a fatal assertion needs a function that returns void; the filters that
// were parsed are still snapped.
EqImport Import(const std::string& text, int channel) {
    const EqText t = ParseEqText(text);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.errors[0].reason);
    return SnapEqFilters(t.filters, channel);
}

// Channel numbers as the import and the model's `ChannelIndex` count them: the inputs come first,
// so output n has number n + 2.
constexpr int kInA = 0, kInB = 1, kInC = 2, kOut1 = 3, kOut3 = 5, kOut5 = 7;

} // namespace

// Property test on random lists that always fit the channel, so nothing may be clamped or refused.
// The fixed seed makes a failure repeatable with the same standard library.
TEST(EqImport, RandomFiltersInRangeSnapToTheNearestGridValues) {
    std::mt19937 rng(613);
    for (int iteration = 0; iteration < 300; ++iteration) {
        const int channel = Pick(rng, 0, kChannelCount - 1);
        const IndexRange range = BandFreqRange(channel);
        // At least one filter and no more than the channel has bands; one more would turn the
        // import into an error instead of a snap.
        std::vector<EqFilter> filters(size_t(Pick(rng, 1, kBandCount[channel])));
        for (size_t k = 0; k < filters.size(); ++k) {
            EqFilter& f = filters[k];
            f.line = int(k) + 1;
            f.kind = EqFilterKind(Pick(rng, 0, 4));
            // A pass filter has no gain, so it keeps 0 dB, which the gain check below must find
            // again at the zero index.
            const bool pass = f.kind == EqFilterKind::HighPass || f.kind == EqFilterKind::LowPass;
            f.freqHz = LogUniform(rng, FreqOfIndex(range.lo), FreqOfIndex(range.hi));
            f.gainDb = pass ? 0 : std::uniform_real_distribution<double>(-12, 12)(rng);
            // The upper limits differ because only peaks may use the whole Q grid; other kinds
            // stop at a lower index. Both ranges stay where `qClamped` must remain false.
            f.q = LogUniform(rng, 0.4, f.kind == EqFilterKind::Peak ? 128 : 3);
            f.qGiven = true; // pass filters with a Q always take a band
        }
        const EqImport im = SnapEqFilters(filters, channel);
        // The reason is streamed only when the assertion fails, so `errors[0]` is not read from an
        // empty list. The size check that follows protects the indexing in the loop.
        ASSERT_TRUE(im.ok()) << im.errors[0].reason;
        ASSERT_EQ(im.filters.size(), filters.size());
        for (size_t k = 0; k < filters.size(); ++k) {
            const EqSnappedFilter& s = im.filters[k];
            const EqFilter& f = filters[k];
            ASSERT_EQ(s.band, int(k)); // the order of the text
            EXPECT_FALSE(s.freqClamped || s.gainClamped || s.qClamped);
            // `FreqIndexPosition` gives a fractional index, so the nearest grid value is at most
            // half a step away; the 1e-9 absorbs rounding when a request falls midway between two
            // steps.
            EXPECT_LE(std::abs(FreqIndexPosition(f.freqHz) - s.freqIndex), 0.5 + 1e-9);
            EXPECT_GE(s.freqIndex, range.lo);
            EXPECT_LE(s.freqIndex, range.hi);
            // Gain steps are 0.1 dB around the zero index 120. For example, -3.27 dB is -32.7
            // steps; index 87 stands for -33, a distance of 0.3.
            EXPECT_LE(std::abs(f.gainDb * 10 - (s.gainIndex - kGainIndexZeroDb)), 0.5 + 1e-9);
            const int qMax = f.kind == EqFilterKind::Peak ? kQIndexMax : kQIndexMaxNonPeak;
            // Q is compared by ratio, not by difference: 0.5 and 2 are equally far from 1. The
            // loop then tries each index the kind may use and demands that none lies closer than
            // the chosen one.
            const double qDistance = std::abs(std::log(f.q / QOfIndex(s.qIndex)));
            for (int j = 0; j <= qMax; ++j)
                ASSERT_LE(qDistance, std::abs(std::log(f.q / QOfIndex(j)))) << f.q << " " << j;
        }
    }
}

// Builds a random channel that lies on the grid, exports it, imports the text over a scrambled
// copy and compares bytes. Since the values start on the grid, snapping has nothing to round and
// must give back the same indices.
TEST(EqImport, ExportThenImportGivesTheSameBandsBack) {
    std::mt19937 rng(1107);
    for (int iteration = 0; iteration < 120; ++iteration) {
        const int channel = Pick(rng, 0, kChannelCount - 1);
        auto model = std::make_unique<LUnitControl>();
        model->image.system.hiMode = uint16_t(Pick(rng, 0, 2));
        const IndexRange bandRange = BandFreqRange(channel);
        for (int b = 0; b < kBandCount[channel]; ++b) {
            const int type = Pick(rng, 0, 4);
            // Types 3 and 4 are the cut types, whose text cannot carry a gain. They start at 0 dB,
            // since another value could not survive the round trip.
            const int gain = type <= 2 ? Pick(rng, 0, kGainIndexMax) : kGainIndexZeroDb;
            const int freq = Pick(rng, bandRange.lo, bandRange.hi);
            // Type 0 is the peak and may use the full Q range; the others end at the lower limit,
            // beyond which the import would clamp.
            const int q = Pick(rng, 0, type == 0 ? kQIndexMax : kQIndexMaxNonPeak);
            // Packs the words as the box stores them: gain in the low and frequency in the high 16
            // bits, Q in the low and type in the high byte. Type 1 with Q index 4 becomes 0x0104.
            // About one band in four is bypassed.
            model->SetBand(ChannelIndex(channel), b, uint32_t(gain) | uint32_t(freq) << 16,
                           uint16_t(q | type << 8), Pick(rng, 0, 3) == 0, true);
        }
        const IndexRange cutRange = CutFreqRange(channel);
        const int slopes[] = {kSlopeOff, kSlopeBw6, kSlopeBw12};
        // A cut's text carries its frequency and slope. The gain and Q bits are random as well, so
        // the byte comparison later notices if the import disturbs them.
        auto cutWords = [&] {
            return BandValue{uint32_t(Pick(rng, 0, 240)) |
                                 uint32_t(Pick(rng, cutRange.lo, cutRange.hi)) << 16,
                             uint16_t(Pick(rng, 0, 100) | slopes[Pick(rng, 0, 2)] << 8)};
        };
        // Not every channel has both cuts: InA has just the low one, Out1 has none. Cuts are set
        // only where the channel owns them.
        if (HasLowCut(channel)) {
            const BandValue v = cutWords();
            model->SetLowCut(ChannelIndex(channel), v.gainFreq, v.qType, true);
        }
        if (HasHighCut(channel)) {
            const BandValue v = cutWords();
            model->SetHighCut(ChannelIndex(channel), v.gainFreq, v.qType);
        }

        // Both formats start from the same model, and the parser has to recognise by itself which
        // one it was given.
        for (EqFormat format : {EqFormat::Apo, EqFormat::Rew}) {
            const std::string text = ExportEqText(*model, channel, format);
            const EqText parsed = ParseEqText(text);
            ASSERT_TRUE(parsed.ok())
                << parsed.errors[0].line << ": " << parsed.errors[0].reason << "\n"
                << text;
            EXPECT_EQ(parsed.format, format);
            const EqImport im = SnapEqFilters(parsed.filters, channel);
            ASSERT_TRUE(im.ok()) << im.errors[0].reason << "\n" << text;
            // The export writes each band, even a bypassed one or one at 0 dB, so the import finds
            // no band left over to flatten.
            EXPECT_TRUE(im.flatBands.empty());

            // Scramble the channel's bands and cut filters, then import over them.
            auto back = std::make_unique<LUnitControl>(*model);
            // Zero words mean the lowest gain and frequency indices with the bypass off. A band or
            // bypass flag that the import forgets to write therefore shows up as a difference.
            for (int b = 0; b < kBandCount[channel]; ++b)
                back->SetBand(ChannelIndex(channel), b, 0, 0, false, true);
            // Replaces only what the text can restore, the frequency and the slope. The gain and Q
            // bits keep their values, because the import has no source for them.
            if (HasLowCut(channel))
                back->SetLowCut(ChannelIndex(channel), back->GetLowCut(ChannelIndex(channel)).gainFreq & 0xFFFF,
                                0x0200 | (back->GetLowCut(ChannelIndex(channel)).qType & 0xFF), true);
            if (HasHighCut(channel))
                back->SetHighCut(ChannelIndex(channel), back->GetHighCut(ChannelIndex(channel)).gainFreq & 0xFFFF,
                                 0x0200 | (back->GetHighCut(ChannelIndex(channel)).qType & 0xFF));
            ApplyEqImport(*back, im);
            // Compares the whole image, not just this channel. `back` began as a copy of the
            // model, so this also proves that the import left other channels and the system
            // settings alone.
            ASSERT_EQ(
                std::memcmp(back->image.Bytes().data(), model->image.Bytes().data(), kImageSize), 0)
                << text;
            // The bypass flags are held outside the image, in separate arrays for microphones,
            // music and effects, so the image comparison cannot cover them.
            ASSERT_EQ(std::memcmp(back->bandBypass, model->bandBypass, sizeof model->bandBypass),
                      0);
            ASSERT_EQ(std::memcmp(back->danceBandBypass, model->danceBandBypass,
                                  sizeof model->danceBandBypass),
                      0);
            ASSERT_EQ(std::memcmp(back->effectBandBypass, model->effectBandBypass,
                                  sizeof model->effectBandBypass),
                      0);
        }
    }
}

// Follows one list through channels with different cuts. A pass filter without a Q prefers a free
// cut slot and otherwise takes a band; one with a Q goes straight to a band.
TEST(EqImport, PassFiltersTakeTheCutSlotsTheChannelHas) {
    const std::string text = "Filter 1: ON HP Fc 30 Hz\n"
                             "Filter 2: ON HP Fc 40 Hz\n"
                             "Filter 3: ON LP Fc 300 Hz\n"
                             "Filter 4: ON HPQ Fc 50 Hz Q 1.5\n";
    // InA: the first HP is its low cut; the rest take bands as cut-type bands.
    const EqImport a = Import(text, kInA);
    ASSERT_TRUE(a.ok());
    // Stops here if the low cut is absent, because the next lines dereference it.
    ASSERT_TRUE(a.lowCut && !a.highCut);
    EXPECT_EQ(a.lowCut->freqIndex, IndexOfFreq(30));
    EXPECT_EQ(a.lowCut->slope, kSlopeBw12);
    // Band numbers count only filters that need a band. The first HP went to the low cut, so the
    // second gets band 0, the LP band 1 and the HPQ band 2.
    EXPECT_EQ(a.filters[1].band, 0);
    EXPECT_EQ(a.filters[1].type, BandType::LowCut);
    EXPECT_EQ(QOfIndex(a.filters[1].qIndex), 0.71); // Butterworth
    EXPECT_EQ(a.filters[2].type, BandType::HighCut);
    EXPECT_EQ(a.filters[3].band, 2);
    EXPECT_EQ(QOfIndex(a.filters[3].qIndex), 1.5);
    // Out3 has both cuts; a given Q still means a band.
    const EqImport o3 = Import(text, kOut3);
    // Here the LP finds a high cut of its own. That leaves the second HP in band 0 and the HPQ in
    // band 1, one lower than on InA.
    ASSERT_TRUE(o3.ok() && o3.lowCut && o3.highCut);
    EXPECT_EQ(o3.filters[2].slot, EqSlot::HighCut);
    EXPECT_EQ(o3.filters[3].slot, EqSlot::Band);
    EXPECT_EQ(o3.filters[3].band, 1);
    // An OFF high-pass switches the low cut off at its frequency.
    const EqImport off = Import("Filter: OFF HP Fc 80 Hz\n", kInB);
    ASSERT_TRUE(off.ok() && off.lowCut);
    // OFF is stored as a slope, not as a missing cut, so the frequency survives for when the cut
    // is switched on again.
    EXPECT_EQ(off.lowCut->slope, kSlopeOff);
    EXPECT_EQ(off.lowCut->freqIndex, IndexOfFreq(80));

    // A first-order filter has nowhere else to go.
    struct Refusal {
        int channel;
        const char* text;
        int line;
        const char* reason;
    } const refusals[] = {
        {kOut1, "Filter: ON PK Fc 50 Hz Gain 1 dB Q 1\nFilter: ON HP1 Fc 80 Hz\n", 2,
         "a first-order HP1 needs a low cut, and Out1 has none"},
        {kInC, "Filter: ON HP Fc 30 Hz\nFilter: ON HP1 Fc 80 Hz\n", 2,
         "a first-order HP1 needs the low cut of InC, which line 1 already sets"},
        {kInA, "Filter: ON LP1 Fc 8000 Hz\n", 1, "a first-order LP1 needs a high cut"},
    };
    // A second-order pass filter could fall back to a band, but a first-order one is refused when
    // its cut is absent or taken. The error must name the filter's own line, not that of the
    // filter that took the cut.
    for (const Refusal& r : refusals) {
        const EqImport im = Import(r.text, r.channel);
        ASSERT_EQ(im.errors.size(), 1u) << r.text;
        EXPECT_EQ(im.errors[0].line, r.line);
        EXPECT_NE(im.errors[0].reason.find(r.reason), std::string::npos) << im.errors[0].reason;
    }
}

TEST(EqImport, MoreFiltersThanBandsNamesTheCount) {
    std::string text;
    for (int i = 1; i <= 22; ++i)
        text += "Filter " + std::to_string(i) + ": ON PK Fc " + std::to_string(40 * i) +
                " Hz Gain -1 dB Q 2\n";
    const EqImport im = Import(text, kInA);
    ASSERT_EQ(im.errors.size(), 1u);
    EXPECT_EQ(im.errors[0].line, 0);
    EXPECT_EQ(im.errors[0].reason,
              "22 filters need a band, but InA has 20 bands (lines 21 and 22 left over)");
    // The same list fits when the high-pass goes to the low cut.
    EXPECT_TRUE(
        Import("Filter: ON HP Fc 20 Hz\n" + text.substr(0, text.find("Filter 21")), kInA).ok());
}

// Of the three lines only two take a band: the OFF peak gets band 0, None takes nothing, and the
// shelf follows in band 1.
TEST(EqImport, OffFiltersBypassAndTheRestIsFlat) {
    const EqImport im = Import("Filter 1: OFF PK Fc 1000 Hz Gain -4 dB Q 2\n"
                               "Filter 2: ON  None\n"
                               "Filter 3: ON LS Fc 200 Hz Gain 3 dB\n",
                               kOut5);
    ASSERT_TRUE(im.ok());
    // `bands` covers the whole channel, not just the imported filters, so that applying it
    // replaces whatever the other bands held.
    ASSERT_EQ(im.bands.size(), 5u);
    EXPECT_TRUE(im.bypass[0]);
    EXPECT_FALSE(im.bypass[1]);
    EXPECT_EQ(im.bands[0].gainFreq, (170u << 16) | 80u); // -4 dB kept, only bypassed
    EXPECT_EQ(im.bands[1].qType >> 8, int(BandType::LowShelf));
    // Five bands less the two in use leaves 2, 3 and 4. They keep a frequency and Q but go to 0
    // dB.
    EXPECT_EQ(im.flatBands, (std::vector<int>{2, 3, 4}));
    // Out5's last default band is a high cut at index 267, Q index 4: flat means a 0 dB peak.
    EXPECT_EQ(im.bands[4].gainFreq, (267u << 16) | 120u);
    EXPECT_EQ(im.bands[4].qType, 4);
    // Bypassed and flat bands leave the box's curve at 0 dB; so does the OFF request.
    for (int i = 0; i < kGridPoints; i += 97)
        EXPECT_NEAR(im.snappedCurve[size_t(i)], im.requestedCurve[size_t(i)], 0.1);
}

// Each row gives the expected indices and which of the three values must be flagged. A flagged
// value takes the nearest end of the range, and the import still succeeds.
TEST(EqImport, OutOfRangeRequestsAreClampedAndSaySo) {
    struct Case {
        int channel;
        const char* line;
        int freqIndex, gainIndex, qIndex;
        // A flag means more than rounding: -12.04 dB rounds to index 0 without a flag and Q 131
        // ends at index 100 without one, while 14 dB and Q 200 are flagged. On Out3, 1000 Hz and
        // 300 Hz both end at index 118, but only the first is flagged.
        bool freqClamped, gainClamped, qClamped;
    } const cases[] = {
        {kInA, "Filter: ON PK Fc 25000 Hz Gain 1 dB Q 2", 300, 130, 28, true, false, false},
        {kInA, "Filter: ON PK Fc 1000 Hz Gain 14 dB Q 2", 170, 240, 28, false, true, false},
        {kInA, "Filter: ON PK Fc 1000 Hz Gain -12.04 dB Q 2", 170, 0, 28, false, false, false},
        {kInA, "Filter: ON PK Fc 1000 Hz Gain 1 dB Q 200", 170, 130, 100, false, false, true},
        {kInA, "Filter: ON LS Fc 1000 Hz Gain 1 dB Q 10", 170, 130, 35, false, false, true},
        {kInA, "Filter: ON PK Fc 15 Hz Gain 1 dB Q 2", 0, 130, 28, true, false, false},
        {kInA, "Filter: ON PK Fc 1000 Hz Gain 1 dB Q 0.3", 170, 130, 0, false, false, true},
        {kInA, "Filter: ON PK Fc 1000 Hz Gain 1 dB Q 131", 170, 130, 100, false, false, false},
        {kOut3, "Filter: ON PK Fc 1000 Hz Gain 1 dB Q 2", 118, 130, 28, true, false, false},
        {kOut3, "Filter: ON PK Fc 300 Hz Gain 1 dB Q 2", 118, 130, 28, false, false, false},
    };
    for (const Case& c : cases) {
        const EqImport im = Import(c.line, c.channel);
        ASSERT_TRUE(im.ok()) << c.line;
        const EqSnappedFilter& s = im.filters[0];
        EXPECT_EQ(s.freqIndex, c.freqIndex) << c.line;
        EXPECT_EQ(s.gainIndex, c.gainIndex) << c.line;
        EXPECT_EQ(s.qIndex, c.qIndex) << c.line;
        EXPECT_EQ(s.freqClamped, c.freqClamped) << c.line;
        EXPECT_EQ(s.gainClamped, c.gainClamped) << c.line;
        EXPECT_EQ(s.qClamped, c.qClamped) << c.line;
    }
    // An HP without a Q goes to the low cut, so the cut's frequency range applies and not that of
    // the bands, which on Out3 already ends at index 118.
    const EqImport cut = Import("Filter: ON HP Fc 1000 Hz", kOut3);
    EXPECT_EQ(cut.lowCut->freqIndex, 140); // the cut controls of Out3 end at 500 Hz
    EXPECT_TRUE(cut.filters[0].freqClamped);
}

// Checks the two curves separately: the snapped one against the editor's own drawing, the
// requested one against a sum worked out here from the exact values.
TEST(EqImport, CurvesAreTheRequestAndWhatTheEditorDraws) {
    // On the grid: nothing to lose.
    const EqImport exact = Import("Filter: ON PK Fc 1000 Hz Gain 6 dB Q 1.4\n", kOut1);
    EXPECT_LT(exact.maxDifferenceDb, 1e-9);
    // Point 2625 lies at the filter's 1000 Hz centre, where a peak reaches its full gain.
    EXPECT_NEAR(exact.requestedCurve[2625], 6.0, 0.01);

    const std::string text = "Filter 1: ON PK Fc 63 Hz Gain -7.33 dB Q 4.4\n"
                             "Filter 2: ON HSC Fc 6000 Hz Gain 4 dB Q 0.9\n"
                             "Filter 3: ON LPQ Fc 14500 Hz Q 0.8\n";
    // These values miss the grid on purpose: -7.33 dB, for instance, snaps to index 47, which is
    // -7.3 dB.
    const EqImport im = Import(text, kOut1);
    ASSERT_TRUE(im.ok());
    // Snapped: exactly the channel's total as the editor builds it from the model.
    test::RecordingHost host;
    auto model = std::make_unique<LUnitControl>(&host);
    model->image.system.hiMode = uint16_t(HiMode::Voice);
    ApplyEqImport(*model, im);
    // Three bands hold the filters; the other six are sent too, as flat ones, so the box keeps no
    // old setting.
    EXPECT_EQ(host.WithCode(Code::Peq).size(), 9u); // every band goes to an attached box
    Plot plot;
    BuildChannelResponse(*model, kOut1, plot);
    for (int i = 0; i < kGridPoints; ++i)
        ASSERT_EQ(im.snappedCurve[size_t(i)], plot.Total()[size_t(i)]) << i;
    // Requested: the same formulas at the exact values.
    ResponseGrid::Column sum{};
    // HSC gives the shelf's midpoint, while a section expects its corner, so the frequency is
    // converted first. The peak and the low-pass use theirs unchanged.
    const double corner = ShelfCornerOfCentre(EqFilterKind::HighShelf, 6000, 4);
    for (auto [type, gain, freq, q] : {std::tuple{SectionType::Peak, -7.33, 63.0, 4.4},
                                       std::tuple{SectionType::HighShelf, 4.0, corner, 0.9},
                                       std::tuple{SectionType::LowPassQ, 0.0, 14500.0, 0.8}}) {
        ResponseSection s;
        s.type = type;
        s.gain = gain;
        s.freq = freq;
        s.q = q;
        // `Compute` fills `curve` from the four fields, so they must be set before it. The curves
        // are in dB, which is why filters in series simply add up.
        s.Compute();
        for (int i = 0; i < kGridPoints; ++i)
            sum[size_t(i)] += s.curve[size_t(i)];
    }
    double worst = 0;
    for (int i = 0; i < kGridPoints; ++i) {
        ASSERT_NEAR(im.requestedCurve[size_t(i)], sum[size_t(i)], 1e-9);
        // Differences below 20 Hz or above 20 kHz do not count towards `maxDifferenceDb`, although
        // the curves themselves are compared at each grid point.
        const double f = ResponseGrid::Instance().Frequency()[size_t(i)];
        if (f >= 20 && f <= 20000)
            worst = std::max(worst, std::abs(sum[size_t(i)] - plot.Total()[size_t(i)]));
    }
    EXPECT_DOUBLE_EQ(im.maxDifferenceDb, worst);
    // Ensures that snapping really changed something; with equal curves the checks above could not
    // tell the request from the snapped result.
    EXPECT_GT(worst, 0.05);
}

TEST(EqImport, MidpointShelvesBecomeTheBoxsCornerShelves) {
    // A shelf given by its midpoint is half its gain there, whatever its Q.
    for (const char* line : {"Filter: ON LSC Fc 200 Hz Gain 8 dB Q 0.6",
                             "Filter: ON HSC Fc 200 Hz Gain -8 dB Q 1.2"}) {
        const EqImport im = Import(line, kInA);
        ASSERT_TRUE(im.ok());
        // `Position` is fractional, so the nearest grid point may lie slightly off 200 Hz; the
        // 0.05 dB tolerance allows for that.
        const int at = int(std::lround(ResponseGrid::Position(200)));
        const double half = im.filters[0].requested.gainDb / 2;
        EXPECT_NEAR(im.requestedCurve[size_t(at)], half, 0.05) << line;
    }
    // Both corners shift by the factor 10^0.1, about 1.259: the 8 dB low shelf moves down to 158.9
    // Hz, the -8 dB high shelf up to 251.8 Hz.
    EXPECT_NEAR(ShelfCornerOfCentre(EqFilterKind::LowShelf, 200, 8), 200 / std::pow(10, 0.1), 1e-9);
    EXPECT_NEAR(ShelfCornerOfCentre(EqFilterKind::HighShelf, 200, -8), 200 * std::pow(10, 0.1),
                1e-9);
}
