#include "DeviceCommands.h"

#include "CommandLine.h"
#include "ConsoleHost.h"
#include "FileCommands.h"
#include "link/LinkManager.h"
#include "link/NetworkAddress.h"
#include "model/PresetFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <sstream>

namespace kv90::cli {

namespace {

constexpr int kLinkDeadlineMs = 60'000;
constexpr int kOperationDeadlineMs = 600'000;

// Runs the event loop until `done` holds, the host has a failure, or the deadline passes.
bool RunUntil(const std::function<bool()>& done, const ConsoleHost& host, int deadlineMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (!host.failure.empty() || clock.elapsed() > deadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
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
    QElapsedTimer clock;
    clock.start();
    while (!(result = s.host.ResultOf(sequence, from))) {
        if (clock.elapsed() > deadlineMs) {
            if (s.host.failure.empty()) s.host.failure = "the box did not finish in time";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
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

Result<DeviceRequest> ParseDeviceRequest(const std::vector<std::string>& args) {
    CommandLine line;
    std::ostringstream out, err;
    if (line.Parse(args, out, err)) {
        std::string reason = err.str();
        if (reason.rfind("kv90mix: ", 0) == 0) reason.erase(0, 9);
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        return Result<DeviceRequest>::Fail(reason.empty() ? "no box command given" : reason);
    }
    if (!line.Device()) return Result<DeviceRequest>::Fail("no box command given");
    return *line.Device();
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
