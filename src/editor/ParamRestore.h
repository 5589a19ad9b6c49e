// One parameter of the model put back to the value another copy of the model holds, through
// the setter (or the command) a user's edit of it goes through: the box receives exactly that
// parameter, and the controls follow the model's change notice.
#pragma once

#include "model/ModelObserver.h"

#include <cstdint>
#include <vector>

namespace kv90 {

class LinkManager;
class LUnitControl;

// The stored values of a parameter, for comparing two models. Empty for the families a
// restore by key cannot express (see RestoresByKey).
std::vector<int64_t> ParamValues(const LUnitControl& model, const ParamKey& key);

// False for the changes that rewrite whole records (linking or copying the microphones) and
// for the preset table and names, which are not settings of the sound.
bool RestoresByKey(ParamFamily family);

// Writes `key` of `from` into `model` and sends it; nothing when the values are equal already.
// Outputs read the set the models' hiMode selects: restore HiMode first.
void RestoreParam(LUnitControl& model, LinkManager& link, const LUnitControl& from,
                  const ParamKey& key);

} // namespace kv90
