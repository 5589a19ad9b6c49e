// A bash completion script from a command line's declaration. It proposes the commands and
// options where they may stand, the words an option or argument allows ("a|b|c"), files of the
// kind a value names ("FILE.prs"), any file for "FILE", serial devices for "PORT" and folders for
// "DIR".
#pragma once

#include <string>

namespace CLI {
class App;
} // namespace CLI

namespace kv90::cmdline {

std::string BashCompletion(const CLI::App& app);

} // namespace kv90::cmdline
