/*
 * Checks typed text before it goes to the box and escapes raw bytes for display. BoxTextProblem()
 * decodes the text one code point at a time and returns a message for the first reason to refuse
 * it, in a fixed order: empty, badly encoded, a character that cannot be stored, too long.
 * EscapedText() works on bytes and needs no valid encoding.
 */
#include "model/BoxText.h"

#include <cstdint>
#include <cstdio>

namespace kv90 {

namespace {

// The next code point of `s` from `at`, moving `at` past it; nothing for a malformed or
// overlong sequence.
std::optional<char32_t> NextCodePoint(std::string_view s, size_t& at) {
    const auto b0 = uint8_t(s[at]);
    size_t len = 1;
    char32_t cp = b0;
    char32_t min = 0;
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else if (b0 >= 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0x80) {
        return std::nullopt;
    }
    if (at + len > s.size()) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 starts with cp 3 and ends as (3 << 6) | 0x29 =
    // 0xE9.
    for (size_t i = 1; i < len; ++i) {
        const auto b = uint8_t(s[at + i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min catches overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 gives the surrogate
    // 0xD800, and F4 90 80 80 gives 0x110000, past the last code point.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    at += len;
    return cp;
}

std::string CodePointName(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    return buf;
}

} // namespace

std::optional<std::string> BoxTextProblem(std::string_view utf8, size_t maxChars,
                                          std::string_view what, bool secret) {
    const std::string w(what);
    const std::string range = "1 to " + std::to_string(maxChars) + " characters";
    if (utf8.empty()) return "the " + w + " is empty; give " + range;
    size_t chars = 0;
    std::optional<std::string> problem;
    for (size_t at = 0; at < utf8.size();) {
        const size_t start = at;
        const auto cp = NextCodePoint(utf8, at);
        if (!cp) return "the " + w + " is not valid UTF-8 text";
        ++chars;
        if (problem) continue; // keep counting, so a wrong length is not hidden by it
        // Control characters are named by code alone, as printing them could upset a terminal;
        // other characters are quoted as well. For a secret neither is shown, so the message gives
        // away no part of it.
        if (*cp < 0x20 || *cp == 0x7F || (*cp >= 0x80 && *cp < 0xA0))
            problem = secret ? "the " + w + " holds a control character"
                             : "the " + w + " holds the control character " + CodePointName(*cp);
        else if (*cp >= 0x80)
            problem = secret
                          ? "the " + w + " holds a character the box cannot store"
                          : "the " + w + " holds '" + std::string(utf8.substr(start, at - start)) +
                                "' (" + CodePointName(*cp) + ")";
    }
    if (problem) return *problem + "; the box keeps printable ASCII only";
    if (chars > maxChars)
        return "the " + w + " has " + std::to_string(chars) + " characters; give " + range;
    return std::nullopt;
}

std::string EscapedText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        // Doubling the backslash keeps a typed \x0A, shown as \\x0A, apart from a real line feed,
        // shown as \x0A.
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

} // namespace kv90
