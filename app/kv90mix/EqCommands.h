// `kv90mix prs import-eq` and `kv90mix prs export-eq`: a channel's equaliser from and to the
// filter lists of room-measurement programs and system equalisers.
//
// The command line (CommandLine) parses them into these requests.
#pragma once

#include "eqfile/EqFilter.h"
#include "model/UnitImage.h"

#include <optional>
#include <ostream>
#include <string>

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

// Writes OUT whole or not at all and prints the report; 2 with one line on err for a bad
// file or a bad line of the filter list.
int ImportEq(const ImportEqRequest& request, std::ostream& out, std::ostream& err);
int ExportEq(const ExportEqRequest& request, std::ostream& out, std::ostream& err);

} // namespace kv90::cli
