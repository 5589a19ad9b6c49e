/*
 * Lists the parameter table, turns PATH=VALUE words into stored values, and prints or compares
 * parameter values. Everything runs on the rows of ParamTable: a row gives the range, the display
 * form and a read function that takes a model, so images are first placed in a model to be read.
 * DiffImages yields the differing rows and PrintDifferences writes them. UnitDiff applies the same
 * comparison to each pair of records in two unit files. Values are compared as stored integers and
 * turned into text for display.
 */
#include "ParamCommands.h"

#include "FileCommands.h"
#include "Json.h"
#include "model/BoxText.h"
#include "model/LUnitControl.h"
#include "model/ParamPaths.h"
#include "model/ParamText.h"
#include "model/PresetFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace kv90::cli {

namespace {

std::string TrimBlanks(const std::string& s) {
    // A string of blanks alone returns here, so the second search below is sure to find a
    // character.
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}


} // namespace

const char* KindName(ParamKind kind) {
    switch (kind) {
    case ParamKind::Number:
        return "number";
    case ParamKind::Choice:
        return "choice";
    case ParamKind::Switch:
        return "switch";
    }
    // Reached for a value outside the enumerators, so a caller gets an empty string and not a null
    // pointer.
    return "";
}

// A number shows its two ends. The other kinds list the text of each stored value from min to max,
// both included, so their range has to stay short.
std::string ValuesText(const ParamRow& r) {
    if (r.kind == ParamKind::Number)
        return ValueText(r.display, r.min) + " to " + ValueText(r.display, r.max);
    std::string values;
    for (int v = r.min; v <= r.max; ++v)
        values += (v == r.min ? "" : ", ") + ValueText(r.display, v);
    return values;
}

// Derives the step from the values themselves: each stored value is converted to its physical one,
// then the sequence is tested for equal differences and after that for equal ratios. Values 0,
// 0.5, 1 give a step of 0.5 with the unit; 20, 40, 80 fail the first test and give "x" with the
// ratio 2. Empty means no single step describes the row.
std::string StepText(const ParamRow& r) {
    if (r.kind != ParamKind::Number || r.max <= r.min) return {};
    std::vector<double> p;
    for (int v = r.min; v <= r.max; ++v) {
        const auto x = PhysicalOf(r.display, v);
        // One stored value without a physical meaning is enough to give up on a step for the whole
        // row.
        if (!x) return {};
        p.push_back(*x);
    }
    if (p.size() < 2) return {};
    const double first = p[1] - p[0];
    // The counter i starts at 0 and is raised before use, so it indexes the element under test,
    // beginning with p[1]. The tolerance is 1e-6 for steps up to 1 and grows with larger steps,
    // which absorbs floating-point rounding.
    const bool even = std::all_of(p.begin() + 1, p.end(), [&, i = size_t(0)](double) mutable {
        ++i;
        return std::abs((p[i] - p[i - 1]) - first) <= 1e-6 * std::max(1.0, std::abs(first));
    });
    const std::string unit(UnitOf(r.display));
    if (even) return NumberText(first) + unit;
    // Ratios need positive values; this check also keeps the division below from dividing by zero.
    if (p[0] <= 0) return {};
    const double ratio = p[1] / p[0];
    // Each ratio may differ from the first by a thousandth of it, so a first ratio of 2 accepts
    // 1.998 to 2.002. That leaves room for tables of rounded values.
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i - 1] <= 0 || std::abs(p[i] / p[i - 1] - ratio) > 1e-3 * ratio) return {};
    return "x" + NumberText(ratio);
}

