// After a restore, the box restarts and takes up what the unit file gave it. A box linked
// again after that must show it: the presets the file holds (and no others) under their
// names, the current preset its power-on memory mode starts from, and in the modes that load
// a preset at power-on, that preset's parameters.
#pragma once

#include "model/LUnitControl.h"
#include "model/PresetFiles.h"

#include <array>
#include <string>
#include <vector>

namespace kv90::cli {

// What the box, read after its restart into `box` (with its current preset and its preset
// names U01..U16 at 1..16), shows otherwise than `unit` says; empty when it holds the file.
std::vector<std::string> RestoredStateDifferences(const UnitFileContent& unit,
                                                  const LUnitControl& box, int currentPreset,
                                                  const std::array<std::string, 17>& names);

} // namespace kv90::cli
