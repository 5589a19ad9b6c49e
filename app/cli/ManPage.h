// A man page from a command line's declaration and a page template. The template carries the
// prose in roff (name, description, exit status, environment, examples) and placeholders the
// declaration fills, so options and commands cannot drift from the program:
//   @SYNOPSIS@  one line per command         @OPTIONS@   the program's own options
//   @COMMANDS@  every command with its arguments and options, grouped as in --help
//   @VERSION@   @DATE@
#pragma once

#include "CliText.h"

#include <string>

namespace kv90::cmdline {

std::string RenderManPage(std::string pageTemplate, const CLI::App& app, const SynopsisFn& synopsis,
                          const std::string& version, const std::string& date);

// Text as roff shows it literally (backslashes, minus signs, a leading dot or quote).
std::string RoffText(const std::string& text);

} // namespace kv90::cmdline
