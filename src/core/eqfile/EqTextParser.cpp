/*
 * Turns the text of a filter list into an EqText in two passes. The first splits the text into
 * lines, classifies each by what stands before its colon and cuts filter and preamp lines into
 * tokens; the second reads their values. The passes are separate because a number alone may not
 * show which decimal mark it uses, so the votes of the whole list are gathered before any value is
 * read. A refused line becomes an error and reading goes on with the next, so one run reports on
 * the whole list.
 */
#include "eqfile/EqTextParser.h"

#include "eqfile/EqNumbers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace kv90 {

namespace {

// Changes ASCII letters only and keeps the length, so a suffix found in the result can be cut from
// the original by the same count.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// The '\r' covers lines that end in CR LF, as ParseEqText splits at '\n' alone. The result points
// into the caller's text and is empty when there is nothing but white space.
std::string_view Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r\f\v");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t\r\f\v");
    return s.substr(first, last - first + 1);
}

// Runs of spaces and tabs count as one gap, so "ON  PK Fc 100 Hz" gives five tokens. They are
// copies and outlive the line they came from.
std::vector<std::string> Tokens(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t')
            ++i;
        if (i > start) out.emplace_back(s.substr(start, i - start));
    }
    return out;
}

// What a line is, from the text before its first colon.
struct Head {
    enum Kind { Blank, Comment, Preamp, Filter, BadFilterNumber, Command, Text } kind = Text;
    std::string key;       // the word before the colon, for Command
    std::string_view rest; // after the colon
};

