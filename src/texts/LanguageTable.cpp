/*
 * Splits a language text into lines and indexes the first occurrence of each key, so Lookup is a
 * hash search that returns a reference into the table. BuiltInTable loads all three resources on
 * its first call and keeps them for the life of the program; a resource that cannot be opened
 * gives an empty table, whose lookups return an empty string.
 */
#include "texts/LanguageTable.h"

#include <QFile>
#include <array>

namespace kv90 {

namespace {

// A bare "SID_" is no key; at least one of A-Z, 0-9, '_' or '+' must follow.
bool IsKeyLine(std::string_view line) {
    if (line.size() <= 4 || line.substr(0, 4) != "SID_") return false;
    for (char c : line.substr(4))
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '+'))
            return false;
    return true;
}

LanguageTable LoadResource(const char* path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return LanguageTable::Parse(std::string_view(bytes.constData(), size_t(bytes.size())));
}

} // namespace

std::string_view LanguageName(Language language) {
    switch (language) {
    case Language::ChineseGB:
        return "ChineseGB";
    case Language::ChineseBIG5:
        return "ChineseBIG5";
    case Language::English:
        return "English";
    }
    return "ChineseGB";
}

LanguageTable LanguageTable::Parse(std::string_view text) {
    LanguageTable t;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        t.lines_.emplace_back(line);
        start = end + 1;
    }
    for (size_t i = 0; i < t.lines_.size(); ++i) {
        const std::string& line = t.lines_[i];
        if (!IsKeyLine(line)) continue;
        ++t.entries_;
        // i + 1 is the index of the text line: a key at index 6 stores 7. emplace leaves an
        // existing key alone, so the first duplicate wins.
        if (t.first_.emplace(line, i + 1).second) t.keys_.push_back(line);
        ++i; // the text line, even if it looks like a key
    }
    return t;
}

const std::string& LanguageTable::Lookup(std::string_view key) const {
    static const std::string kEmpty;
    const auto it = first_.find(std::string(key));
    if (it == first_.end()) return lines_.empty() ? kEmpty : lines_.front();
    // A key on the last line has no text line, so its index equals the line count.
    return it->second < lines_.size() ? lines_[it->second] : kEmpty;
}

const LanguageTable& BuiltInTable(Language language) {
    // The order must match the Language enum, whose value is the index.
    static const std::array<LanguageTable, 3> kTables = {
        LoadResource(":/lang/ChineseGB.txt"),
        LoadResource(":/lang/ChineseBIG5.txt"),
        LoadResource(":/lang/English.txt"),
    };
    return kTables[size_t(language)];
}

std::string WindowCaption(std::string_view connectedPort) {
    std::string caption(kWindowTitle);
    if (!connectedPort.empty()) caption.append("    Connected Port => ").append(connectedPort);
    return caption;
}

} // namespace kv90
