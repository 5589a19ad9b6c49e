// Parameters named the way people and programs name them: paths and patterns ('*' within a
// segment) turned into rows of the parameter table, and typed values into stored values.
// The command-line tool and the venue controller share these so a path or a value means the
// same everywhere.
#pragma once

#include "model/ParamTable.h"
#include "model/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv90 {

// The box keeps the row's value (the editor's band bypass flags it does not).
bool HeldByBox(const ParamRow& row);

// Paths and patterns to rows, in the order given, each row once. Patterns skip the rows the
// box does not keep; a path naming one is refused. `listHint` ends the message of an unknown
// path ("'kv90mix params' lists them").
Result<std::vector<const ParamRow*>> ExpandPaths(const std::vector<std::string>& patterns,
                                                 std::string_view listHint = {});

// A typed value in the row's units (or, with `raw`, a stored integer) to the stored value,
// checked against the row's range; the error names the path and the range (and `rawName`,
// how the caller asked for stored integers: "--raw").
Result<int> ParseStoredValue(const ParamRow& row, std::string_view text, bool raw,
                             std::string_view rawName = "raw");

} // namespace kv90
