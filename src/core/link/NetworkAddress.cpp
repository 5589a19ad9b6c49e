/*
 * Converts IPv4 addresses between a packed 32-bit value, four octets and dotted text, and applies
 * the rules of the octet edits. ParseIp is strict and yields nothing for malformed text, while the
 * edit helpers accept any text and share Number to read it. Packing and unpacking both shift by
 * value, so the host's byte order plays no part.
 */
#include "link/NetworkAddress.h"

#include <cstdio>

namespace kv90 {

std::string IpText(uint32_t ip) {
    // Holds the longest address, 15 characters, and the terminating null.
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                  ip & 0xFF);
    return text;
}

uint32_t IpFromOctets(const std::array<int, 4>& o) {
    return uint32_t(o[0] & 0xFF) << 24 | uint32_t(o[1] & 0xFF) << 16 | uint32_t(o[2] & 0xFF) << 8 |
           uint32_t(o[3] & 0xFF);
}

std::array<int, 4> OctetsOf(uint32_t ip) {
    return {int(ip >> 24), int((ip >> 16) & 0xFF), int((ip >> 8) & 0xFF), int(ip & 0xFF)};
}

std::optional<uint32_t> ParseIp(const std::string& text) {
    std::array<int, 4> octets{};
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        size_t digits = 0;
        int value = 0;
        // Stopping after three digits keeps value at 999 or less; a fourth digit then fails the
        // check for a dot or the end.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
            value = value * 10 + (text[at++] - '0');
            ++digits;
        }
        if (digits == 0 || value > 255) return std::nullopt;
        octets[size_t(i)] = value;
        if (i < 3) {
            if (at >= text.size() || text[at] != '.') return std::nullopt;
            ++at;
        }
    }
    if (at != text.size()) return std::nullopt;
    return IpFromOctets(octets);
}

namespace {
// The edits hold at most three digits.
std::optional<int> Number(const std::string& text) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

std::string CorrectOctetText(const std::string& text) {
    const auto n = Number(text);
    // Text that Number rejects comes back unchanged.
    return n && *n >= 256 ? "255" : text;
}

int OctetValue(const std::string& text) {
    // 300 gives 44 here, but 255 if CorrectOctetText ran first.
    return Number(text).value_or(0) % 256;
}

} // namespace kv90
