// The value of --tcp in the programs that link to a box: "HOST[:PORT]", HOST a dotted IPv4
// address or "localhost".
#pragma once

#include <cstdint>
#include <string>

namespace kv90::cmdline {

struct TcpAddress {
    uint32_t ip = 0; // first octet in the top byte
    uint16_t port = 0;
};

// Without ":PORT" the port is `defaultPort`. A bad value throws a UsageError naming it.
TcpAddress ParseTcpAddress(const std::string& text, uint16_t defaultPort);

} // namespace kv90::cmdline
