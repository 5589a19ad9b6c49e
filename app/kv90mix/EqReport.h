// The EQ import report as JSON for scripts; the text form is WriteEqReport (eqfile).
#pragma once

#include "eqfile/EqReport.h"

#include <ostream>

namespace kv90::cli {

void WriteEqReportJson(const EqReportContext& context, const EqText& text, const EqImport& import,
                       std::ostream& out);

} // namespace kv90::cli
