/*
 * Converts between stored integers, the texts shown for them and their physical numbers. Going
 * out, ValueText trims the display text, and PhysicalOf either computes a number or reads it back
 * from that text. Coming in, ParseValueText splits off a number and its unit, scales it with
 * UnitFactor and lets Snap search the stored range through PhysicalOf; input that yields no number
 * there is compared with the texts of the range. Both directions lean on PhysicalOf and ValueText,
 * so a change to either alters what is printed and also what is accepted. No state is kept between
 * calls.
 */
#include "model/ParamText.h"

#include "model/ValueScales.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kv90 {

namespace {

std::string Trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return std::string(s);
}

// Lower case without spaces: how typed texts are compared with the window's.
std::string Folded(std::string_view s) {
    // Inner spaces go as well, so "BW -12" and "bw-12" both become "bw-12".
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct Number {
    double value = 0;
    std::string unit; // folded
};

// A leading decimal number and what follows it.
std::optional<Number> LeadingNumber(std::string_view text) {
    const std::string s = Trimmed(text);
    const char* begin = s.c_str();
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t digits = i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'))
        ++i;
    if (i == digits) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // strtod has to stop exactly where the scan above stopped. "1.2.3" scans five characters but
    // converts three, and "1e3" scans one but converts three, so both are refused.
    if (end != begin + i || !std::isfinite(v)) return std::nullopt;
    // "1.2 kHz" leaves 1.2 and "khz". "1:3.0" leaves 1 and ":3.0", which no display accepts as a
    // unit, so ParseValueText goes on to compare it as a text.
    return Number{v, Folded(s.substr(i))};
}

bool LogScale(Display d) {
    return d == Display::Freq || d == Display::Q;
}

// Multiplier of a typed unit for the display, or 0 when the unit does not fit.
double UnitFactor(Display d, const std::string& unit) {
    // A bare number passes for every display, even those with named choices only; for them Snap
    // finds nothing to measure against and returns an empty result.
    if (unit.empty()) return 1;
    switch (d) {
    case Display::Freq:
        return unit == "hz" ? 1 : (unit == "khz" || unit == "k") ? 1000 : 0;
    case Display::BandGain:
    case Display::CompThreshold:
    case Display::Agc:
        return unit == "db" ? 1 : 0;
    case Display::Delay:
    case Display::CompTime:
    case Display::EchoTime:
    case Display::ReverbTime:
    case Display::ReverbSpace:
        return unit == "ms" ? 1 : unit == "s" ? 1000 : 0;
    case Display::Percent:
        return unit == "%" ? 1 : 0;
    // A display that gains a unit needs a case here as well as in UnitOf. Without it typed numbers
    // with that unit are refused, and PhysicalOf gets nothing from a text that carries it.
    default:
        return 0;
    }
}

} // namespace

std::string_view UnitOf(Display d) {
    switch (d) {
    case Display::Freq:
        return "Hz";
    case Display::BandGain:
    case Display::CompThreshold:
    case Display::Agc:
        return "dB";
    case Display::Delay:
    case Display::CompTime:
    case Display::EchoTime:
    case Display::ReverbTime:
    case Display::ReverbSpace:
        return "ms";
    case Display::Percent:
        return "%";
    default:
        return "";
    }
}

