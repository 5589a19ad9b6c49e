// Filter lists of measurement programs and system equalisers: every line is a filter, the
// preamp, a heading or comment, or an error with its line number.
#include "eqfile/EqTextParser.h"

#include "eqfile/EqNumbers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace kv90;

// Reads single numbers whose comma or point may be a decimal mark or a thousands separator, then
// checks how a text's decimal mark is found out.
TEST(EqNumbers, LocalesAndTheAmbiguousThousand) {
    struct Case {
        const char* token;
        // The decimal mark to assume when a token reads both ways, or 0 for none. "1,000" is 1
        // with the hint ',' and 1000 otherwise, but "0,707" stays 0.707 even with '.', and
        // "1,000.5" stays 1000.5 even with ','.
        char hint;
        // Empty where the token must be refused, as for uneven groups ("1,00,000"), a mark with no
        // digits after it ("5,") or an exponent ("1e5").
        std::optional<double> value;
    } const cases[] = {
        {"63.0", 0, 63.0},
        {"63,0", 0, 63.0},
        {"-5,25", 0, -5.25},
        {"+4", 0, 4.0},
        {"-.5", 0, -0.5},
        {"0,707", '.', 0.707},
        {"1,000", 0, 1000.0},
        {"1,000", '.', 1000.0},
        {"1,000", ',', 1.0},
        {"1.000", 0, 1.0},
        {"1.000", ',', 1000.0},
        {"12.500", ',', 12500.0},
        {"1.000,5", 0, 1000.5},
        {"1,000.5", ',', 1000.5},
        {"1'000", 0, 1000.0},
        {"20,000,000", 0, 2e7},
        {"1,00,000", 0, {}},
        {"1.000,5,0", 0, {}},
        {"1..0", 0, {}},
        {"5,", 0, {}},
        {"", 0, {}},
        {"-", 0, {}},
        {"1e5", 0, {}},
        {"12a", 0, {}},
    };
    for (const Case& c : cases) {
        const auto v = ReadEqNumber(c.token, c.hint);
        // Compares first whether there is a value at all and stops on a mismatch, so the
        // comparison below never dereferences an empty optional.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.token;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.token << " hint " << c.hint;
        }
    }
    // The answer is the decimal mark that a token proves, or 0 when it proves none. In "1.000.000"
    // the repeated point can only separate groups, which leaves the comma as decimal mark; "1,000"
    // fits both readings.
    EXPECT_EQ(DecimalMarkOf("63,0"), ',');
    EXPECT_EQ(DecimalMarkOf("1,000.5"), '.');
    EXPECT_EQ(DecimalMarkOf("1.000.000"), ',');
    EXPECT_EQ(DecimalMarkOf("1,000"), 0);
    EXPECT_EQ(DecimalMarkOf("09.02.2021"), 0); // a date, not groups
    // A no-break space between digits becomes an apostrophe, which the number reader takes as a
    // group mark; elsewhere it becomes a plain space. The literal is split because a hex escape
    // would otherwise swallow the zeros that follow it.
    EXPECT_EQ(NormaliseEqSpaces("Fc 1\xC2\xA0"
                                "000 Hz\xC2\xA0"),
              "Fc 1'000 Hz ");
}

