#include "DeviceRun.h"

#include "DeviceChecks.h"
#include "FileCommands.h"
#include "PresetVerify.h"
#include "link/NetworkAddress.h"
#include "model/BoxText.h"
#include "model/PresetFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace kv90::cli {

namespace {

constexpr int kLinkDeadlineMs = 60'000;
constexpr int kOperationDeadlineMs = 600'000;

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

// Commands whose steps can be run again after a lost link. Setting the module's address and
// the lock change how the box is reached, so a retry could not tell what it finds.
bool Resumable(const std::string& command) {
    return command != "set-module-ip" && command != "lock";
}

} // namespace

DeviceRun::DeviceRun(const DeviceRequest& request, ChannelFactory& channels, std::ostream& out,
                     std::ostream& err, bool terminal, const LinkTimings& timings)
    : r_(request), channels_(channels), out_(out), err_(err), timings_(timings),
      host_(err, terminal), link_(model_, host_.Views(), channels, timings) {}

int DeviceRun::Fail(const std::string& reason) {
    err_ << "kv90mix: " << reason << "\n";
    if (link_.HasTransport()) link_.Disconnect();
    return kExitDifferent;
}

int DeviceRun::FileFail(const std::string& file, const std::string& reason) {
    err_ << "kv90mix: " << file << ": " << reason << "\n";
    if (link_.HasTransport()) link_.Disconnect();
    return kExitUsage;
}

bool DeviceRun::Retry(const std::string& why) {
    if (retriesUsed_ >= r_.retries) return false;
    ++retriesUsed_;
    err_ << "kv90mix: " << why << "; linking again (retry " << retriesUsed_ << " of " << r_.retries
         << ")\n";
    // Let the lost link's own timers (the scan's last step, the broken-link texts) run out,
    // so they do not reach into the next attempt. Then wait a while longer, twice as long each
    // time: a box that is out for a few seconds (restarting, a cable moved) would otherwise
    // use up every retry before it is back.
    const int settle =
        timings_.scanLinkBroken + timings_.disconnect + timings_.scanStep + timings_.runConnect;
    const int backoff = timings_.checkLink << std::min(retriesUsed_ - 1, 3);
    Pump([] { return false; }, settle + backoff);
    return true;
}

bool DeviceRun::LinkUp() {
    for (;;) {
        host_.BeginLink();
        const int before = host_.ready;
        link_.LinkButtonClick();
        // A TCP address that refuses or cannot be reached will not answer: no need to wait
        // out the scan's watchdog, nor to try again.
        const bool tcp = r_.medium == DeviceRequest::Medium::Tcp;
        auto unreachable = [&] { return tcp ? channels_.NetProblem() : std::string(); };
        const bool up =
            Pump(
                [&] {
                    return host_.ready > before || !host_.failure.empty() || !unreachable().empty();
                },
                kLinkDeadlineMs) &&
            host_.ready > before;
        if (up) {
            host_.linked = true;
            return true;
        }
        if (host_.failure.empty()) {
            host_.failure = link_.IsConnected()
                                ? "the box answered but its link was not ready in time"
                                : "no box answered in time";
            host_.linkTrouble = true;
        }
        if (const std::string net = unreachable(); !net.empty()) {
            host_.failure = "no box answered at " + IpText(r_.ip) + ":" + std::to_string(r_.port) +
                            " (" + net + ")";
            return false;
        }
        if (!host_.linkTrouble || !Retry(host_.failure)) return false;
    }
}