int ParamsList(bool json, std::ostream& out) {
    const auto& rows = ParamTable::Get().Rows();
    if (json) {
        nlohmann::ordered_json doc = nlohmann::ordered_json::array();
        for (const ParamRow& r : rows) {
            nlohmann::ordered_json row = {{"path", r.path},
                                          {"kind", KindName(r.kind)},
                                          {"values", ValuesText(r)},
                                          {"min", r.min},
                                          {"max", r.max},
                                          {"step", StepText(r)},
                                          {"unit", std::string(UnitOf(r.display))},
                                          {"default", ValueText(r.display, r.Default())},
                                          {"defaultStored", r.Default()},
                                          {"box", HeldByBox(r)}};
            // The key is present just for rows that belong to one output set, so its absence means
            // the row is tied to neither.
            if (r.set != OutputSet::None)
                row["outputSet"] = r.set == OutputSet::Voice ? "voice" : "dance";
            doc.push_back(row);
        }
        out << JsonText(doc) << "\n";
        return kExitOk;
    }
    out << "PATH  KIND  VALUES  STORED  STEP  DEFAULT\n";
    for (const ParamRow& r : rows) {
        const std::string step = StepText(r);
        out << r.path << "  " << KindName(r.kind) << "  " << ValuesText(r) << "  " << r.min << ".."
            << r.max << "  " << (step.empty() ? "-" : step) << "  "
            << ValueText(r.display, r.Default()) << (HeldByBox(r) ? "" : "  (editor only)") << "\n";
    }
    return kExitOk;
}

Result<std::vector<const ParamRow*>> ExpandPaths(const std::vector<std::string>& patterns) {
    return kv90::ExpandPaths(patterns, "'kv90mix params' lists them");
}

// One word can assign several rows, because its path may expand to more than one; the value is
// parsed again for each row, against that row's own rules. Order and duplicates are kept, so a
// later assignment to a row follows the earlier one. The first bad word or value fails the whole
// list and no partial result is returned.
Result<std::vector<Assignment>> ParseAssignments(const std::vector<std::string>& words, bool raw) {
    using R = Result<std::vector<Assignment>>;
    std::vector<Assignment> out;
    for (const std::string& word : words) {
        const size_t eq = word.find('=');
        // The split is at the first '=', so later ones belong to the value. A word such as "=3"
        // has no path and is refused here.
        if (eq == std::string::npos || eq == 0) return R::Fail("'" + word + "': give PATH=VALUE");
        const std::string path = TrimBlanks(word.substr(0, eq));
        const std::string text = word.substr(eq + 1);
        auto rows = ExpandPaths({path});
        if (!rows) return R::Fail(rows.error());
        for (const ParamRow* r : rows.value()) {
            auto stored = ParseStoredValue(*r, text, raw, "--raw");
            if (!stored) return R::Fail(stored.error());
            out.push_back({r, stored.value()});
        }
    }
    return out;
}

std::string ShownValue(const ParamRow& row, int stored, bool raw) {
    return raw ? std::to_string(stored) : ValueText(row.display, stored);
}

// The raw flag affects the text lines; JSON entries come from ValueJson, which is not given it.
void PrintValues(const LUnitControl& model, const std::vector<const ParamRow*>& rows, bool raw,
                 bool json, std::ostream& out) {
    if (json) {
        nlohmann::ordered_json doc = nlohmann::ordered_json::array();
        for (const ParamRow* r : rows)
            doc.push_back(ValueJson(*r, r->read(model)));
        out << JsonText(doc) << "\n";
        return;
    }
    for (const ParamRow* r : rows)
        out << r->path << " = " << ShownValue(*r, r->read(model), raw) << "\n";
}

// Compares in table order and keeps the stored value from each side. The result points at the
// table's own rows, so it relies on the table outliving it.
std::vector<PathDifference> DiffImages(const UnitImage& a, const UnitImage& b) {
    LUnitControl ma, mb;
    ma.image = a;
    mb.image = b;
    std::vector<PathDifference> out;
    for (const ParamRow& r : ParamTable::Get().Rows()) {
        // Rows the box does not hold are editor settings, and no difference between boxes should
        // come from them.
        if (!HeldByBox(r)) continue;
        const int x = r.read(ma), y = r.read(mb);
        if (x != y) out.push_back({&r, x, y});
    }
    return out;
}

// An empty list prints "[]" as JSON and "no differences" as text.
void PrintDifferences(const std::vector<PathDifference>& diffs, bool json, std::ostream& out) {
    if (json) {
        nlohmann::ordered_json doc = nlohmann::ordered_json::array();
        for (const PathDifference& d : diffs)
            doc.push_back({{"path", d.row->path},
                           {"a", ValueJson(*d.row, d.a)},
                           {"b", ValueJson(*d.row, d.b)}});
        out << JsonText(doc) << "\n";
        return;
    }
    for (const PathDifference& d : diffs)
        out << d.row->path << ": " << ValueText(d.row->display, d.a) << " -> "
            << ValueText(d.row->display, d.b) << "\n";
    if (diffs.empty()) out << "no differences\n";
}