// Expects a trimmed line, as '#' is looked for in the first character only. The rest field points
// into the caller's text and must be used before that text moves. A line without a colon stays
// Text.
Head HeadOf(std::string_view line) {
    Head h;
    if (line.empty()) {
        h.kind = Head::Blank;
        return h;
    }
    if (line[0] == '#') {
        h.kind = Head::Comment;
        return h;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return h;
    const std::string key = Upper(Trim(line.substr(0, colon)));
    h.rest = line.substr(colon + 1);
    if (key == "PREAMP") {
        h.kind = Head::Preamp;
    } else if (key.rfind("FILTER", 0) == 0) {
        // "Filter:", "Filter 3:", "Filter  12:"
        const std::string_view number = Trim(std::string_view(key).substr(6));
        // The search finds nothing in an empty string either, so a bare "Filter:" counts as a
        // filter. "Filter 3a:" leaves "3A" and "Filters:" leaves "S", and both are bad numbers.
        h.kind = number.find_first_not_of("0123456789") == std::string_view::npos
                     ? Head::Filter
                     : Head::BadFilterNumber;
        // Taken from the line rather than from the upper-case key, so the error quotes what was
        // written.
        h.key = std::string(Trim(line.substr(0, colon)));
    } else if (!key.empty() && key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-") ==
                                   std::string::npos) {
        // A key with other characters, such as "a/b:", or an empty one stays Text and gets the
        // general error.
        h.kind = Head::Command;
        h.key = std::string(Trim(line.substr(0, colon)));
    }
    return h;
}

// The decimal mark the numbers of some lines agree on, or 0.
struct MarkVotes {
    int dots = 0, commas = 0;
    void Count(const std::vector<std::string>& tokens) {
        for (const std::string& t : tokens) {
            const char m = DecimalMarkOf(t);
            dots += m == '.';
            commas += m == ',';
        }
    }
    // One vote for the other mark is enough to spoil the agreement: three dots and one comma give
    // 0, not '.'.
    char Mark() const {
        if (dots && !commas) return '.';
        if (commas && !dots) return ',';
        return 0;
    }
};

// One filter type as written in a list. In a row with a refusal the kind and order are fillers:
// Read returns the refusal before it looks at them.
struct TypeInfo {
    const char* name;
    EqFilterKind kind;
    bool centre;         // shelf set by its midpoint
    int order;           // pass filters
    bool needsQ;         // HPQ, LPQ
    const char* refusal; // not a filter the box has
};

// Names must be in upper case, since TypeOf compares them with an upper-case token. Several names
// may share one meaning.
constexpr TypeInfo kTypes[] = {
    {"PK", EqFilterKind::Peak, false, 2, false, nullptr},
    {"PEQ", EqFilterKind::Peak, false, 2, false, nullptr},
    {"MODAL", EqFilterKind::Peak, false, 2, false, nullptr},
    {"LS", EqFilterKind::LowShelf, false, 2, false, nullptr},
    {"LSQ", EqFilterKind::LowShelf, false, 2, false, nullptr},
    {"LSC", EqFilterKind::LowShelf, true, 2, false, nullptr},
    {"HS", EqFilterKind::HighShelf, false, 2, false, nullptr},
    {"HSQ", EqFilterKind::HighShelf, false, 2, false, nullptr},
    {"HSC", EqFilterKind::HighShelf, true, 2, false, nullptr},
    {"HP", EqFilterKind::HighPass, false, 2, false, nullptr},
    {"HPQ", EqFilterKind::HighPass, false, 2, true, nullptr},
    {"HP1", EqFilterKind::HighPass, false, 1, false, nullptr},
    {"LP", EqFilterKind::LowPass, false, 2, false, nullptr},
    {"LPQ", EqFilterKind::LowPass, false, 2, true, nullptr},
    {"LP1", EqFilterKind::LowPass, false, 1, false, nullptr},
    {"NO", EqFilterKind::Peak, false, 0, false, "a notch filter (NO)"},
    {"AP", EqFilterKind::Peak, false, 0, false, "an all-pass filter (AP)"},
    {"BP", EqFilterKind::Peak, false, 0, false, "a band-pass filter (BP)"},
    {"IIR", EqFilterKind::Peak, false, 0, false, "a filter given by coefficients (IIR)"},
};

const TypeInfo* TypeOf(const std::string& upper) {
    for (const TypeInfo& t : kTypes)
        if (upper == t.name) return &t;
    return nullptr;
}

bool IsShelf(EqFilterKind k) {
    return k == EqFilterKind::LowShelf || k == EqFilterKind::HighShelf;
}

// Reads the filter line's fields; returns the reason it is refused, or "" when it is a filter
// (or an empty "None" entry, which leaves `filter` untouched and sets `empty`).
class FilterLineReader {
  public:
    // The tokens are held by reference and must outlive the reader.
    FilterLineReader(const std::vector<std::string>& tokens, char hint) : t_(tokens), hint_(hint) {}

    // Fills f as the checks go, so after a refusal f may be half set and must be dropped, as
    // ParseEqText does.
    std::string Read(EqFilter& f, bool& empty) {
        if (t_.empty()) return "no ON or OFF and no filter type after 'Filter:'";
        const std::string onOff = Upper(t_[0]);
        if (onOff != "ON" && onOff != "OFF") return "expected ON or OFF, found '" + t_[0] + "'";
        f.on = onOff == "ON";
        if (t_.size() < 2) return "no filter type after " + onOff;
        const std::string type = Upper(t_[1]);
        i_ = 2;
        if (type == "NONE") {
            if (i_ < t_.size()) return "unexpected '" + t_[i_] + "' after None";
            empty = true;
            return {};
        }
        const TypeInfo* info = TypeOf(type);
        if (!info) return "unknown filter type '" + t_[1] + "'";
        if (info->refusal) return std::string(info->refusal) + " is not a filter the box has";
        f.type = type;
        f.kind = info->kind;
        f.centreFrequency = info->centre;
        f.order = info->order;

        std::optional<double> slope, freq, gain, q, bw;
        if (auto s = SlopeAfterType(); s) {
            if (!IsShelf(f.kind)) return "a slope is given, but " + type + " is not a shelf";
            // SlopeAfterType returns 0 for an unreadable number, and a written "0dB" gives 0 as
            // well, so both end here. The type is t_[1], which makes t_[2] the slope's own token.
            if (!*s) return "'" + t_[2] + "' is not a slope in dB";
            slope = *s;
        }
        // Fields may come in any order. Value moves i_ past the name, the number and the unit, so
        // each round either advances or returns an error.
        while (i_ < t_.size()) {
            const std::string key = Upper(t_[i_]);
            std::string why;
            if (key == "FC") {
                why = Value(freq, "Fc", {{"HZ", 1.0}, {"KHZ", 1000.0}});
            } else if (key == "GAIN") {
                why = Value(gain, "Gain", {{"DB", 1.0}});
            } else if (key == "Q") {
                why = Value(q, "Q", {});
            } else if (key == "BW" && i_ + 1 < t_.size() && Upper(t_[i_ + 1]) == "OCT") {
                // Value skips one token for the field's name, so i_ must stand on the second word:
                // in "BW Oct 1.5" it goes from BW to Oct here, and Value then finds 1.5.
                ++i_;
                why = Value(bw, "BW Oct", {});
            } else {
                return "unexpected '" + t_[i_] + "'";
            }
            if (!why.empty()) return why;
        }

        // Far beyond any equaliser: refused rather than carried into curves that overflow.
        if (!freq) return "no frequency (Fc)";
        // Written as a negated comparison because that also refuses NaN, which a test for <= 0
        // would let through.
        if (!(*freq > 0)) return "the frequency must be above 0 Hz";
        if (*freq > 1e6) return "the frequency lies beyond 1 MHz";
        if (gain && std::abs(*gain) > 100) return "the gain lies beyond 100 dB";
        f.freqHz = *freq;
        if (q && !(*q > 0)) return "Q must be above 0";
        if (bw && !(*bw > 0)) return "the bandwidth must be above 0 octaves";
        // Each of the three settles Q by itself, so two of them could contradict each other.
        const int given = int(q.has_value()) + int(bw.has_value()) + int(slope.has_value());
        if (given > 1) return "give one of Q, bandwidth or slope, not several";

        switch (f.kind) {
        case EqFilterKind::Peak:
            if (!gain) return "a peak filter needs a gain";
            if (!q && !bw) return "a peak filter needs a Q or a bandwidth (BW Oct)";
            f.gainDb = *gain;
            f.q = q ? *q : QOfBandwidthOctaves(*bw);
            f.qGiven = true;
            break;
        case EqFilterKind::LowShelf:
        case EqFilterKind::HighShelf:
            if (!gain) return "a shelf filter needs a gain";
            if (bw) return "a shelf takes a Q or a slope, not a bandwidth";
            // Must come before QOfShelfSlope, which divides by the slope. Above 12 the value under
            // its root can turn negative: 24 dB per octave with 40 dB of gain gives 10.1 * -0.5 +
            // 2 = -3.05.
            if (slope && !(*slope > 0 && *slope <= 12))
                return "a shelf slope must lie above 0 and at most 12 dB per octave (the box's "
                       "shelves are second order)";
            f.gainDb = *gain;
            f.q = q ? *q : slope ? QOfShelfSlope(*slope, *gain) : kButterworthQ;
            // A Q worked out from a slope counts as given; false marks the Butterworth default.
            f.qGiven = q || slope;
            break;
        case EqFilterKind::HighPass:
        case EqFilterKind::LowPass:
            // A gain of 0 has no effect, so it is accepted and ignored.
            if (gain && *gain != 0) return type + " has no gain";
            if (bw) return type + " takes a Q, not a bandwidth";
            if (f.order == 1 && q) return type + " is first order and takes no Q";
            if (info->needsQ && !q) return type + " needs a Q";
            f.q = q ? *q : kButterworthQ;
            f.qGiven = q.has_value();
            break;
        }
        // Tests the final Q, so a derived one is covered too: a bandwidth of 30 octaves gives
        // about 0.00003 and is refused. A bandwidth so large that exp2 overflows gives NaN, which
        // this form of the test refuses as well.
        if (!(f.q >= 1e-4 && f.q <= 1e4)) return "Q lies outside 0.0001 to 10000";
        return {};
    }

  private:
    struct Unit {
        const char* name; // upper case
        double scale;
    };

    // "6dB" or "12 dB" straight after the type. Nothing when there is no slope; a value of 0
    // when the token looks like one but is not a number.
    std::optional<double> SlopeAfterType() {
        if (i_ >= t_.size()) return std::nullopt;
        std::string token = t_[i_];
        const std::string upper = Upper(token);
        size_t used = 1;
        // The length test keeps a lone "dB" from counting as a slope with no number. "12dB" is cut
        // to "12" and uses one token.
        if (upper.size() > 2 && upper.ends_with("DB")) {
            token.resize(token.size() - 2);
        } else if (i_ + 1 < t_.size() && Upper(t_[i_ + 1]) == "DB" &&
                   upper.find_first_of("0123456789") != std::string::npos) {
            // Number and unit stand apart, as in "12 dB", so both tokens are used up. The digit
            // test keeps a field name followed by a stray "dB" from being read as a slope.
            used = 2;
        } else {
            return std::nullopt;
        }
        const auto v = ReadEqNumber(token, hint_);
        i_ += used;
        return v ? *v : 0.0;
    }

    // The number after a field name, with its optional unit (attached or the next token).
    std::string Value(std::optional<double>& out, const char* name,
                      std::initializer_list<Unit> units) {
        // A field holds a value only after an earlier successful read, which makes this the test
        // for duplicates.
        if (out) return std::string(name) + " is given twice";
        ++i_;
        if (i_ >= t_.size()) return std::string("no value after ") + name;
        // Kept whole for the error message, since token may lose its unit below.
        const std::string written = t_[i_++];
        std::string token = written;
        double scale = 1.0;
        bool attached = false;
        const std::string upper = Upper(token);
        for (const Unit& u : units) {
            const std::string_view n(u.name);
            // The character before the unit must be a digit. "1kHz" also ends in "HZ", but a K
            // stands before it, so that unit is passed over and "KHZ" matches: 1 * 1000 = 1000.
            if (upper.size() > n.size() && upper.ends_with(n) &&
                (upper[upper.size() - n.size() - 1] >= '0' &&
                 upper[upper.size() - n.size() - 1] <= '9')) {
                token.resize(token.size() - n.size());
                scale = u.scale;
                attached = true;
                break;
            }
        }
        // Looks ahead only when no unit was attached, so in "100Hz Hz" the second unit is left
        // over and Read refuses it. With no unit at all the scale stays 1.
        if (!attached && i_ < t_.size()) {
            const std::string next = Upper(t_[i_]);
            for (const Unit& u : units)
                if (next == u.name) {
                    scale = u.scale;
                    ++i_;
                    break;
                }
        }
        const auto v = ReadEqNumber(token, hint_);
        if (!v) return std::string(name) + " '" + written + "' is not a number";
        out = *v * scale;
        return {};
    }

    const std::vector<std::string>& t_;
    char hint_;
    // The next unread token, moved on by Read and both helpers.
    size_t i_ = 0;
};

} // namespace

