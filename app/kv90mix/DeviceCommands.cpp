#include "DeviceCommands.h"

#include "DeviceChecks.h"
#include "DeviceRun.h"
#include "link/NetworkAddress.h"

#include <algorithm>

namespace kv90::cli {

namespace {

bool IsMedium(const std::string& a) {
    return a == "--tcp" || a == "--serial" || a == "--usb";
}

std::optional<int> Number(const std::string& text, int lo, int hi) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

} // namespace

bool IsDeviceCommand(const std::vector<std::string>& args) {
    return !args.empty() && IsMedium(args[0]);
}

Result<DeviceRequest> ParseDeviceRequest(const std::vector<std::string>& args) {
    using R = Result<DeviceRequest>;
    DeviceRequest r;
    size_t i = 0;
    bool medium = false;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& a = args[i];
        if (IsMedium(a)) {
            if (medium) return R::Fail("give one of --tcp, --serial, --usb");
            medium = true;
        }
        if (a == "--usb") {
            r.medium = DeviceRequest::Medium::Usb;
            continue;
        }
        if (a == "--force") {
            r.replaceReadOnly = true;
            continue;
        }
        if (i + 1 >= args.size()) return R::Fail(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--tcp") {
            r.medium = DeviceRequest::Medium::Tcp;
            std::string host = v;
            if (const auto colon = v.rfind(':'); colon != std::string::npos) {
                host = v.substr(0, colon);
                const auto port = Number(v.substr(colon + 1), 1, 65535);
                if (!port) return R::Fail("bad port in '" + v + "'");
                r.port = uint16_t(*port);
            }
            const auto ip =
                host == "localhost" ? std::optional<uint32_t>(0x7F000001u) : ParseIp(host);
            if (!ip || *ip == 0)
                return R::Fail("bad address '" + host + "' (give a dotted IPv4 address)");
            r.ip = *ip;
        } else if (a == "--serial") {
            r.medium = DeviceRequest::Medium::Serial;
            r.serialPort = v;
        } else if (a == "--password") {
            if (auto bad = PasswordProblem(v)) return R::Fail(*bad);
            r.password = v;
            r.passwordFrom = DeviceRequest::PasswordFrom::CommandLine;
        } else if (a == "--retries") {
            const auto n = Number(v, 0, 20);
            if (!n) return R::Fail("--retries takes a number 0..20");
            r.retries = *n;
        } else {
            return R::Fail("unknown option " + a);
        }
    }
    if (!medium) return R::Fail("give one of --tcp HOST[:PORT], --serial PORT, --usb");
    if (i >= args.size()) return R::Fail("no command given");
    r.command = args[i];
    r.args.assign(args.begin() + long(i) + 1, args.end());

    static const std::vector<std::pair<std::string, size_t>> kArity = {
        {"info", 0},        {"read", 1},          {"write", 1},  {"backup", 1},
        {"restore", 1},     {"store", 2},         {"recall", 1}, {"factory-reset", 0},
        {"memory-mode", 1}, {"set-module-ip", 1}, {"lock", 1},
    };
    const auto known = std::find_if(kArity.begin(), kArity.end(),
                                    [&](const auto& k) { return k.first == r.command; });
    if (known == kArity.end()) return R::Fail("unknown command '" + r.command + "'");
    if (r.args.size() != known->second)
        return R::Fail(r.command + " takes " + std::to_string(known->second) + " argument(s)");
    if (r.command == "store" && !Number(r.args[0], 1, 16))
        return R::Fail("store takes a preset number 1..16 and a name of 1 to 7 characters");
    if (r.command == "store")
        if (auto bad = PresetNameProblem(r.args[1])) return R::Fail(*bad);
    if (r.command == "recall" && !Number(r.args[0], 0, 16))
        return R::Fail("recall takes a preset number 0..16 (0 = F01)");
    if (r.command == "memory-mode" && r.args[0] != "memorize" && r.args[0] != "forget" &&
        r.args[0] != "u01")
        return R::Fail("memory-mode takes memorize, forget or u01");
    if (r.command == "set-module-ip" && (!ParseIp(r.args[0]) || *ParseIp(r.args[0]) == 0))
        return R::Fail("bad address '" + r.args[0] + "'");
    if (r.command == "lock")
        if (auto bad = PasswordProblem(r.args[0])) return R::Fail(*bad);
    return r;
}

int RunDeviceCommand(const DeviceRequest& r, ChannelFactory& channels, std::ostream& out,
                     std::ostream& err, bool terminal, const LinkTimings& timings) {
    DeviceRun run(r, channels, out, err, terminal, timings);
    return run.Run();
}

} // namespace kv90::cli
