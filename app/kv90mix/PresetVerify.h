// After a preset file has been written into a box: what the tool adds to the editor's apply,
// and what the box turns out not to hold.
//
// The apply leaves a few fields of the body unsent (the music key shift, mute codes 0 and 2)
// although the box has a command for them; the tool sends those. Others the box has no
// command for at all (the limit word of microphone A, the AGC of outputs other than Out3,
// the second delay of Out2 and Out3, slots no band uses): reading the box's parameters back
// shows which of the file's values it does not hold, and the tool names them.
#pragma once

#include "link/LinkManager.h"
#include "model/UnitImage.h"

#include <string>
#include <vector>

namespace kv90::cli {

void SendWhatTheApplyLeavesOut(LinkManager& link, const UnitImage& intended);

// The fields of a preset body whose value in `box` differs from `intended`, as
// "inputs[0].limit: file 80, box 100", in layout order.
std::vector<std::string> FieldsNotHeld(const UnitImage& intended, const UnitImage& box);

} // namespace kv90::cli
