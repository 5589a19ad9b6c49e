// The texts the box keeps: preset names (7 characters) and the lock password (4). It stores
// one byte a character and shows plain ASCII, so only printable ASCII can be given to it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kv90 {

inline constexpr size_t kPresetNameChars = 7;
inline constexpr size_t kPasswordChars = 4;

// Why `utf8`, typed by a user, cannot be kept by the box as a `what` ("name") of 1 to
// `maxChars` characters; nothing when it can. Characters are counted as characters, not
// bytes, and the one the box cannot store is named, unless the text is secret.
std::optional<std::string> BoxTextProblem(std::string_view utf8, size_t maxChars,
                                          std::string_view what, bool secret = false);

// Bytes from the box or a file made safe for a terminal: printable ASCII as it stands, a
// backslash doubled, anything else as \xNN.
std::string EscapedText(std::string_view bytes);

} // namespace kv90
