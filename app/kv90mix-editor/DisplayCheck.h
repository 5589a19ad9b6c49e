// Whether the window can be shown at all. Qt aborts (exit 134, "Reinstalling the application
// may fix this problem") when it finds no display, so the editor looks before it starts Qt and
// says what to do instead.
#pragma once

#include <functional>
#include <string>

namespace kv90 {

// Reads an environment variable; empty when unset.
using EnvLookup = std::function<std::string(const char*)>;
// Whether a file (a display server's socket) exists.
using PathExists = std::function<bool(const std::string&)>;

// Why no window can be opened, as one line for the user; empty when a display (or a
// platform that needs none, such as QT_QPA_PLATFORM=offscreen) is there.
std::string DisplayProblem(const EnvLookup& env, const PathExists& exists);
// The same, for this process.
std::string DisplayProblem();

} // namespace kv90