std::string NumberText(double v) {
    char text[32];
    // %g changes to exponent form from a million up: 1000000 prints as "1e+06".
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string ValueText(Display d, int stored) {
    if (d == Display::Delay) return Trimmed(DelayText(stored));
    return Trimmed(DisplayText(d, stored));
}

std::optional<double> PhysicalOf(Display d, int v) {
    switch (d) {
    case Display::Freq:
        return FreqOfIndex(v);
    case Display::BandGain:
        return GainDbOfIndex(v);
    case Display::Q:
        return QOfIndex(v);
    case Display::Delay:
        return v * kDelayStepMs;
    case Display::CompRatio:
        // Indexes from kCompRatioLimitIndex up have no ratio, so a typed number can't snap to
        // them; only their text selects them.
        return v >= 0 && v < kCompRatioLimitIndex ? std::optional(kCompRatio[size_t(v)])
                                                  : std::nullopt;
    case Display::Plain:
    case Display::Feedback: // 0 reads "Normal"
        return double(v);
    case Display::OnOff:
    case Display::Polarity:
    case Display::Hex:
    case Display::BandType:
    case Display::Slope:
    case Display::MusicSource:
    case Display::EchoType:
    case Display::EchoStereo:
    case Display::HiMode:
    case Display::MicLink:
    case Display::WorkingStatus:
    case Display::BbeMode:
    case Display::KeyShift:
        return std::nullopt;
    default:
        break;
    }
    // The rest show their physical value as a number in their unit (the reverb time as the
    // box's panel shows it, cut to whole milliseconds, so each text reads back as itself).
    const std::optional<Number> n = LeadingNumber(ValueText(d, v));
    if (!n || UnitFactor(d, n->unit) == 0) return std::nullopt;
    return n->value * UnitFactor(d, n->unit);
}

namespace {

// The nearest stored value to a physical value (by ratio on the logarithmic scales); none when
// the display has no numbers, and an error when x lies beyond either end by more than half a
// step.
ParsedValue Snap(Display d, double x, std::string_view text, int min, int max,
                 const std::string& range) {
    const bool log = LogScale(d);
    const std::string quoted = "'" + std::string(text) + "'";
    if (log && x <= 0) return {std::nullopt, quoted + " is out of range; it runs " + range};
    // On the logarithmic scales the ratio decides: between 100 and 200 a typed 145 goes to 200,
    // because 200/145 is about 1.38 while 145/100 is 1.45.
    auto distance = [&](double p) { return log ? std::abs(std::log(x / p)) : std::abs(x - p); };
    std::optional<int> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    double step = std::numeric_limits<double>::infinity();
    std::optional<double> previous;
    for (int v = min; v <= max; ++v) {
        const std::optional<double> p = PhysicalOf(d, v);
        if (!p || !std::isfinite(*p) || (log && *p <= 0)) continue;
        lo = std::min(lo, *p);
        hi = std::max(hi, *p);
        // Equal neighbours are passed over, since a zero gap would make the step zero and take
        // away the tolerance at both ends.
        if (previous && *p != *previous)
            step =
                std::min(step, log ? std::abs(std::log(*p / *previous)) : std::abs(*p - *previous));
        previous = p;
        const double dist = distance(*p);
        // The strict comparison keeps the lower stored value on a tie: 2.5 on a plain range from 0
        // to 10 gives 2.
        if (dist < bestDistance) {
            bestDistance = dist;
            best = v;
        }
    }
    // Neither a value nor an error: this tells ParseValueText that the range holds no physical
    // numbers and the texts are to be tried.
    if (!best) return {};
    // Half the smallest gap is tolerated past either end. On a plain range from 0 to 100 the slack
    // is 0.5, so 100.4 gives 100 and 100.6 is refused. With a single distinct value there is no
    // gap, and the number must equal it.
    const double slack = std::isfinite(step) ? step / 2 : 0;
    const bool below = log ? std::log(lo / x) > slack : lo - x > slack;
    const bool above = log ? std::log(x / hi) > slack : x - hi > slack;
    if (below || above) return {std::nullopt, quoted + " is out of range; it runs " + range};
    return {best, {}};
}

} // namespace

ParsedValue ParseValueText(Display d, std::string_view text, int min, int max) {
    const std::string typed = Folded(text);
    if (typed.empty()) return {std::nullopt, "no value given"};
    const std::string quoted = "'" + std::string(text) + "'";
    const std::string range = "from " + ValueText(d, min) + " to " + ValueText(d, max);
    // A comma turns number reading off, but the texts are still compared before the input is
    // refused for it.
    const bool comma = text.find(',') != std::string_view::npos;

    // A number in a unit of the display, snapped to the nearest stored value.
    const std::optional<Number> n = comma ? std::nullopt : LeadingNumber(text);
    if (n && UnitFactor(d, n->unit) != 0) {
        ParsedValue snapped = Snap(d, n->value * UnitFactor(d, n->unit), text, min, max, range);
        // A number beyond the range ends here with Snap's message; only an empty result goes on to
        // the texts.
        if (snapped.stored || !snapped.error.empty()) return snapped;
    }
    // One of the window's texts ("Peak", "BW -12", "Normal", "1:3.0", "#5").
    for (int v = min; v <= max; ++v)
        if (Folded(ValueText(d, v)) == typed) return {v, {}};
    // "on" and "off" have matched above. "1" and "0" get this far because on/off values have no
    // physical number for Snap to find.
    if (d == Display::OnOff) {
        if (typed == "1" || typed == "true" || typed == "yes") return {std::min(1, max), {}};
        if (typed == "0" || typed == "false" || typed == "no") return {std::max(0, min), {}};
    }
    if (comma) return {std::nullopt, quoted + ": use a decimal point, not a comma"};
    if (n) {
        const std::string_view unit = UnitOf(d);
        return {std::nullopt, quoted + ": unknown unit" +
                                  (unit.empty() ? std::string(", give a plain number")
                                                : ", give it in " + std::string(unit))};
    }
    return {std::nullopt, quoted + " is not a value here; it runs " + range};
}

} // namespace kv90
