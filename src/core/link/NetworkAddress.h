// IPv4 addresses as the link keeps them (first octet in the top byte) and the rules of the
// four octet edits of the address dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kv90 {

// "192.168.2.1"
std::string IpText(uint32_t ip);
// Each octet taken as one byte (modulo 256), first octet in the top byte.
uint32_t IpFromOctets(const std::array<int, 4>& octets);
std::array<int, 4> OctetsOf(uint32_t ip);
// A dotted address of four decimal octets 0..255, or nothing.
std::optional<uint32_t> ParseIp(const std::string& text);

// Leaving an octet edit (or Enter in it): a value of 256 or more becomes "255".
std::string CorrectOctetText(const std::string& text);
// The value OK takes from an edit: its number modulo 256; an empty or non-numeric edit
// counts as 0.
int OctetValue(const std::string& text);

} // namespace kv90
