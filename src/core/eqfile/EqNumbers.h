// Numbers as measurement and equaliser programs print them in any locale: "63.0", "63,0",
// "1,000" (English grouping), "1.000" (German grouping), "1'000" and "1 000" (a no-break
// space between the groups).
//
// A lone separator followed by exactly three digits ("1,000", "2.500") could be either a
// decimal mark or a group separator. The decimal mark the rest of the line (or, failing
// that, the rest of the file) uses decides; with no such hint a comma groups (English
// programs print 1,000 Hz) and a point is a decimal mark.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kv90 {

// What a number's own spelling says about the decimal mark: '.', ',' or 0 for nothing.
// "63,0" says ',', "1,000.5" says '.', "1.000.000" says ',', "1,000" and "63" say nothing.
char DecimalMarkOf(std::string_view token);

// The value of a number token: an optional sign, digits and separators. decimalHint is the
// mark the surroundings use ('.', ',' or 0) and settles only the ambiguous spelling.
// Nothing for text that is not a number or not finite.
std::optional<double> ReadEqNumber(std::string_view token, char decimalHint);

// The line with every no-break, narrow no-break or thin space between two digits turned
// into an apostrophe (a group separator) and every other one into a plain space.
std::string NormaliseEqSpaces(std::string_view line);

// printf into a string, for the short lines the EQ files and reports are made of (at most 255
// characters; longer output is cut).
std::string FormatEqLine(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

} // namespace kv90