double QOfBandwidthOctaves(double octaves) {
    // r is the ratio of the upper to the lower band edge. One octave gives r = 2 and Q = 1.414;
    // two octaves give r = 4 and Q = 2 / 3 = 0.667.
    const double r = std::exp2(octaves);
    return std::sqrt(r) / (r - 1);
}

double QOfShelfSlope(double slopeDbPerOctave, double gainDb) {
    const double s = slopeDbPerOctave / 12.0;
    const double a = std::pow(10.0, gainDb / 40.0);
    // a + 1 / a is the same for a gain and its negative, so a boost and the equal cut get the same
    // Q. At 6 dB per octave and a gain near 0, s = 0.5 and a = 1, so Q = 1 / sqrt(2 * 1 + 2) =
    // 0.5.
    return 1.0 / std::sqrt((a + 1 / a) * (1 / s - 1) + 2);
}

EqText ParseEqText(std::string_view text) {
    EqText out;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // UTF-8 byte order mark

    struct Line {
        int number;
        std::string text;
        Head head;
        std::vector<std::string> tokens;
    };
    std::vector<Line> lines;
    int number = 0;
    // The <= lets the last line be read without a closing '\n': in "a\nb" the lines start at 0 and
    // 2, and at = 4 ends the loop. A closing '\n' adds one blank line, which is ignored.
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        std::string lineText = NormaliseEqSpaces(Trim(text.substr(at, end - at)));
        Head head = HeadOf(lineText);
        std::vector<std::string> tokens;
        // Other lines get no tokens, so numbers in notes and comments cast no vote on the decimal
        // mark.
        if (head.kind == Head::Filter || head.kind == Head::Preamp) tokens = Tokens(head.rest);
        head.rest = {}; // a view into lineText, which is about to move
        lines.push_back({number, std::move(lineText), std::move(head), std::move(tokens)});
        at = end + 1;
    }

    // The measurement programs' list begins with this heading; the lines up to the first
    // filter are its free-text heading.
    for (const Line& l : lines)
        if (l.head.kind != Head::Blank) {
            // Only the first line that isn't blank can be the heading, hence the break right
            // after.
            if (Upper(l.text) == "FILTER SETTINGS FILE") out.format = EqFormat::Rew;
            break;
        }

    MarkVotes fileVotes;
    for (const Line& l : lines)
        fileVotes.Count(l.tokens);
    const char fileMark = fileVotes.Mark();

    // Set by any Filter line, even a refused one. From then on free text is an error in a list
    // with the heading too.
    bool seenFilter = false;
    for (const Line& l : lines) {
        MarkVotes lineVotes;
        lineVotes.Count(l.tokens);
        // A line that agrees with itself goes by its own mark; one with no votes or mixed votes
        // falls back on the file's.
        const char hint = lineVotes.Mark() ? lineVotes.Mark() : fileMark;
        auto fail = [&](std::string reason) {
            out.errors.push_back({l.number, std::move(reason)});
        };
        switch (l.head.kind) {
        case Head::Blank:
        case Head::Comment:
            break;
        case Head::Preamp: {
            const auto& t = l.tokens;
            // Accepts "-3", "-3dB" and "-3 dB"; a further token makes the line an error.
            const bool shape = (t.size() == 2 && Upper(t[1]) == "DB") || t.size() == 1;
            std::string value = t.empty() ? "" : t[0];
            if (t.size() == 1 && Upper(value).ends_with("DB")) value.resize(value.size() - 2);
            const auto v = shape ? ReadEqNumber(value, hint) : std::nullopt;
            if (!v) {
                fail("expected a gain in dB after 'Preamp:'");
                break;
            }
            // Several preamp lines add up: -3 and -2 give -5 dB.
            out.preampDb += *v;
            ++out.preampLines;
            break;
        }
        case Head::Filter: {
            seenFilter = true;
            EqFilter f;
            f.line = l.number;
            bool empty = false;
            std::string why = FilterLineReader(l.tokens, hint).Read(f, empty);
            if (!why.empty())
                fail(std::move(why));
            else if (empty)
                ++out.emptyFilters;
            else
                out.filters.push_back(std::move(f));
            break;
        }
        case Head::BadFilterNumber:
            fail("'" + l.head.key + ":' is not a filter number");
            break;
        case Head::Command:
            if (out.format == EqFormat::Rew && !seenFilter) break; // "Notes:", "Dated:"
            fail("'" + l.head.key + ":' lines are not imported; only Preamp and Filter lines are");
            break;
        case Head::Text:
            if (out.format == EqFormat::Rew && !seenFilter) break;
            fail("not a Filter or Preamp line");
            break;
        }
    }
    if (out.errors.empty() && out.filters.empty() && out.emptyFilters == 0)
        out.errors.push_back({0, "no Filter lines"});
    return out;
}

} // namespace kv90
