#include "DeviceRun.h"

#include "CliText.h"
#include "DeviceChecks.h"
#include "FileCommands.h"
#include "ParamCommands.h"
#include "PresetVerify.h"
#include "RestoreCheck.h"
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
    err_ << "kv90mix: " << cmdline::SafeForTerminal(reason) << "\n";
    if (link_.HasTransport()) link_.Disconnect();
    return kExitDifferent;
}

int DeviceRun::FileFail(const std::string& file, const std::string& reason) {
    err_ << "kv90mix: " << cmdline::SafeForTerminal(file) << ": "
         << cmdline::SafeForTerminal(reason) << "\n";
    if (link_.HasTransport()) link_.Disconnect();
    return kExitUsage;
}

bool DeviceRun::Retry(const std::string& why) {
    if (retriesUsed_ >= r_.retries) return false;
    ++retriesUsed_;
    err_ << "kv90mix: " << cmdline::SafeForTerminal(why) << "; linking again (retry "
         << retriesUsed_ << " of " << r_.retries << ")\n";
    // Let the lost link's own timers run out (Settle), then wait a while longer, twice as
    // long each time: a box that is out for a few seconds (restarting, a cable moved) would
    // otherwise use up every retry before it is back.
    Settle(timings_.checkLink << std::min(retriesUsed_ - 1, 3));
    return true;
}

void DeviceRun::Settle(int extraMs) {
    // The scan's last step and the broken-link texts of a link that has ended must not reach
    // into the next attempt.
    const int settle =
        timings_.scanLinkBroken + timings_.disconnect + timings_.scanStep + timings_.runConnect;
    Pump([] { return false; }, settle + extraMs);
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
        const std::string stepFailure = host_.failure;
        if (!lost || !resume || !Retry(stepFailure)) return false;
        if (!LinkUp()) {
            // What the step left behind (a partial download) matters more than why the next
            // link failed: the last line says both.
            host_.failure = stepFailure + "; linking again failed: " + host_.failure;
            return false;
        }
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

int DeviceRun::Write(const std::string& file, const Bytes& body) {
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
        err_ << "kv90mix: the box did not take " << notHeld.size() << " value(s) of " << file
             << " (it has no command for them):\n";
        for (const std::string& line : notHeld)
            err_ << "  " << line << "\n";
        if (link_.HasTransport()) link_.Disconnect();
        return kExitDifferent;
    }
    out_ << "wrote " << file << " into the box\n";
    return kExitOk;
}

int DeviceRun::Backup(Replace replace) {
    const std::string& file = r_.args[0];
    // A backup cut off goes on with the preset it was reading; those before it are kept.
    auto upload = [&] {
        return Step(
            Sequence::Upload, [&] { link_.UploadUnit(); },
            [&] { link_.UploadUnit(link_.UploadPresetIndex()); });
    };
    auto failed = [&] {
        return Fail(host_.failure.empty() ? "the box did not finish in time" : host_.failure);
    };
    if (!upload()) return failed();
    // The box has one selected preset for all its links: another program selecting one while
    // this reads blocks would mix two presets into one record. A second read giving the same
    // bytes shows that nobody did.
    const Bytes first = EncodeUnitFile(model_);
    if (!upload()) return failed();
    if (EncodeUnitFile(model_) != first)
        return Fail("another program changed the box's selected preset during the backup; " + file +
                    " was not written (programs that share a box link through the " +
                    "venue controller's shared port)");
    if (auto saved = SaveUnitFile(model_, file, replace); !saved)
        return FileFail(file, saved.error());
    if (link_.HasTransport()) link_.Disconnect();
    out_ << "backed up the box into " << file << "\n";
    return kExitOk;
}

int DeviceRun::Restore(const UnitFileContent& unit) {
    const std::string& file = r_.args[0];
    const size_t from = host_.results.size();
    // A download cut off starts again from its erase: the box's state allows nothing
    // better, and a half-written box is never left without a word.
    const bool written = Step(
        Sequence::Download, [&] { link_.StartDownload(unit); },
        [&] {
            err_ << "kv90mix: the download starts again from the beginning\n";
            link_.StartDownload(unit);
        });
    if (!written)
        return Fail(host_.failure.empty() ? "the box did not finish in time" : host_.failure);

    // The box takes the file up only when it restarts: that it acknowledged the restart (or
    // closed the link as it did) is the first sign, what it shows when linked again the proof.
    const SequenceResult* restart = nullptr;
    if (!Pump([&] { return (restart = host_.ResultOf(Sequence::Restart, from)) != nullptr; },
              kOperationDeadlineMs))
        return Fail("the box did not acknowledge its restart in time; it holds " + file +
                    " but may still run on its old settings");
    const bool restarted =
        restart->Done() || restart->reason.rfind("the box closed the link", 0) == 0;
    if (!restarted)
        return Fail(restart->reason + "; it holds " + file +
                    " but may still run on its old settings");
    if (!WaitUnlinked()) return Fail("the link did not close after the restart");
    Settle(0);
    if (!LinkUp())
        return Fail("the box did not come back after its restart (" + host_.failure +
                    "); what it took up of " + file + " is unknown");
    const auto differences =
        RestoredStateDifferences(unit, model_, link_.CurrentPreset(), host_.presetNames);
    if (!differences.empty()) {
        err_ << "kv90mix: the box restarted but does not show what " << file << " holds:\n";
        for (const std::string& line : differences)
            err_ << "  " << line << "\n";
        if (link_.HasTransport()) link_.Disconnect();
        return kExitDifferent;
    }
    if (link_.HasTransport()) link_.Disconnect();
    out_ << "restored " << file << " into the box; it has restarted\n";
    return kExitOk;
}

