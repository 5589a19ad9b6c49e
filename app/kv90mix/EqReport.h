// What an import of a filter list did to a channel: per filter the requested and the snapped
// values with their differences, the bands left flat, the preamp, and the largest difference
// between the requested and the snapped curve. As text for people and as JSON for scripts.
#pragma once

#include "eqfile/EqFilter.h"
#include "eqfile/EqImport.h"

#include <ostream>
#include <string>

namespace kv90::cli {

struct EqReportContext {
    std::string source; // the filter list
    std::string output; // the preset written
    std::string set;    // "voice" / "dance" for outputs, empty for the other channels
};

void WriteEqReport(const EqReportContext& context, const EqText& text, const EqImport& import,
                   std::ostream& out);
void WriteEqReportJson(const EqReportContext& context, const EqText& text, const EqImport& import,
                       std::ostream& out);

} // namespace kv90::cli
