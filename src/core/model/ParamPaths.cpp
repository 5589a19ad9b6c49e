/*
 * Resolves the names and values a user types against the parameter table. ExpandPaths turns paths
 * and patterns into row pointers, and ParseStoredValue turns a text into the stored integer for
 * one such row. Both answer with a Result whose failure carries a message fit to show. In
 * ExpandPaths the first bad entry ends the call, so a caller gets the complete list or none of it.
 */
#include "model/ParamPaths.h"

#include "model/ParamText.h"

#include <set>

namespace kv90 {

namespace {

std::string Trim(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t") - b + 1));
}

// The stored integer of a raw value, if the text is one.
std::optional<int> RawInteger(std::string_view text) {
    const std::string t = Trim(text);
    size_t i = t.size() > 0 && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // A sign alone or an empty text is no number. At most six digits keep std::stoi from
    // overflowing: "+12" gives 12, "1234567" gives nothing.
    if (i == t.size() || t.size() - i > 6) return std::nullopt;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return std::nullopt;
    return std::stoi(t);
}

std::string WithHint(std::string message, std::string_view hint) {
    if (!hint.empty()) message += "; " + std::string(hint);
    return message;
}

} // namespace

bool HeldByBox(const ParamRow& row) {
    return !row.field.empty();
}

Result<std::vector<const ParamRow*>> ExpandPaths(const std::vector<std::string>& patterns,
                                                 std::string_view listHint) {
    using R = Result<std::vector<const ParamRow*>>;
    std::vector<const ParamRow*> rows;
    // Overlapping entries are common: "mic.*" followed by "mic.volume" yields mic.volume once, at
    // the place the pattern put it.
    std::set<const ParamRow*> seen;
    for (const std::string& p : patterns) {
        std::vector<const ParamRow*> found;
        if (p.find('*') != std::string::npos) {
            for (const ParamRow* r : ParamTable::Get().Match(p))
                if (HeldByBox(*r)) found.push_back(r);
            // Also reached when the pattern fits only rows the box does not keep, such as one
            // ending in ".bypass".
            if (found.empty())
                return R::Fail(WithHint("'" + p + "' matches no parameter", listHint));
        } else {
            const ParamRow* r = ParamTable::Get().Find(p);
            if (!r) return R::Fail(WithHint("'" + p + "' is no parameter", listHint));
            if (!HeldByBox(*r))
                return R::Fail(p + ": the box keeps no band bypass (the editor sends a flat band "
                                   "while it is on); set the band's gain instead");
            found.push_back(r);
        }
        for (const ParamRow* r : found)
            if (seen.insert(r).second) rows.push_back(r);
    }
    return rows;
}

Result<int> ParseStoredValue(const ParamRow& row, std::string_view text, bool raw,
                             std::string_view rawName) {
    if (raw) {
        // The text is echoed as typed in the error, while the check works on the trimmed number.
        const auto v = RawInteger(text);
        if (!v || *v < row.min || *v > row.max)
            return Result<int>::Fail(row.path + ": '" + std::string(text) +
                                     "' is not a stored value; " + std::string(rawName) +
                                     " takes " + std::to_string(row.min) + ".." +
                                     std::to_string(row.max));
        return *v;
    }
    const ParsedValue p = ParseValueText(row.display, text, row.min, row.max);
    if (!p.stored) return Result<int>::Fail(row.path + ": " + p.error);
    return *p.stored;
}

} // namespace kv90