// Each row is parsed as a text of its own, so its decimal mark can be judged from that line alone.
// The rows vary spacing, letter case, field order, units and the ways to give a Q.
TEST(EqTextParser, ValidLinesOfBothFormats) {
    constexpr double kBw = kButterworthQ;
    using K = EqFilterKind;
    struct Case {
        const char* line;
        K kind;
        bool on;
        // `q` is the value after conversion: a bandwidth of 1 octave gives √2, and a shelf slope
        // in dB goes through `QOfShelfSlope`. Where the line says nothing, the Butterworth Q is
        // expected.
        double freq, gain, q;
        // True also when the Q came from a bandwidth or a slope, false when the default was filled
        // in. The import depends on it: a pass filter with a given Q takes a band instead of a
        // cut.
        bool qGiven;
        // The two defaults suit most rows; only LP1 is first order, and only LSC and HSC give
        // their frequency as the shelf's midpoint.
        int order = 2;
        bool centre = false;
    } const cases[] = {
        {"Filter 1: ON PK Fc 52 Hz Gain -6.6 dB Q 0.97", K::Peak, true, 52, -6.6, 0.97, true},
        {"Filter  1: ON  PK       Fc   63.0 Hz  Gain  -5.0 dB  Q  2.00", K::Peak, true, 63, -5, 2,
         true},
        {"Filter 2: ON PK Fc 63,0 Hz Gain -5,0 dB Q 2,00", K::Peak, true, 63, -5, 2, true},
        {"Filter 3: ON PK Fc 1,000 Hz Gain -5.0 dB Q 2.00", K::Peak, true, 1000, -5, 2, true},
        {"Filter 4: ON PK Fc 1.000 Hz Gain -5,0 dB Q 2,00", K::Peak, true, 1000, -5, 2, true},
        // The line writes decimal commas, so this comma is one too: 1 Hz (clamped later).
        {"Filter 5: ON PK Fc 1,000 Hz Gain -5,5 dB Q 2", K::Peak, true, 1, -5.5, 2, true},
        {"Filter: ON PK Q 2 Gain 1,5 dB Fc 1\xC2\xA0"
         "000 Hz",
         K::Peak, true, 1000, 1.5, 2, true},
        {"Filter: ON PK Fc 2kHz Gain +3dB Q 4", K::Peak, true, 2000, 3, 4, true},
        {"Filter: ON PK Fc 1000 Hz Gain 3 dB BW Oct 1", K::Peak, true, 1000, 3, std::sqrt(2.0),
         true},
        {"filter 9: off modal fc 40 hz gain -8 db q 9", K::Peak, false, 40, -8, 9, true},
        {"Filter: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.70", K::LowShelf, true, 105, 5.5, 0.7, true, 2,
         true},
        {"Filter: ON HSC 12 dB Fc 10000 Hz Gain -6 dB", K::HighShelf, true, 10000, -6, kBw, true, 2,
         true},
        {"Filter: ON LS 6dB Fc 100 Hz Gain 6 dB", K::LowShelf, true, 100, 6, QOfShelfSlope(6, 6),
         true},
        {"Filter 6: ON  HS       Fc   4000 Hz  Gain   2.0 dB", K::HighShelf, true, 4000, 2, kBw,
         false},
        {"Filter 7: ON HP Fc 30 Hz", K::HighPass, true, 30, 0, kBw, false},
        {"Filter 8: ON HP Fc 30 Hz Gain 0.0 dB", K::HighPass, true, 30, 0, kBw, false},
        {"Filter: ON HPQ Fc 30 Hz Q 0.5", K::HighPass, true, 30, 0, 0.5, true},
        {"Filter: ON LP Fc 80 Hz Q 1.2", K::LowPass, true, 80, 0, 1.2, true},
        {"Filter: OFF LP1 Fc 18000 Hz", K::LowPass, false, 18000, 0, kBw, false, 1},
    };
    for (const Case& c : cases) {
        const EqText t = ParseEqText(c.line);
        // Stops the test on a refused line, since the checks below read `filters[0]`.
        ASSERT_TRUE(t.ok()) << c.line << ": " << t.errors[0].reason;
        ASSERT_EQ(t.filters.size(), 1u) << c.line;
        const EqFilter& f = t.filters[0];
        EXPECT_EQ(f.line, 1);
        EXPECT_EQ(f.kind, c.kind) << c.line;
        EXPECT_EQ(f.on, c.on) << c.line;
        EXPECT_DOUBLE_EQ(f.freqHz, c.freq) << c.line;
        EXPECT_DOUBLE_EQ(f.gainDb, c.gain) << c.line;
        // A Q from a bandwidth or slope is calculated, so a tiny deviation is allowed, unlike for
        // the frequency and gain, which are read directly.
        EXPECT_NEAR(f.q, c.q, 1e-12) << c.line;
        EXPECT_EQ(f.qGiven, c.qGiven) << c.line;
        EXPECT_EQ(f.order, c.order) << c.line;
        EXPECT_EQ(f.centreFrequency, c.centre) << c.line;
    }
    // A gentler cookbook slope widens the shelf; 12 dB per octave is Q 0.7071 at any gain.
    EXPECT_LT(QOfShelfSlope(6, 6), 0.6);
    // The cut of 9 dB shows that neither the size nor the sign of the gain matters at this slope.
    EXPECT_NEAR(QOfShelfSlope(12, -9), kBw, 1e-12);
}

