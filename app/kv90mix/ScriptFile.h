// Scripts of tool commands (`kv90mix -f FILE`, `kv90mix run FILE`): one command per line as it
// would follow the link options on a command line, words split as a shell splits them (single
// or double quotes keep spaces), '#' to the line's end a comment, blank lines skipped.
#pragma once

#include "model/Result.h"

#include <istream>
#include <string>
#include <vector>

namespace kv90::cli {

struct ScriptLine {
    int number = 0; // from 1
    std::vector<std::string> words;
};

// The command lines of a script text; an unclosed quote fails, naming its line.
Result<std::vector<ScriptLine>> ParseScript(std::istream& text);
// The script in `file`, or standard input for "-".
Result<std::vector<ScriptLine>> ReadScript(const std::string& file);

} // namespace kv90::cli
