/*
 * Turns script text into numbered lists of words. ReadScript picks the stream, ParseScript walks
 * it line by line, and SplitWords cuts each line with a small quote-aware state machine. One bad
 * line fails the whole script, so a caller never gets half of it.
 */
#include "ScriptFile.h"

#include <fstream>
#include <iostream>

namespace kv90::cli {

namespace {

// The words of one line; false when a quote is left open.
bool SplitWords(const std::string& line, std::vector<std::string>& words) {
    std::string word;
    // Kept apart from word so that "" still yields an empty word; a"b c"d becomes the single word
    // ab cd.
    bool inWord = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && i + 1 < line.size() &&
                     (line[i + 1] == '"' || line[i + 1] == '\\'))
                word += line[++i];
            else
                word += c;
            continue;
        }
        // The carriage return counts as a space because the file is opened in binary, which leaves
        // CRLF endings in place.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '#' && !inWord) {
            // Only a '#' at the start of a word begins a comment; a#b stays one word.
            break;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote) return false;
    if (inWord) words.push_back(word);
    return true;
}

} // namespace

Result<std::vector<ScriptLine>> ParseScript(std::istream& text) {
    using R = Result<std::vector<ScriptLine>>;
    std::vector<ScriptLine> lines;
    std::string line;
    for (int number = 1; std::getline(text, line); ++number) {
        // Blank lines also advance the number, so messages match the file.
        ScriptLine parsed{number, {}};
        if (!SplitWords(line, parsed.words))
            return R::Fail("line " + std::to_string(number) + ": a quote is not closed");
        if (!parsed.words.empty()) lines.push_back(std::move(parsed));
    }
    if (text.bad()) return R::Fail("cannot be read");
    return lines;
}

Result<std::vector<ScriptLine>> ReadScript(const std::string& file) {
    if (file == "-") return ParseScript(std::cin);
    std::ifstream in(file, std::ios::binary);
    if (!in) return Result<std::vector<ScriptLine>>::Fail("cannot be opened");
    return ParseScript(in);
}

} // namespace kv90::cli