// Each row breaks one rule, from an unknown type to a value given twice, and must be refused with
// a reason the user can act on.
TEST(EqTextParser, InvalidLinesAreRefusedWithTheirReason) {
    struct Case {
        // Some rows are well formed but have impossible values: a bandwidth of 0,000001 octave is
        // a valid number, yet it corresponds to a Q of about 1.4 million and is refused for that.
        const char* line;
        const char* reason; // a part of it
    } const cases[] = {
        {"Filter 1: ON NO Fc 50 Hz", "notch filter (NO) is not a filter the box has"},
        {"Filter 1: ON AP Fc 50 Hz Q 0.7", "all-pass"},
        {"Filter 1: ON BP Fc 50 Hz Q 2", "band-pass"},
        {"Filter 1: ON XYZ Fc 50 Hz", "unknown filter type 'XYZ'"},
        {"Filter 1: PK Fc 50 Hz Gain 1 dB Q 1", "expected ON or OFF, found 'PK'"},
        {"Filter 1: ON", "no filter type"},
        {"Filter 1:", "no ON or OFF"},
        {"Filter 1: ON PK Fc 50 Hz Q 1", "needs a gain"},
        {"Filter 1: ON PK Fc 50 Hz Gain 1 dB", "needs a Q or a bandwidth"},
        {"Filter 1: ON PK Gain 1 dB Q 1", "no frequency"},
        {"Filter 1: ON PK Fc", "no value after Fc"},
        {"Filter 1: ON PK Fc abc Hz Gain 1 dB Q 1", "Fc 'abc' is not a number"},
        {"Filter 1: ON PK Fc 1,0,0 Hz Gain 1 dB Q 1", "Fc '1,0,0' is not a number"},
        {"Filter 1: ON PK Fc 0 Hz Gain 1 dB Q 1", "above 0 Hz"},
        {"Filter 1: ON PK Fc 50 Hz Gain 1 dB Q -2", "Q must be above 0"},
        {"Filter 1: ON PK Fc 2000000 Hz Gain 1 dB Q 2", "beyond 1 MHz"},
        {"Filter 1: ON PK Fc 50 Hz Gain -140 dB Q 2", "beyond 100 dB"},
        {"Filter 1: ON PK Fc 50 Hz Gain 1 dB BW Oct 0,000001", "Q lies outside"},
        {"Filter 1: ON PK Fc 50 Hz Fc 60 Hz Gain 1 dB Q 1", "Fc is given twice"},
        {"Filter 1: ON PK Fc 50 Hz Gain 1 dB Q 1 BW Oct 1", "not several"},
        {"Filter 1: ON PK Fc 50 Hz Gain 1 dB Q 1 extra", "unexpected 'extra'"},
        {"Filter 1: ON PK Fc 50 Hz Gain 1 dB BW/60 5", "unexpected 'BW/60'"},
        {"Filter 1: ON PK 6dB Fc 50 Hz Gain 1 dB Q 1", "PK is not a shelf"},
        {"Filter 1: ON LSC 18 dB Fc 100 Hz Gain 3 dB", "at most 12 dB per octave"},
        {"Filter 1: ON LSC 12 dB Fc 100 Hz Gain 3 dB Q 1", "not several"},
        {"Filter 1: ON LS Fc 100 Hz Q 1", "needs a gain"},
        {"Filter 1: ON HP Fc 50 Hz Gain 3 dB", "HP has no gain"},
        {"Filter 1: ON HPQ Fc 50 Hz", "HPQ needs a Q"},
        {"Filter 1: ON HP1 Fc 50 Hz Q 1", "first order and takes no Q"},
        {"Filter 1: ON None Fc 50 Hz", "unexpected 'Fc' after None"},
        {"Filter x: ON PK Fc 50 Hz Gain 1 dB Q 1", "'Filter x:' is not a filter number"},
        {"Preamp: loud", "expected a gain in dB"},
        {"Channel: L", "'Channel:' lines are not imported"},
        {"GraphicEQ: 25 -3; 40 -2", "'GraphicEQ:' lines are not imported"},
        {"ON PK Fc 50 Hz Gain 1 dB Q 1", "not a Filter or Preamp line"},
    };
    for (const Case& c : cases) {
        // Behind a valid line, so the error must name line 2 and the good filter stays.
        const EqText t =
            ParseEqText(std::string("Filter: ON PK Fc 100 Hz Gain 1 dB Q 1\n") + c.line);
        // Exactly one error: a bad line is reported once and must not set off follow-up messages.
        ASSERT_EQ(t.errors.size(), 1u) << c.line;
        EXPECT_EQ(t.errors[0].line, 2) << c.line;
        EXPECT_NE(t.errors[0].reason.find(c.reason), std::string::npos)
            << c.line << " -> " << t.errors[0].reason;
        // The refused line leaves no half-read filter behind, so only the valid first line counts.
        EXPECT_EQ(t.filters.size(), 1u) << c.line;
    }
}