namespace {

// Skips the record's byte 0, so image byte 0 comes from record byte 1. At most kImageSize bytes
// are copied, and a shorter record leaves the rest zero. The record must not be empty, or size() -
// 1 would wrap around; UnitDiff passes records that are in use.
UnitImage ImageOfRecord(const Bytes& record) {
    UnitImage image{};
    std::copy_n(record.begin() + 1, std::min(record.size() - 1, kImageSize), image.Bytes().begin());
    return image;
}

} // namespace

int UnitDiff(const std::string& fileA, const std::string& fileB, bool json, std::ostream& out,
             std::ostream& err) {
    auto a = ReadUnitFile(fileA);
    if (!a) {
        err << "kv90mix: " << fileA << ": " << a.error() << "\n";
        return kExitUsage;
    }
    auto b = ReadUnitFile(fileB);
    if (!b) {
        err << "kv90mix: " << fileB << ": " << b.error() << "\n";
        return kExitUsage;
    }
    const UnitFileContent& ua = a.value();
    const UnitFileContent& ub = b.value();
    bool differ = ua.systemBlock != ub.systemBlock;
    nlohmann::ordered_json presets = nlohmann::ordered_json::array();
    if (!json && differ) out << "system block differs\n";
    // Runs to the longer list. A record past the end of one file counts as unused there: with 16
    // and 20 records, a used record 18 is reported as being in one file.
    const size_t n = std::max(ua.records.size(), ub.records.size());
    for (size_t k = 0; k < n; ++k) {
        const bool inA = k < ua.records.size() && UnitRecordInUse(ua.records[k]);
        const bool inB = k < ub.records.size() && UnitRecordInUse(ub.records[k]);
        if (!inA && !inB) continue;
        const std::string key = k < 16 ? PresetKeyText(int(k + 1)) : "#" + std::to_string(k + 1);
        nlohmann::ordered_json entry = {{"preset", key}};
        // Exactly one side has the record, so there is nothing to compare it with, and its
        // parameters are not listed.
        if (inA != inB) {
            differ = true;
            if (json) {
                entry["only"] = inA ? "a" : "b";
                presets.push_back(entry);
            } else {
                out << key << ": only in " << (inA ? fileA : fileB) << "\n";
            }
            continue;
        }
        const std::string nameA = UnitRecordName(ua.records[k]);
        const std::string nameB = UnitRecordName(ub.records[k]);
        const auto diffs = DiffImages(ImageOfRecord(ua.records[k]), ImageOfRecord(ub.records[k]));
        // The name is checked apart from the parameters, so a renamed but otherwise equal preset
        // still counts as different; in JSON its "differences" array is then empty.
        if (diffs.empty() && nameA == nameB) continue;
        differ = true;
        if (json) {
            if (nameA != nameB) entry["name"] = {{"a", TextValue(nameA)}, {"b", TextValue(nameB)}};
            // PrintDifferences writes to a stream, so its JSON is captured and parsed back. That
            // keeps these entries in the same shape as the plain image comparison.
            std::ostringstream list;
            PrintDifferences(diffs, true, list);
            entry["differences"] = nlohmann::ordered_json::parse(list.str());
            presets.push_back(entry);
            continue;
        }
        if (nameA != nameB)
            out << key << ": name \"" << EscapedText(nameA) << "\" -> \"" << EscapedText(nameB)
                << "\"\n";
        for (const PathDifference& d : diffs)
            out << key << ": " << d.row->path << ": " << ValueText(d.row->display, d.a) << " -> "
                << ValueText(d.row->display, d.b) << "\n";
    }
    if (json) {
        const nlohmann::ordered_json doc = {
            {"systemBlockDiffers", ua.systemBlock != ub.systemBlock}, {"presets", presets}};
        out << JsonText(doc) << "\n";
    } else if (!differ) {
        out << "no differences\n";
    }
    return differ ? kExitDifferent : kExitOk;
}

} // namespace kv90::cli
