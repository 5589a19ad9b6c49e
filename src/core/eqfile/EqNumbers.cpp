/*
 * Reads numbers whose decimal mark and grouping may follow any locale. Analyse checks the spelling
 * and counts the separators; DecimalMarkOf uses that to tell what a token reveals about the
 * decimal mark, and ReadEqNumber to find the value, with the mark learnt elsewhere as a hint.
 * NormaliseEqSpaces belongs before both, because Analyse accepts an apostrophe between groups but
 * no space. Text that does not fit is refused rather than read in part.
 */
#include "eqfile/EqNumbers.h"

#include <charconv>
#include <cmath>

namespace kv90 {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Other(char mark) {
    return mark == '.' ? ',' : '.';
}

// The spelling of a number without its sign: digit runs joined by single separators.
struct Spelling {
    // Stays false on every early return of Analyse, so the other fields count only when it is
    // true.
    bool ok = false;
    int dots = 0, commas = 0, apostrophes = 0;
    char lastMark = 0;  // the last '.' or ','
    bool lone3 = false; // one '.' or ',' only, three digits after it, 1..3 (not 0..) before
};

// Expects the sign to be gone already. A leading mark as in ".5" is accepted, a trailing one is
// not, and an exponent such as "1e3" fails on its letter.
Spelling Analyse(std::string_view body) {
    Spelling s;
    if (body.empty()) return s;
    int digits = 0;
    char prev = 0;
    for (char c : body) {
        if (IsDigit(c)) {
            ++digits;
        } else if (c == '.' || c == ',' || c == '\'') {
            if (prev == '.' || prev == ',' || prev == '\'') return s; // "1,,0"
            if (c == '.') ++s.dots;
            if (c == ',') ++s.commas;
            if (c == '\'') ++s.apostrophes;
            if (c != '\'') s.lastMark = c;
        } else {
            return s;
        }
        prev = c;
    }
    if (digits == 0 || !IsDigit(body.back())) return s; // "." or "5,"
    if (s.dots + s.commas == 1 && s.apostrophes == 0) {
        const size_t at = body.find_first_of(".,");
        // "1,000" is ambiguous, but "0,125" and "1234,567" are not: no group starts with 0 or has
        // four digits. An apostrophe elsewhere in the number also settles it, as it already does
        // the grouping.
        s.lone3 = at >= 1 && at <= 3 && body[0] != '0' && body.size() - at - 1 == 3;
    }
    s.ok = true;
    return s;
}

// Integer groups joined by `group` must be 1..3 digits, then exactly 3 each.
bool GroupsValid(std::string_view whole, bool grouped) {
    if (!grouped) return true;
    size_t start = 0;
    bool first = true;
    // Runs one past the end so that the last group is measured too. "12.345.678" has groups of 2,
    // 3 and 3 and passes; "1234.567" fails on its first.
    for (size_t i = 0; i <= whole.size(); ++i) {
        if (i < whole.size() && IsDigit(whole[i])) continue;
        const size_t len = i - start;
        if (first ? (len < 1 || len > 3) : len != 3) return false;
        first = false;
        start = i + 1;
    }
    return true;
}

} // namespace

char DecimalMarkOf(std::string_view token) {
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
    const Spelling s = Analyse(token);
    if (!s.ok || s.dots + s.commas == 0) return 0;
    // With both marks present the later one starts the fraction: "1.000,5" says ','.
    if (s.dots && s.commas) return s.lastMark;
    // A repeated mark can only be grouping, so the decimal mark must be the other one. "1.10.2"
    // has a group of two digits and says nothing.
    if (s.dots + s.commas > 1) // only groups of one kind, unless it is a date or so
        return GroupsValid(token, true) ? Other(s.lastMark) : 0;
    return s.lone3 ? 0 : s.lastMark;
}

std::optional<double> ReadEqNumber(std::string_view token, char decimalHint) {
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        token.remove_prefix(1);
    }
    const Spelling s = Analyse(token);
    if (!s.ok) return std::nullopt;

    char decimal = 0; // the mark that starts the fraction, if any
    if (s.dots && s.commas) {
        decimal = s.lastMark;
        // A fraction starts only once, so "1.000,5,5" is refused.
        if ((decimal == '.' ? s.dots : s.commas) != 1) return std::nullopt;
    } else if (s.dots + s.commas == 1) {
        decimal = s.lastMark;
        if (s.lone3) {
            // "1,000" is 1000 with no hint or with '.', but 1 with ','. "2.500" is 2.5 unless the
            // hint is ',', which makes it 2500.
            if (decimalHint == Other(decimal) || (decimalHint == 0 && decimal == ','))
                decimal = 0; // a group separator after all
        }
    }
    // With no decimal mark the whole token is the integer part. This includes a repeated mark, so
    // "1.000.000" goes to the group check and becomes 1000000.
    const size_t at = decimal ? token.rfind(decimal) : std::string_view::npos;
    const std::string_view whole = token.substr(0, at);
    const std::string_view fraction =
        at == std::string_view::npos ? std::string_view() : token.substr(at + 1);
    // Grouping is allowed only before the decimal mark; "1.000'5" ends here.
    if (fraction.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const bool grouped = whole.find_first_not_of("0123456789") != std::string_view::npos;
    if (!GroupsValid(whole, grouped)) return std::nullopt;

    // Rebuilt with '.' and no separators because from_chars ignores the locale and knows no other
    // form. It also rejects a leading '+', which is why only the minus is put back.
    std::string plain;
    plain.reserve(token.size() + 2);
    if (negative) plain += '-';
    for (char c : whole)
        if (IsDigit(c)) plain += c;
    if (plain.empty() || plain == "-") plain += '0'; // ".5"
    if (!fraction.empty()) {
        plain += '.';
        plain += fraction;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // A value too large for a double sets ec and is refused like any other bad token.
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string NormaliseEqSpaces(std::string_view line) {
    // U+00A0 no-break space, U+202F narrow no-break space, U+2009 thin space, in UTF-8.
    static constexpr std::string_view kSpaces[] = {"\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size();) {
        size_t width = 0;
        const unsigned char lead = static_cast<unsigned char>(line[i]);
        if (lead == 0xC2 || lead == 0xE2) // only these bytes can start one of the spaces
            for (std::string_view sp : kSpaces)
                if (line.substr(i, sp.size()) == sp) width = sp.size();
        if (width == 0) {
            // Other characters that start with the same lead byte, such as the degree sign, are
            // copied byte by byte and stay intact.
            out += line[i++];
            continue;
        }
        // Looks back at the output and ahead in the input. "1 000 Hz" with no-break spaces becomes
        // "1'000 Hz", while two such spaces in a row fail the test and become plain spaces.
        const bool between = !out.empty() && IsDigit(out.back()) && i + width < line.size() &&
                             IsDigit(line[i + width]);
        out += between ? '\'' : ' ';
        i += width;
    }
    return out;
}

} // namespace kv90
