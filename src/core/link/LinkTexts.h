// English texts of the language keys the link uses, for hosts without language tables.
#pragma once

#include <string>

namespace kv90 {

inline constexpr const char* kWindowTitle = "KORVAN KV-90MIX Karaoke Editor V1.0";

// The key of a preset number as the box's lists show it: 0 is "F01", 1..16 are "U01".."U16".
std::string PresetKeyText(int number);

// The English text of `sid`, or the key itself when the link does not know it.
std::string EnglishLinkText(const std::string& sid);

} // namespace kv90
