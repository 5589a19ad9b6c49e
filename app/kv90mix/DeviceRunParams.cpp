// The DeviceRun commands that work by parameter path (set, diff against a file) and scripts.
#include "CommandLine.h"
#include "DeviceChecks.h"
#include "DeviceRun.h"

#include "CliText.h"
#include "FileCommands.h"
#include "Json.h"
#include "ScriptFile.h"
#include "model/ParamSetters.h"
#include "model/ParamText.h"

#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace kv90::cli {

int DeviceRun::Set(const DeviceRequest& r, const std::vector<Assignment>& assignments) {
    // A dry run on a copy of the box's parameters, without a host: a value the box would
    // refuse now (an output set it does not run) stops the command before anything is sent,
    // with the assignments before it taken into account.
    LUnitControl dry;
    dry.image = model_.image;
    for (const Assignment& a : assignments)
        if (auto refused = SetParam(dry, *a.row, a.stored)) {
            err_ << "kv90mix: " << *refused << "; nothing was sent\n";
            if (link_.HasTransport()) link_.Disconnect();
            return kExitUsage;
        }
    std::map<const ParamRow*, int> before;
    std::vector<const ParamRow*> order;
    for (const Assignment& a : assignments)
        if (before.emplace(a.row, a.row->read(model_)).second) order.push_back(a.row);
    auto readBack = [&] { link_.ReadParameters(); };
    // What the box should hold, as the model holds it after the setters (a setter may move
    // others along): taken for the rows assigned or moved since the last read.
    std::map<const ParamRow*, int> want, start = before;
    std::set<const ParamRow*> touched;
    auto takeWanted = [&] {
        for (const ParamRow* row : order)
            if (touched.count(row) || row->read(model_) != start[row])
                want[row] = row->read(model_);
        touched.clear();
    };
    // In order, as interactive edits: each goes out through the model's setter. A newer frame
    // of a parameter replaces a queued one, so a change of the output set is let through to
    // the box before the edits that depend on it are sent (the next edit of that set would
    // otherwise take the first one's place in the queue).
    for (const Assignment& a : assignments) {
        const OutputSet active = ActiveSet(model_);
        if (auto refused = SetParam(model_, *a.row, a.stored)) return Fail(*refused);
        touched.insert(a.row);
        if (ActiveSet(model_) == active && a.row->key.family != ParamFamily::HiMode) continue;
        takeWanted();
        if (!Step(Sequence::ParameterRead, readBack, readBack)) return Fail(host_.failure);
        for (const ParamRow* row : order)
            start[row] = row->read(model_);
    }
    takeWanted();
    if (!Step(Sequence::ParameterRead, readBack, readBack)) return Fail(host_.failure);
    std::vector<std::string> notHeld;
    for (const ParamRow* row : order) {
        const int have = row->read(model_);
        if (have != want[row])
            notHeld.push_back(row->path + ": set " + ShownValue(*row, want[row], r.raw) + ", box " +
                              ShownValue(*row, have, r.raw));
    }
    if (r.json) {
        nlohmann::ordered_json doc = nlohmann::ordered_json::array();
        for (const ParamRow* row : order)
            doc.push_back({{"path", row->path},
                           {"before", ValueJson(*row, before[row])},
                           {"after", ValueJson(*row, row->read(model_))},
                           {"held", row->read(model_) == want[row]}});
        out_ << JsonText(doc) << "\n";
    } else {
        for (const ParamRow* row : order)
            out_ << row->path << ": " << ShownValue(*row, before[row], r.raw) << " -> "
                 << ShownValue(*row, row->read(model_), r.raw) << "\n";
    }
    if (!notHeld.empty()) {
        err_ << "kv90mix: the box did not take " << notHeld.size() << " value(s):\n";
        for (const std::string& line : notHeld)
            err_ << "  " << line << "\n";
        if (link_.HasTransport()) link_.Disconnect();
        return kExitDifferent;
    }
    return kExitOk;
}

int DeviceRun::DiffWithFile(const DeviceRequest& r, const Bytes& body) {
    UnitImage file = ImageOfBody(body);
    // A preset does not carry the whole-channel EQ bypass; the box's own is no difference.
    file.system.eqBypassMask = model_.image.system.eqBypassMask;
    const auto diffs = DiffImages(file, model_.image);
    if (!r.json && !diffs.empty()) out_ << "# " << r.args[0] << " -> box\n";
    PrintDifferences(diffs, r.json, out_);
    return diffs.empty() ? kExitOk : kExitDifferent;
}

namespace {

// Commands that end or change the link, which the lines after them would need.
bool EndsTheLink(const std::string& command) {
    return command == "restore" || command == "lock" || command == "set-module-ip";
}

} // namespace

int DeviceRun::RunScript() {
    const std::string& file = r_.args[0];
    const std::string name = file == "-" ? "standard input" : file;
    if (auto bad = CheckBeforeLinking(r_)) {
        err_ << "kv90mix: " << cmdline::SafeForTerminal(bad->reason) << "\n";
        return bad->usage ? kExitUsage : kExitDifferent;
    }
    auto script = ReadScript(file);
    if (!script) {
        err_ << "kv90mix: " << name << ": " << script.error() << "\n";
        return kExitUsage;
    }
    struct Line {
        int number;
        std::unique_ptr<CommandLine> command;
        std::optional<DeviceRequest> request;
        Prepared prepared;
    };
    std::vector<Line> lines;
    // Every line is parsed and checked before the box is touched.
    for (const ScriptLine& s : script.value()) {
        Line line{s.number, std::make_unique<CommandLine>(), std::nullopt, {}};
        const std::string where = name + ":" + std::to_string(s.number) + ": ";
        std::ostringstream out, err;
        if (const auto code = line.command->ParseScriptLine(s.words, out, err)) {
            std::string reason =
                err.str().empty() ? "prints help; not run in a script\n" : err.str();
            if (reason.rfind("kv90mix: ", 0) == 0) reason.erase(0, 9);
            err_ << "kv90mix: " << where << reason;
            return kExitUsage;
        }
        if (const auto& device = line.command->Device()) {
            DeviceRequest request = r_;
            request.command = device->command;
            request.args = device->args;
            request.json = device->json;
            request.raw = device->raw;
            if (request.command == "run") {
                err_ << "kv90mix: " << where << "a script cannot run another script\n";
                return kExitUsage;
            }
            if (EndsTheLink(request.command)) {
                err_ << "kv90mix: " << where << request.command
                     << " ends the link; run it on its own\n";
                return kExitUsage;
            }
            if (auto refused = Prepare(request, line.prepared)) {
                err_ << "kv90mix: " << where << refused->message << "\n";
                return refused->code;
            }
            line.request = request;
        }
        lines.push_back(std::move(line));
    }
    if (!LinkUpFirst()) return Fail(host_.failure);
    for (const Line& line : lines) {
        const int code = line.request ? Execute(*line.request, line.prepared)
                                      : line.command->RunFileCommand(out_, err_);
        if (code != kExitOk) {
            err_ << "kv90mix: " << name << ":" << line.number << ": failed (exit code " << code
                 << "); the lines after it were not run\n";
            if (link_.HasTransport()) link_.Disconnect();
            return code;
        }
    }
    if (link_.HasTransport()) link_.Disconnect();
    return kExitOk;
}

} // namespace kv90::cli
