// A client of the box written from the frame rules alone: it builds its own frames and
// parses replies by their length byte, checking markers and check byte itself. It shares
// no code with the simulator, so a wrong encoder on either side shows up here.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace kv90::test {

using Wire = std::vector<uint8_t>;

// 10 02 <source 0> <destination> LEN code payload 10 03 xor.
inline Wire Frame(uint8_t destination, uint8_t code, const Wire& payload = {}) {
    Wire f;
    f.reserve(payload.size() + 8);
    for (uint8_t b : {uint8_t(0x10), uint8_t(0x02), uint8_t(0x00), destination,
                      uint8_t(payload.size() + 1), code})
        f.push_back(b);
    for (uint8_t b : payload)
        f.push_back(b);
    f.push_back(0x10);
    f.push_back(0x03);
    uint8_t x = 0;
    for (uint8_t b : f)
        x ^= b;
    f.push_back(x);
    return f;
}

inline Wire Frame(uint8_t destination, uint8_t code, std::initializer_list<int> payload) {
    Wire p;
    for (int b : payload)
        p.push_back(uint8_t(b));
    return Frame(destination, code, p);
}

struct ParsedReply {
    uint8_t source = 0;
    uint8_t code = 0;
    Wire payload;
};

// Splits a byte run into replies. Returns nothing if any frame is damaged or cut short.
inline std::optional<std::vector<ParsedReply>> ParseReplies(const Wire& bytes) {
    std::vector<ParsedReply> out;
    size_t i = 0;
    while (i < bytes.size()) {
        if (bytes.size() - i < 9 || bytes[i] != 0x10 || bytes[i + 1] != 0x02) return std::nullopt;
        const size_t len = bytes[i + 4];
        const size_t n = len + 8;
        if (len == 0 || bytes.size() - i < n) return std::nullopt;
        if (bytes[i + n - 3] != 0x10 || bytes[i + n - 2] != 0x03) return std::nullopt;
        uint8_t x = 0;
        for (size_t k = i; k < i + n - 1; ++k)
            x ^= bytes[k];
        if (x != bytes[i + n - 1]) return std::nullopt;
        out.push_back(
            {bytes[i + 2], bytes[i + 5], Wire(bytes.begin() + i + 6, bytes.begin() + i + 5 + len)});
        i += n;
    }
    return out;
}

// Sends one request through `link` and expects exactly one well-formed reply.
using Link = std::function<Wire(const Wire&)>;

inline std::optional<ParsedReply> Ask(const Link& link, const Wire& request) {
    auto replies = ParseReplies(link(request));
    if (!replies || replies->size() != 1) return std::nullopt;
    return replies->front();
}

inline uint16_t Word(const Wire& w, size_t at) {
    return uint16_t(w[at] | (w[at + 1] << 8));
}

} // namespace kv90::test
