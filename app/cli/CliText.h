// What the programs' command lines share, so that help, usage errors, man pages and shell
// completion all come from one declaration per command (CLI11):
// - an option's type name is the syntax of its value: "FILE.prs" or "FILE.unt" (a file of that
//   kind), "FILE" (any file), "DIR", "PORT" (a serial device), "a|b|c" (one of these words),
//   else free text;
// - a positional's name is what the synopsis shows ("FILE.prs", "N", "memorize|forget|u01");
// - a usage error is one line, "PROGRAM: COMMAND: reason; usage: SYNOPSIS", with exit code 2.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace kv90::cmdline {

// A synopsis as pieces, so that plain text and roff can render it alike.
struct SynopsisPart {
    enum class Kind { Word, Value, Mark } kind; // typed as is / placeholder / brackets, spaces
    std::string text;
};
using Synopsis = std::vector<SynopsisPart>;
// compact: a usage line, where more than three optional options read "[OPTIONS]"; otherwise
// every option is listed (the man page).
using SynopsisFn = std::function<Synopsis(const CLI::App&, bool compact)>;

// "--set voice|dance" or "FILE.prs"; without brackets.
Synopsis OptionSynopsis(const CLI::Option& option);
// The command's path from the program, `beforeName` (if any) in front of its own name, its
// positionals, its options (optional ones in brackets) and COMMAND when it has subcommands.
Synopsis CommandSynopsis(const CLI::App& command, const Synopsis& beforeName = {},
                         bool compact = false);
std::string PlainText(const Synopsis& synopsis);

// The value must be one of `words`: the type name lists them, and any other value is refused
// with "unknown WHAT 'value'".
CLI::Option* Choices(CLI::Option* option, std::vector<std::string> words, const std::string& what);
// Refuses a value with the reason `check` returns; an empty reason accepts it.
CLI::Option* Check(CLI::Option* option, std::function<std::string(const std::string&)> check);

// The file kind a type name stands for ("FILE.prs" -> "prs"), or nothing.
std::optional<std::string> FileKind(const std::string& typeName);
// The words a type name allows ("voice|dance"), or none.
std::vector<std::string> ChoiceWords(const std::string& typeName);
// The command's subcommands that have a name, in declaration order.
std::vector<const CLI::App*> Subcommands(const CLI::App& command);
// Whether the option takes a value (flags do not).
bool TakesValue(const CLI::Option& option);
// Options a reader should know of: not the positionals.
std::vector<const CLI::Option*> NamedOptions(const CLI::App& command);

// Text from arguments and files made fit for one line of a terminal: control characters
// (escape sequences among them) and bytes that are not UTF-8 shown as \xNN, and anything
// beyond `maxBytes` cut, saying how much was left out.
std::string SafeForTerminal(std::string_view text, size_t maxBytes = 300);

// Parses args (the words after the program name). Returns nothing when the line is good;
// otherwise the exit code after printing help or the version on out (0), or the mistake as
// one line on err (2).
std::optional<int> ParseArgs(CLI::App& app, const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err, const SynopsisFn& synopsis);

} // namespace kv90::cmdline
