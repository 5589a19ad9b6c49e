// A channel's bands and cut filters as the text of a measurement program or a system
// equaliser, to audition them there. Reading the text back with ParseEqText and
// SnapEqFilters gives the same bands.
#pragma once

#include "eqfile/EqFilter.h"

#include <string>

namespace kv90 {

class LUnitControl;

// Every band of the channel in band order (outputs: the set hiMode selects; a bypassed band
// is OFF), then the low and high cut where the channel has them. A cut slope the formats
// cannot name (other than BW -12, BW -6 and off) is left out with a comment, and so is a
// band type other than peak, shelf and cut; importing the text leaves such a cut as it is.
std::string ExportEqText(const LUnitControl& model, int channel, EqFormat format);

} // namespace kv90
