// A preset as installers read it: grouped by channel, in physical units.
#pragma once

#include "model/ParamTree.h"

#include <ostream>
#include <string>

namespace kv90::cli {

void WritePresetReport(const ParamNode& tree, std::ostream& out);

// "61 (200.0Hz)": the stored integer with its reading; plain numbers and names alone.
std::string ValueText(const ParamNode& leaf);

} // namespace kv90::cli
