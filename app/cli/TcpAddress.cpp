/*
 * Parses "HOST[:PORT]" into a numeric IPv4 address and a port, and throws UsageError on bad input.
 * IPv6 forms are refused first, which leaves at most one colon to split at. "localhost" is
 * translated here; another host goes to ParseIp.
 */
#include "TcpAddress.h"

#include "UsageError.h"
#include "link/NetworkAddress.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace kv90::cmdline {

TcpAddress ParseTcpAddress(const std::string& text, uint16_t defaultPort) {
    TcpAddress address{0, defaultPort};
    // More than one colon, or brackets: an IPv6 address, which the box's module does not
    // speak (for this machine, 127.0.0.1).
    if (text.find('[') != std::string::npos || std::count(text.begin(), text.end(), ':') > 1)
        throw UsageError("'" + text + "' is an IPv6 address; the box takes IPv4 only (give a " +
                         "dotted IPv4 address, 127.0.0.1 for this machine)");
    std::string host = text;
    if (const auto colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        unsigned port = 0;
        const char* end = digits.data() + digits.size();
        // from_chars skips no leading space and takes no plus sign. `stop` must reach the end, so
        // "80x" fails, and a number too large for `port` is caught through `ec`.
        const auto [stop, ec] = std::from_chars(digits.data(), end, port);
        if (digits.empty() || ec != std::errc() || stop != end || port < 1 || port > 65535)
            throw UsageError("bad port in '" + text + "'");
        address.port = uint16_t(port);
    }
    const auto ip = host == "localhost" ? std::optional<uint32_t>(0x7F000001u) : ParseIp(host);
    if (!ip || *ip == 0)
        throw UsageError("bad address '" + host + "' (give a dotted IPv4 address)");
    address.ip = *ip;
    return address;
}

} // namespace kv90::cmdline
