// Parameters of the table set and restored through the model's setters, the only way a value
// reaches the box: a setter stores, announces and sends one command (unless the model's host
// is refreshing). One function per change notice family says which setter carries it.
#pragma once

#include "model/ParamTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv90 {

// Stores `stored` into the row and sends the parameter it belongs to. Refused, with the
// reason, when the value is outside the row's range or the row is of the output set the
// model does not edit now.
std::optional<std::string> SetParam(LUnitControl& model, const ParamRow& row, int stored);

// The stored values of a change notice's rows, for comparing two models. Empty for the
// families a restore by key cannot express (see RestoresByKey).
std::vector<int64_t> ParamValues(const LUnitControl& model, const ParamKey& key);

// False for the changes that rewrite whole records (linking or copying the microphones) and
// for the preset table and names, which are not settings of the sound.
bool RestoresByKey(ParamFamily family);

// Writes `key` of `from` into `model` and sends it; nothing when the values are equal
// already. Outputs read the set the models' hiMode selects: restore HiMode first.
void RestoreParam(LUnitControl& model, const LUnitControl& from, const ParamKey& key);

} // namespace kv90
