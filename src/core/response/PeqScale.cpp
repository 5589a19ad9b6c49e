/*
 * Converts band editor positions to physical values and cell text, and typed text back to
 * positions. Frequency positions count thirtieths of an octave from 1 kHz, and gain positions
 * count steps per dB. Typed entries lose their unit, pass a character check, are parsed whole and
 * are then limited to the allowed range; refused text gives nullopt.
 */
#include "response/PeqScale.h"

#include "model/ValueScales.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kv90 {

namespace {

// Converting an out-of-range double to int is undefined, so the limits are tested first. Within
// range the fraction is cut toward zero: -2.9 gives -2.
int Saturate(double x) {
    if (std::isnan(x)) return 0;
    if (x <= double(INT_MIN)) return INT_MIN;
    if (x >= double(INT_MAX)) return INT_MAX;
    return int(x);
}

// Removes the last two characters once for every spelling of `unit` found in the text.
void StripUnit(std::string& text, const char* const (&spellings)[4]) {
    // The unit may be found anywhere, but the cut is made at the end: "100Hz" becomes "100", while
    // "Hz100" becomes "Hz1" and fails the later character check.
    for (const char* s : spellings)
        if (text.find(s) != std::string::npos)
            text.erase(text.size() - std::min<size_t>(2, text.size()));
}

bool OnlyChars(const std::string& text, const char* allowed) {
    return text.find_first_not_of(allowed) == std::string::npos;
}

// The whole text as a number in the C locale; a comma or a stray sign is refused here.
std::optional<double> Number(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Refuses text without a number, trailing characters, and digit strings so long that strtod
    // overflows to infinity.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Shared refusals of the frequency and Q cells.
bool PlainPositiveNumberText(const std::string& text) {
    // Just the exact text "0" is refused as zero; "0.0" passes and ends at the bottom of the
    // caller's range.
    return !text.empty() && OnlyChars(text, "0123456789.,") &&
           std::count(text.begin(), text.end(), '.') <= 1 && text != "0" && text != ".";
}

} // namespace

double PeqFreqOfPosition(int p) {
    // Position 30 is 2000 Hz and -30 is 500 Hz.
    return 1000.0 * std::pow(2.0, p / 30.0);
}

double PeqQOfPosition(int q) {
    return QOfIndex(q);
}

double PeqGainOfPosition(int g, int stepsPerDb) {
    return double(g) / stepsPerDb;
}

std::string FixedThreeTwo(double x) {
    char buf[64];
    // The second print works on the already rounded value: 12.345 becomes 1.23e+01, then "12.30".
    std::snprintf(buf, sizeof buf, "%.2e", x); // rounds to 3 significant digits
    std::snprintf(buf, sizeof buf, "%.2f", std::strtod(buf, nullptr));
    return buf;
}

int PeqFreqPosition(double hertz) {
    const double x = std::log(hertz / 1000.0) / std::log(kFreqRatio);
    // Zero hertz gives minus infinity and so INT_MIN; a negative frequency gives NaN and so 0.
    if (!std::isfinite(x)) return x > 0 ? INT_MAX : (x < 0 ? INT_MIN : 0);
    const std::string text = FixedThreeTwo(x);
    const size_t dot = text.find('.');
    int p = Saturate(std::strtod(text.substr(0, dot).c_str(), nullptr));
    // The first decimal decides, and it must be 6 or more to move one step away from zero: 12.58
    // prints as "12.60" and gives 13, while 12.5 stays 12. The sign comes from x because "-0"
    // parses to an int of 0.
    if (dot != std::string::npos && dot + 1 < text.size() && text[dot + 1] >= '6')
        p += x < 0 ? -1 : 1;
    return p;
}

int PeqGainPosition(double dB, int stepsPerDb) {
    return Saturate(dB * stepsPerDb);
}

std::string PeqFreqText(double hertz) {
    char buf[64];
    if (hertz >= 1000)
        std::snprintf(buf, sizeof buf, "%4.2fKHz", hertz / 1000);
    else
        std::snprintf(buf, sizeof buf, "%4.1fHz", hertz);
    return buf;
}

std::string PeqQText(double q) {
    return FixedThreeTwo(q);
}

std::string PeqGainText(double dB) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", dB == 0 ? 0.0 : dB); // no "-0"
    return std::string(buf) + "dB";
}

std::optional<int> ParseFreqEntry(std::string text) {
    StripUnit(text, {"HZ", "Hz", "hZ", "hz"});
    double scale = 1.0;
    // The k has to be the last character left, as pop_back assumes: "2k" becomes 2 times 1000,
    // index 200 and position 30. "1k5" loses its 5 and is refused for the remaining k.
    if (text.find_first_of("kK") != std::string::npos) {
        text.pop_back();
        scale = 1000.0;
    }
    if (!PlainPositiveNumberText(text)) return std::nullopt;
    const auto v = Number(text);
    if (!v) return std::nullopt;
    // float, as the typed value always was; 0 Hz gives -inf and lands on the bottom index.
    const float a = float(std::log(*v * scale / 1000.0) / std::log(std::pow(2.0, 1.0 / 30)) + 170);
    int n = 0;
    // Both ends are handled before the int conversion, which infinity would make undefined. In
    // between, a fraction of exactly one half rounds down.
    if (std::isnan(a) || a < 0)
        n = 0;
    else if (a > 300)
        n = 300;
    else {
        n = int(a);
        if (a - float(n) > 0.5f) ++n;
    }
    return std::clamp(n, kFreqIndexMin, kFreqIndexMax) - kFreqIndexAt1kHz;
}

std::optional<int> ParseQEntry(const std::string& text) {
    if (!PlainPositiveNumberText(text)) return std::nullopt;
    auto v = Number(text);
    if (!v) return std::nullopt;
    // Limiting first means 0.0 is looked up as 0.4 and 500 as 128.
    const double q = std::clamp(*v, 0.4, 128.0);
    return std::clamp(IndexOfQ(q), 0, kQIndexMax);
}

std::optional<int> ParseGainEntry(std::string text, bool halfDbSteps) {
    StripUnit(text, {"DB", "Db", "dB", "db"});
    // A misplaced minus, as in "5-3", passes this test and is refused by Number.
    if (text.empty() || text == "-" || text == "." || !OnlyChars(text, "0123456789.,-") ||
        std::count(text.begin(), text.end(), '.') > 1 ||
        std::count(text.begin(), text.end(), '-') > 1)
        return std::nullopt;
    if (const size_t dot = text.find('.'); dot != std::string::npos) {
        if (dot + 1 >= text.size()) return std::nullopt; // "3." says nothing after the point
        text.resize(dot + 2);                            // one decimal: 3.25 is 3.2
    }
    auto v = Number(text);
    if (!v) return std::nullopt;
    double dB = std::clamp(*v, -12.0, 12.0);
    if (!halfDbSteps) return PeqGainPosition(dB, 10);
    // Half-dB editor: x.0-x.4 keeps the integer part; x.5-x.9 stays and truncates to x.5.
    const size_t dot = text.find('.');
    // The character after the point exists because text ending in a point was refused above. "3.4"
    // becomes 3 dB, position 6; "3.7" gives 7.4, cut to position 7, which is 3.5 dB.
    if (dot != std::string::npos && text[dot + 1] <= '4') dB = std::trunc(dB);
    return PeqGainPosition(dB, 2);
}

} // namespace kv90