bool DeviceRun::Step(Sequence sequence, const std::function<void()>& start,
                     const std::function<void()>& resume) {
    const std::function<void()>* next = &start;
    for (;;) {
        const size_t from = host_.results.size();
        (*next)();
        const SequenceResult* result = nullptr;
        // The link bounds every sequence by its size and timings and ends it itself; this
        // wait only guards against a sequence that never reports.
        const int bound = 2 * std::max(link_.SequenceBudgetMs(), timings_.longReply);
        if (!Pump([&] { return (result = host_.ResultOf(sequence, from)) != nullptr; }, bound)) {
            if (host_.failure.empty()) host_.failure = "the box did not finish in time";
            return false;
        }
        if (result->Done()) return true;
        if (host_.failure.empty() || result->sid == "SID_LINK_BROKEN")
            host_.failure = result->reason;
        // Only a lost link is worth another try; a refusal of the box is its answer.
        const bool lost = result->sid == "SID_LINK_BROKEN";
        if (!lost || !resume || !Retry(host_.failure) || !LinkUp()) return false;
        next = &resume;
    }
}

bool DeviceRun::WaitUnlinked() {
    host_.linked = false;
    const std::string before = host_.failure;
    const bool ok = Pump([&] { return !link_.HasTransport(); }, kOperationDeadlineMs);
    host_.failure = before;
    return ok;
}

void DeviceRun::PrintInfo() {
    const std::string& id = link_.Identification();
    out_ << "identification: " << EscapedText(id) << "\n";
    if (id.size() >= 22)
        out_ << "firmware date:  " << EscapedText(id.substr(14, 4)) << "-"
             << EscapedText(id.substr(18, 2)) << "-" << EscapedText(id.substr(20, 2)) << "\n";
    out_ << "lock:           "
         << (host_.wasLocked ? "locked (opened with the password)" : "not locked") << "\n";
    out_ << "current preset: " << PresetKeyText(link_.CurrentPreset()) << "\n";
    out_ << "stored presets:";
    bool any = false;
    for (int n = 1; n <= 16; ++n)
        if (model_.presetSlotUsed[size_t(n - 1)]) {
            out_ << (any ? ", " : " ") << PresetKeyText(n) << " \""
                 << EscapedText(host_.presetNames[size_t(n)]) << "\"";
            any = true;
        }
    out_ << (any ? "" : " none") << "\n";
}

int DeviceRun::Write(const Bytes& body) {
    UnitImage intended{};
    auto apply = [&] {
        link_.ApplyPresetFile(body);
        intended = model_.image; // the body as the model took it
    };
    if (!Step(Sequence::PresetFileApply, apply, apply)) return Fail(host_.failure);
    // What the apply leaves unsent goes out next; the read-back is answered after it.
    auto check = [&] {
        SendWhatTheApplyLeavesOut(link_, intended);
        link_.ReadParameters();
    };
    if (!Step(Sequence::ParameterRead, check, check)) return Fail(host_.failure);
    const auto notHeld = FieldsNotHeld(intended, model_.image);
    if (!notHeld.empty()) {
        err_ << "kv90mix: the box did not take " << notHeld.size() << " value(s) of " << r_.args[0]
             << " (it has no command for them):\n";
        for (const std::string& line : notHeld)
            err_ << "  " << line << "\n";
        if (link_.HasTransport()) link_.Disconnect();
        return kExitDifferent;
    }
    out_ << "wrote " << r_.args[0] << " into the box\n";
    return kExitOk;
}