// A complete saved file: heading, free notes, empty slots and decimal commas, with line numbers
// that must match what a text editor shows.
TEST(EqTextParser, MeasurementProgramFileWithHeadingNoneAndOff) {
    // As saved on Windows: byte order mark, CR LF, a German locale.
    const char* text = "\xEF\xBB\xBF"
                       "Filter Settings file\r\n"
                       "\r\n"
                       "Room EQ V5.20\r\n"
                       "Dated: 09.02.2021 16:28:20\r\n"
                       "\r\n"
                       "Notes:Karaoke room 3: main left\r\n"
                       "\r\n"
                       "Equaliser: Generic\r\n"
                       "Averages: 8\r\n"
                       "Filter  1: ON  PK       Fc   47,5 Hz  Gain  -8,0 dB  Q  5,00\r\n"
                       "Filter  2: ON  None\r\n"
                       "Filter  3: OFF PK       Fc  1.000 Hz  Gain   2,0 dB  Q  1,00\r\n"
                       "Filter  4: OFF None\r\n"
                       "Filter  5: ON  HS       Fc 12.000 Hz  Gain  -3,0 dB\r\n";
    const EqText t = ParseEqText(text);
    ASSERT_TRUE(t.ok()) << t.errors[0].line << ": " << t.errors[0].reason;
    // The format is recognised from the text; the caller does not pass it in.
    EXPECT_EQ(t.format, EqFormat::Rew);
    ASSERT_EQ(t.filters.size(), 3u);
    // None slots are counted apart from the filters, whether they are ON or OFF, so filter 3 of
    // the file has index 1 in the list.
    EXPECT_EQ(t.emptyFilters, 2);
    // Nine heading lines come first. Blank lines count, and each CR LF ends one line, not two.
    EXPECT_EQ(t.filters[0].line, 10);
    EXPECT_DOUBLE_EQ(t.filters[0].freqHz, 47.5);
    EXPECT_EQ(t.filters[1].line, 12);
    EXPECT_FALSE(t.filters[1].on);
    EXPECT_DOUBLE_EQ(t.filters[1].freqHz, 1000.0);
    EXPECT_DOUBLE_EQ(t.filters[2].freqHz, 12000.0);
    EXPECT_EQ(t.filters[2].kind, EqFilterKind::HighShelf);

    // The heading's free text is allowed only before the list.
    const EqText late = ParseEqText(std::string(text) + "Averages: 8\r\n");
    ASSERT_EQ(late.errors.size(), 1u);
    EXPECT_EQ(late.errors[0].line, 15);
}

