// What an import of a filter list does to a channel, as text for people: per filter the
// requested and the snapped values with their differences, the bands left flat, the preamp,
// and the largest difference between the requested and the snapped curve.
#pragma once

#include "eqfile/EqFilter.h"
#include "eqfile/EqImport.h"

#include <ostream>
#include <string>

namespace kv90 {

struct EqReportContext {
    std::string source; // the filter list
    std::string output; // the preset written; empty when the bands go to the box
    std::string set;    // "voice" / "dance" for outputs, empty for the other channels
};

void WriteEqReport(const EqReportContext& context, const EqText& text, const EqImport& import,
                   std::ostream& out);

// "off" or the slope's name ("BW -12").
std::string EqSlopeName(SlopeCode slope);

} // namespace kv90
