#include "DeviceCommands.h"

#include "ConsoleHost.h"
#include "FileCommands.h"
#include "link/LinkManager.h"
#include "link/NetworkAddress.h"
#include "model/PresetFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace kv90::cli {

namespace {

constexpr int kLinkDeadlineMs = 60'000;
constexpr int kOperationDeadlineMs = 600'000;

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

// Runs the event loop until `done` holds or `deadlineMs` passes; false on the deadline.
// Between events the thread sleeps in the loop's wait: the link's replies, events and timers
// all arrive as events, and a timer at the deadline ends the wait.
bool Pump(const std::function<bool()>& done, int deadlineMs) {
    QElapsedTimer clock;
    clock.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(deadlineMs);
    while (!done()) {
        if (clock.elapsed() >= deadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop until `done` holds, the host has a failure, or the deadline passes.
bool RunUntil(const std::function<bool()>& done, const ConsoleHost& host, int deadlineMs) {
    bool finished = false;
    Pump([&] { return (finished = done()) || !host.failure.empty(); }, deadlineMs);
    return finished;
}

struct Session {
    LUnitControl model;
    ConsoleHost host;
    LinkManager link;
    Session(ChannelFactory& channels, std::ostream& err, bool terminal, const LinkTimings& t)
        : host(err, terminal), link(model, host.Views(), channels, t) {}
};

int Fail(std::ostream& err, const std::string& reason) {
    err << "kv90mix: " << reason << "\n";
    return kExitDifferent;
}

int FileFail(std::ostream& err, const std::string& file, const std::string& reason) {
    err << "kv90mix: " << file << ": " << reason << "\n";
    return kExitUsage;
}

// Runs the event loop until the link reports the end of `sequence` (begun after result
// number `from`); true when it ended done, otherwise the failure holds the reason.
bool Finish(Session& s, Sequence sequence, size_t from, int deadlineMs) {
    const SequenceResult* result = nullptr;
    if (!Pump([&] { return (result = s.host.ResultOf(sequence, from)) != nullptr; }, deadlineMs)) {
        if (s.host.failure.empty()) s.host.failure = "the box did not finish in time";
        return false;
    }
    if (result->Done()) return true;
    if (s.host.failure.empty()) s.host.failure = result->reason;
    return false;
}

// The sequences that end with the box restarting or locked also end the link; the tool
// waits for that, so the last frames leave before it exits.
bool WaitUnlinked(Session& s, int deadlineMs) {
    s.host.linked = false;
    const std::string before = s.host.failure;
    const bool ok = RunUntil([&] { return !s.link.HasTransport(); }, s.host, deadlineMs);
    if (ok) s.host.failure = before;
    return ok;
}

void PrintInfo(Session& s, std::ostream& out) {
    const std::string& id = s.link.Identification();
    out << "identification: " << id << "\n";
    if (id.size() >= 22)
        out << "firmware date:  " << id.substr(14, 4) << "-" << id.substr(18, 2) << "-"
            << id.substr(20, 2) << "\n";
    out << "lock:           "
        << (s.host.wasLocked ? "locked (opened with the password)" : "not locked") << "\n";
    out << "current preset: " << PresetKeyText(s.link.CurrentPreset()) << "\n";
    out << "stored presets:";
    bool any = false;
    for (int n = 1; n <= 16; ++n)
        if (s.model.presetSlotUsed[size_t(n - 1)]) {
            out << (any ? ", " : " ") << PresetKeyText(n) << " \"" << s.host.presetNames[size_t(n)]
                << "\"";
            any = true;
        }
    out << (any ? "" : " none") << "\n";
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
            if (v.empty() || v.size() > 4) return R::Fail("the password has 1 to 4 characters");
            r.password = v;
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
    if (r.command == "store" &&
        (!Number(r.args[0], 1, 16) || r.args[1].empty() || r.args[1].size() > 7))
        return R::Fail("store takes a preset number 1..16 and a name of 1 to 7 characters");
    if (r.command == "recall" && !Number(r.args[0], 0, 16))
        return R::Fail("recall takes a preset number 0..16 (0 = F01)");
    if (r.command == "memory-mode" && r.args[0] != "memorize" && r.args[0] != "forget" &&
        r.args[0] != "u01")
        return R::Fail("memory-mode takes memorize, forget or u01");
    if (r.command == "set-module-ip" && (!ParseIp(r.args[0]) || *ParseIp(r.args[0]) == 0))
        return R::Fail("bad address '" + r.args[0] + "'");
    if (r.command == "lock" && (r.args[0].empty() || r.args[0].size() > 4))
        return R::Fail("the password has 1 to 4 characters");
    return r;
}

int RunDeviceCommand(const DeviceRequest& r, ChannelFactory& channels, std::ostream& out,
                     std::ostream& err, bool terminal, const LinkTimings& timings) {
    // Files are checked before the box is touched.
    Bytes presetBody;
    UnitFileContent unit;
    if (r.command == "write") {
        auto body = ReadPresetFile(r.args[0]);
        if (!body) return FileFail(err, r.args[0], body.error());
        presetBody = body.value();
    } else if (r.command == "restore") {
        auto content = ReadUnitFile(r.args[0]);
        if (!content) return FileFail(err, r.args[0], content.error());
        unit = content.value();
    }

    Session s(channels, err, terminal, timings);
    s.host.onUnlock = [&] {
        if (!r.password) return false;
        s.link.SubmitUnlock(*r.password);
        return true;
    };
    s.link.SetLinkIp(r.medium == DeviceRequest::Medium::Tcp ? r.ip : 0);
    s.link.LinkButtonClick();
    if (!RunUntil([&] { return s.host.ready > 0; }, s.host, kLinkDeadlineMs))
        return Fail(err, s.host.failure.empty() ? "no box answered in time" : s.host.failure);
    s.host.linked = true;

    const size_t from = s.host.results.size();
    auto finish = [&](Sequence sequence) {
        return Finish(s, sequence, from, kOperationDeadlineMs);
    };
    bool ok = true;
    const std::string& c = r.command;
    if (c == "info") {
        PrintInfo(s, out);
    } else if (c == "read") {
        if (auto saved = SavePresetFile(s.model, r.args[0]); !saved) {
            s.link.Disconnect();
            return FileFail(err, r.args[0], saved.error());
        }
        out << "read the box's parameters into " << r.args[0] << "\n";
    } else if (c == "write") {
        s.link.ApplyPresetFile(presetBody);
        ok = finish(Sequence::PresetFileApply);
        if (ok) out << "wrote " << r.args[0] << " into the box\n";
    } else if (c == "backup") {
        s.link.UploadUnit();
        ok = finish(Sequence::Upload);
        if (ok) {
            if (auto saved = SaveUnitFile(s.model, r.args[0]); !saved) {
                s.link.Disconnect();
                return FileFail(err, r.args[0], saved.error());
            }
            out << "backed up the box into " << r.args[0] << "\n";
        }
    } else if (c == "restore") {
        s.link.StartDownload(unit);
        ok = finish(Sequence::Download) && WaitUnlinked(s, kOperationDeadlineMs);
        if (ok) out << "restored " << r.args[0] << " into the box; it has restarted\n";
    } else if (c == "store") {
        const int n = std::stoi(r.args[0]);
        s.link.StorePreset(n - 1, r.args[1]);
        ok = finish(Sequence::Store);
        if (ok) out << "stored the current settings as " << PresetKeyText(n) << "\n";
    } else if (c == "recall") {
        const int n = std::stoi(r.args[0]);
        s.link.RecallPreset(n);
        ok = finish(Sequence::Recall);
        if (ok) out << "recalled " << PresetKeyText(n) << "\n";
    } else if (c == "factory-reset") {
        s.link.FactoryReset();
        ok = finish(Sequence::FactoryDefault);
        if (ok) out << "the box is back in its factory state\n";
    } else if (c == "memory-mode") {
        const int mode = r.args[0] == "memorize" ? 0 : r.args[0] == "forget" ? 1 : 2;
        s.link.SetWorkingStatus(mode);
        ok = finish(Sequence::MemoryMode);
        if (ok) out << "power-on memory mode: " << r.args[0] << "\n";
    } else if (c == "set-module-ip") {
        s.link.SetModuleIp(*ParseIp(r.args[0]));
        ok = finish(Sequence::ModuleAddress);
        if (ok) out << "the network module's address is now " << r.args[0] << "\n";
    } else if (c == "lock") {
        s.link.SetLock(r.args[0]);
        ok = finish(Sequence::Lock) && WaitUnlinked(s, kOperationDeadlineMs);
        if (ok) out << "the box is locked\n";
    }
    if (!ok)
        return Fail(err,
                    s.host.failure.empty() ? "the box did not finish in time" : s.host.failure);
    if (s.link.HasTransport()) s.link.Disconnect();
    return kExitOk;
}

} // namespace kv90::cli
