// JSON text of a parameter tree: objects keyed by field name, stored integers as numbers.
#pragma once

#include "model/ParamTree.h"

#include <string>
#include <string_view>

namespace kv90::cli {

std::string JsonString(std::string_view text);
std::string ToJson(const ParamNode& node, int indent = 0);

} // namespace kv90::cli