int DeviceRun::Run() {
    const DeviceRequest& r = r_;
    if (auto bad = CheckBeforeLinking(r)) {
        err_ << "kv90mix: " << *bad << "\n";
        return kExitUsage;
    }
    // Files are checked before the box is touched.
    Bytes presetBody;
    UnitFileContent unit;
    if (r.command == "write") {
        auto body = ReadPresetFile(r.args[0]);
        if (!body) return FileFail(r.args[0], body.error());
        presetBody = body.value();
    } else if (r.command == "restore") {
        auto content = ReadUnitFile(r.args[0]);
        if (!content) return FileFail(r.args[0], content.error());
        unit = content.value();
    }
    if (r.passwordFrom == DeviceRequest::PasswordFrom::CommandLine)
        err_ << "kv90mix: note: a password given with --password can be seen by other users of "
                "this machine; set KV90MIX_PASSWORD instead, or let kv90mix ask for it\n";

    std::optional<std::string> password = r.password;
    host_.onUnlock = [&] {
        if (!password && r.askPassword) password = r.askPassword();
        // A lock set by this command, whose answer was lost, opens with its own password.
        if (!password && r.command == "lock") password = r.args[0];
        if (!password) return false;
        link_.SubmitUnlock(*password);
        return true;
    };
    link_.SetLinkIp(r.medium == DeviceRequest::Medium::Tcp ? r.ip : 0);
    if (!LinkUp()) return Fail(host_.failure);

    const Replace replace = r.replaceReadOnly ? Replace::EvenLocked : Replace::Writable;
    const bool resumable = Resumable(r.command);
    auto step = [&](Sequence sequence, const std::function<void()>& start) {
        return Step(sequence, start, resumable ? start : std::function<void()>());
    };
    const std::string& c = r.command;
    bool ok = true;
    if (c == "info") {
        PrintInfo();
    } else if (c == "read") {
        if (auto saved = SavePresetFile(model_, r.args[0], replace); !saved)
            return FileFail(r.args[0], saved.error());
        out_ << "read the box's parameters into " << r.args[0] << "\n";
    } else if (c == "write") {
        return Write(presetBody);
    } else if (c == "backup") {
        // A backup cut off goes on with the preset it was reading; those before it are kept.
        ok = Step(
            Sequence::Upload, [&] { link_.UploadUnit(); },
            [&] { link_.UploadUnit(link_.UploadPresetIndex()); });
        if (ok) {
            if (auto saved = SaveUnitFile(model_, r.args[0], replace); !saved)
                return FileFail(r.args[0], saved.error());
            out_ << "backed up the box into " << r.args[0] << "\n";
        }
    } else if (c == "restore") {
        // A download cut off starts again from its erase: the box's state allows nothing
        // better, and a half-written box is never left without a word.
        ok = Step(
            Sequence::Download, [&] { link_.StartDownload(unit); },
            [&] {
                err_ << "kv90mix: the download starts again from the beginning\n";
                link_.StartDownload(unit);
            });
        ok = ok && WaitUnlinked();
        if (ok) out_ << "restored " << r.args[0] << " into the box; it has restarted\n";
    } else if (c == "store") {
        const int n = std::stoi(r.args[0]);
        ok = step(Sequence::Store, [&] { link_.StorePreset(n - 1, r.args[1]); });
        if (ok) out_ << "stored the current settings as " << PresetKeyText(n) << "\n";
    } else if (c == "recall") {
        const int n = std::stoi(r.args[0]);
        ok = step(Sequence::Recall, [&] { link_.RecallPreset(n); });
        if (ok) out_ << "recalled " << PresetKeyText(n) << "\n";
    } else if (c == "factory-reset") {
        ok = step(Sequence::FactoryDefault, [&] { link_.FactoryReset(); });
        if (ok) out_ << "the box is back in its factory state\n";
    } else if (c == "memory-mode") {
        const int mode = r.args[0] == "memorize" ? 0 : r.args[0] == "forget" ? 1 : 2;
        ok = step(Sequence::MemoryMode, [&] { link_.SetWorkingStatus(mode); });
        if (ok) out_ << "power-on memory mode: " << r.args[0] << "\n";
    } else if (c == "set-module-ip") {
        ok = step(Sequence::ModuleAddress, [&] { link_.SetModuleIp(*ParseIp(r.args[0])); });
        if (ok) out_ << "the network module's address is now " << r.args[0] << "\n";
    } else if (c == "lock") {
        ok = step(Sequence::Lock, [&] { link_.SetLock(r.args[0]); }) && WaitUnlinked();
        if (ok) out_ << "the box is locked\n";
    }
    if (!ok) return Fail(host_.failure.empty() ? "the box did not finish in time" : host_.failure);
    if (link_.HasTransport()) link_.Disconnect();
    return kExitOk;
}

} // namespace kv90::cli