std::optional<DeviceRun::Refusal> DeviceRun::Prepare(const DeviceRequest& r, Prepared& p) const {
    if (auto bad = CheckBeforeLinking(r))
        return Refusal{bad->usage ? kExitUsage : kExitDifferent, bad->reason};
    // Files and values are checked before the box is touched.
    if (r.command == "write" || r.command == "diff") {
        auto body = ReadPresetFile(r.args[0]);
        if (!body) return Refusal{kExitUsage, r.args[0] + ": " + body.error()};
        p.presetBody = body.value();
    } else if (r.command == "restore") {
        auto content = ReadUnitFile(r.args[0]);
        if (!content) return Refusal{kExitUsage, r.args[0] + ": " + content.error()};
        p.unit = content.value();
    } else if (r.command == "get") {
        auto rows = ExpandPaths(r.args);
        if (!rows) return Refusal{kExitUsage, rows.error()};
        p.rows = rows.value();
    } else if (r.command == "set") {
        auto assignments = ParseAssignments(r.args, r.raw);
        if (!assignments) return Refusal{kExitUsage, assignments.error()};
        p.assignments = assignments.value();
    }
    return std::nullopt;
}

int DeviceRun::Run() {
    const DeviceRequest& r = r_;
    if (r.command == "run") return RunScript();
    Prepared prepared;
    if (auto refused = Prepare(r, prepared)) {
        err_ << "kv90mix: " << cmdline::SafeForTerminal(refused->message) << "\n";
        return refused->code;
    }
    if (!LinkUpFirst()) return Fail(host_.failure);
    const int code = Execute(r, prepared);
    if (code == kExitOk && link_.HasTransport()) link_.Disconnect();
    return code;
}

bool DeviceRun::LinkUpFirst() {
    const DeviceRequest& r = r_;
    if (r.passwordFrom == DeviceRequest::PasswordFrom::CommandLine)
        err_ << "kv90mix: note: a password given with --password can be seen by other users of "
                "this machine; set KV90MIX_PASSWORD instead, or let kv90mix ask for it\n";
    password_ = r.password;
    host_.onUnlock = [this] {
        if (!password_ && r_.askPassword) password_ = r_.askPassword();
        // A lock set by this command, whose answer was lost, opens with its own password.
        if (!password_ && r_.command == "lock") password_ = r_.args[0];
        if (!password_) return false;
        link_.SubmitUnlock(*password_);
        return true;
    };
    link_.SetLinkIp(r.medium == DeviceRequest::Medium::Tcp ? r.ip : 0);
    return LinkUp();
}

int DeviceRun::Execute(const DeviceRequest& r, const Prepared& prepared) {
    const Replace replace = r_.replaceReadOnly ? Replace::EvenLocked : Replace::Writable;
    const bool resumable = Resumable(r.command);
    auto step = [&](Sequence sequence, const std::function<void()>& start) {
        return Step(sequence, start, resumable ? start : std::function<void()>());
    };
    const std::string& c = r.command;
    bool ok = true;
    if (c == "info") {
        PrintInfo();
    } else if (c == "get") {
        PrintValues(model_, prepared.rows, r.raw, r.json, out_);
    } else if (c == "set") {
        return Set(r, prepared.assignments);
    } else if (c == "diff") {
        return DiffWithFile(r, prepared.presetBody);
    } else if (c == "read") {
        if (auto saved = SavePresetFile(model_, r.args[0], replace); !saved)
            return FileFail(r.args[0], saved.error());
        out_ << "read the box's parameters into " << r.args[0] << "\n";
    } else if (c == "write") {
        return Write(r.args[0], prepared.presetBody);
    } else if (c == "backup") {
        return Backup(replace);
    } else if (c == "restore") {
        return Restore(prepared.unit);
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
    return kExitOk;
}

} // namespace kv90::cli
