// JSON of a parameter tree: objects keyed by field name in layout order (ordered_json keeps
// the order fields are added in), stored integers as numbers.
#pragma once

#include "model/ParamTree.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kv90::cli {

nlohmann::ordered_json ToJson(const ParamNode& node);
// A text of the box's single-byte characters (names), each byte one character.
nlohmann::ordered_json TextValue(std::string_view bytes);
// The document indented, every character beyond ASCII escaped; bytes that are not UTF-8
// (in a file name) read as U+FFFD rather than failing the output.
std::string JsonText(const nlohmann::ordered_json& doc);

} // namespace kv90::cli
