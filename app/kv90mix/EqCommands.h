// `kv90mix prs import-eq` and `kv90mix prs export-eq`: a channel's equaliser from and to the
// filter lists of room-measurement programs and system equalisers.
//
// Each command is parsed into a request first and run second, so the parsing can move to
// another argument parser without touching the work.
#pragma once

#include "eqfile/EqFilter.h"
#include "model/Result.h"
#include "model/UnitImage.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kv90::cli {

struct ImportEqRequest {
    std::string preset;        // IN.prs
    int channel = 0;           // --channel
    std::string from;          // --from FILE
    std::optional<HiMode> set; // --set; without it the set the preset selects
    std::string output;        // -o OUT.prs
    bool json = false;         // --json
};

struct ExportEqRequest {
    std::string preset;
    int channel = 0;
    std::optional<HiMode> set;
    EqFormat format = EqFormat::Apo; // --format apo|rew
};

inline constexpr const char* kImportEqUsage =
    "kv90mix prs import-eq IN.prs --channel CH --from FILE [--set voice|dance] -o OUT.prs "
    "[--json]";
inline constexpr const char* kExportEqUsage =
    "kv90mix prs export-eq FILE.prs --channel CH [--set voice|dance] [--format apo|rew]";

// The reason is a usage error text.
Result<ImportEqRequest> ParseImportEqArgs(const std::vector<std::string>& args);
Result<ExportEqRequest> ParseExportEqArgs(const std::vector<std::string>& args);

// Writes OUT whole or not at all and prints the report; 2 with one line on err for a bad
// file or a bad line of the filter list.
int ImportEq(const ImportEqRequest& request, std::ostream& out, std::ostream& err);
int ExportEq(const ExportEqRequest& request, std::ostream& out, std::ostream& err);

// args start after "import-eq" / "export-eq".
int RunImportEq(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunExportEq(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kv90::cli
