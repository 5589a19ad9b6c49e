// Parameters by name for the tool: the list of the parameter table, paths and patterns
// expanded, typed assignments checked, values printed, and two images compared path by path.
// Everything a parameter is (range, unit, texts) comes from the table (model/ParamTable.h).
#pragma once

#include "model/ParamJson.h"
#include "model/ParamPaths.h"
#include "model/ParamTable.h"
#include "model/Result.h"
#include "model/UnitImage.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace kv90::cli {

// "number", "choice" or "switch".
const char* KindName(ParamKind kind);
// The values a row takes: "-12.0dB to +12.0dB", or its choices "off, on".
std::string ValuesText(const ParamRow& row);
// One stored step in physical units ("0.1dB"), "1/30 octave"-like ratios as "x1.0234", or
// empty where the step is not even (named choices, uneven tables).
std::string StepText(const ParamRow& row);

// `kv90mix params [--json]`.
int ParamsList(bool json, std::ostream& out);

// Paths and patterns to rows (model/ParamPaths.h), the message of an unknown path pointing
// at `kv90mix params`.
Result<std::vector<const ParamRow*>> ExpandPaths(const std::vector<std::string>& patterns);

struct Assignment {
    const ParamRow* row = nullptr;
    int stored = 0;
};

// "PATH=VALUE" words (PATH may be a pattern) to stored values: typed values in the row's
// units, or stored integers with `raw`. The first bad word fails all, naming the path and
// its range.
Result<std::vector<Assignment>> ParseAssignments(const std::vector<std::string>& words, bool raw);

// A value as printed: the window's text, or the stored integer with `raw`.
std::string ShownValue(const ParamRow& row, int stored, bool raw);

// `kv90mix get` over a model that holds the box's parameters.
void PrintValues(const LUnitControl& model, const std::vector<const ParamRow*>& rows, bool raw,
                 bool json, std::ostream& out);

struct PathDifference {
    const ParamRow* row;
    int a, b;
};
// The rows the box keeps whose values differ between two images, in table order.
std::vector<PathDifference> DiffImages(const UnitImage& a, const UnitImage& b);
// "path: A -> B" lines, or "no differences"; as JSON an array of {path, a, b}.
void PrintDifferences(const std::vector<PathDifference>& diffs, bool json, std::ostream& out);

// `kv90mix unt diff A.unt B.unt [--json]`: per preset record, per path; 1 when they differ.
int UnitDiff(const std::string& a, const std::string& b, bool json, std::ostream& out,
             std::ostream& err);

} // namespace kv90::cli