// The other format allows comments, several preamps and filters with missing or jumping numbers.
// The numbers only have to be valid; the order of the lines decides.
TEST(EqTextParser, EqualiserConfigurationWithPreampsCommentsAndLooseNumbering) {
    const EqText t = ParseEqText("# AutoEQ for room 3\n"
                                 "Preamp: -6.2 dB\n"
                                 "\n"
                                 "Filter 1: ON PK Fc 52 Hz Gain -6.6 dB Q 0.97\n"
                                 "Filter: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.70\n"
                                 "Preamp: -1 dB\n"
                                 "Filter 7: ON HSC Fc 10000 Hz Gain -2.0 dB Q 0.70\n");
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t.format, EqFormat::Apo);
    EXPECT_EQ(t.preampLines, 2);
    // Preamps add up instead of replacing one another: -6.2 dB and -1 dB give -7.2 dB.
    EXPECT_DOUBLE_EQ(t.preampDb, -7.2);
    ASSERT_EQ(t.filters.size(), 3u);
    // The line in the text, which happens to match the label "Filter 7": the comment, the blank
    // line and both preamps count towards it.
    EXPECT_EQ(t.filters[2].line, 7);

    // Headings of the other format are not filters here: an error, not skipped.
    const EqText stray = ParseEqText("Room EQ V5.20\nFilter 1: ON PK Fc 52 Hz Gain -6 dB Q 1\n");
    ASSERT_EQ(stray.errors.size(), 1u);
    EXPECT_EQ(stray.errors[0].line, 1);

    // Every bad line is reported, not just the first.
    const EqText bad = ParseEqText("Filter: ON NO Fc 50 Hz\nFilter: ON PK Fc 1 Hz\nChannel: L\n");
    // Three different faults: a type the box lacks, a peak without gain and Q, and a line kind
    // that is not imported. Parsing goes on after each of them.
    ASSERT_EQ(bad.errors.size(), 3u);
    EXPECT_EQ(bad.errors[2].line, 3);

    const EqText none = ParseEqText("# nothing here\n\n");
    ASSERT_EQ(none.errors.size(), 1u);
    EXPECT_EQ(none.errors[0].line, 0);
    EXPECT_EQ(none.errors[0].reason, "no Filter lines");
}

TEST(EqTextParser, AmbiguousThousandFollowsTheRestOfTheFile) {
    // Line 1 alone cannot tell; line 2 writes decimal commas, so "1.000" groups.
    const EqText t = ParseEqText("Filter 1: ON PK Fc 1.000 Hz Gain -5 dB Q 2\n"
                                 "Filter 2: ON PK Fc 100 Hz Gain -5,5 dB Q 2\n");
    ASSERT_TRUE(t.ok());
    EXPECT_DOUBLE_EQ(t.filters[0].freqHz, 1000.0);
    // With no hint anywhere a point is a decimal mark and a comma groups.
    EXPECT_DOUBLE_EQ(ParseEqText("Filter: ON PK Fc 1.000 Hz Gain -5 dB Q 2").filters[0].freqHz,
                     1.0);
    EXPECT_DOUBLE_EQ(ParseEqText("Filter: ON PK Fc 2,500 Hz Gain -5 dB Q 2").filters[0].freqHz,
                     2500.0);
}
