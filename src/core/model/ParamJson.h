// A stored parameter value as JSON, the same for every program that prints or serves one.
#pragma once

#include "model/ParamTable.h"

#include <nlohmann/json.hpp>

namespace kv90 {

// {"path", "stored", "text", and "value" with "unit" where the text is a number}.
nlohmann::ordered_json ValueJson(const ParamRow& row, int stored);

} // namespace kv90
