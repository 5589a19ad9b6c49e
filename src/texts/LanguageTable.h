// The language tables: every text the programs show by key (SID_...), in Simplified Chinese,
// Traditional Chinese and English. A table is a list of lines: a key line, then the key's
// text on the next line; lines starting with "//" group entries. Texts keep every blank.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv90 {

enum class Language { ChineseGB, ChineseBIG5, English };

// "ChineseGB", "ChineseBIG5", "English".
std::string_view LanguageName(Language language);

class LanguageTable {
  public:
    LanguageTable() = default;
    // Splits `text` into lines (LF or CR LF); nothing is trimmed.
    static LanguageTable Parse(std::string_view text);

    // The line after the first line equal to `key`. A key the table does not hold gives the
    // table's first line, as the box's editors always have.
    const std::string& Lookup(std::string_view key) const;
    bool Has(std::string_view key) const { return first_.count(std::string(key)) != 0; }
    // Distinct keys in table order.
    const std::vector<std::string>& Keys() const { return keys_; }
    // Key lines, duplicates included.
    size_t EntryCount() const { return entries_; }

  private:
    std::vector<std::string> lines_;
    std::unordered_map<std::string, size_t> first_; // key -> index of its text line
    std::vector<std::string> keys_;
    size_t entries_ = 0;
};

// The tables built into the program.
const LanguageTable& BuiltInTable(Language language);

// The main window's title, and its caption while linked ("... Connected Port => COM3").
inline constexpr std::string_view kWindowTitle = "KORVAN KV-90MIX Karaoke Editor V1.0";
std::string WindowCaption(std::string_view connectedPort);

} // namespace kv90
