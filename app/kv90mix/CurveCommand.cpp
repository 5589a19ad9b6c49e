#include "CurveCommand.h"

#include "FileCommands.h"
#include "model/LUnitControl.h"
#include "model/PresetFiles.h"
#include "response/ChannelResponse.h"

#include <cstdio>
#include <optional>

namespace kv90::cli {

namespace {

constexpr const char* kCurveUsage =
    "kv90mix curve FILE.prs --channel InA|InB|InC|Out1..Out6 [--set voice|dance] [--csv]";

int Usage(std::ostream& err, const std::string& why) {
    err << "kv90mix: curve: " << why << "; usage: " << kCurveUsage << "\n";
    return kExitUsage;
}

} // namespace

std::optional<int> ChannelOfName(const std::string& name) {
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (name == kChannelSuffix[ch]) return ch;
    return std::nullopt;
}

std::optional<HiMode> OutputSetOfName(const std::string& name) {
    if (name == "voice") return HiMode::Voice;
    if (name == "dance") return HiMode::Dance;
    return std::nullopt;
}

int RunCurveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file;
    std::optional<int> channel;
    std::optional<HiMode> set;
    bool header = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--channel") {
            if (!hasValue) return Usage(err, "--channel needs a channel name");
            channel = ChannelOfName(args[++i]);
            if (!channel) return Usage(err, "unknown channel '" + args[i] + "'");
        } else if (a == "--set") {
            if (!hasValue) return Usage(err, "--set needs voice or dance");
            set = OutputSetOfName(args[++i]);
            if (!set) return Usage(err, "unknown output set '" + args[i] + "'");
        } else if (a == "--csv") {
            header = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage(err, "unknown option '" + a + "'");
        } else if (file.empty()) {
            file = a;
        } else {
            return Usage(err, "more than one file given");
        }
    }
    if (file.empty()) return Usage(err, "no preset file given");
    if (!channel) return Usage(err, "no --channel given");

    auto body = ReadPresetFile(file);
    if (!body) {
        err << "kv90mix: " << file << ": " << body.error() << "\n";
        return kExitUsage;
    }
    LUnitControl model; // no host: applying the body sends nothing
    model.ApplyPresetBody(body.value());
    // Without --set the outputs come from the set the preset selects, as in the editor's model.
    if (set) model.image.system.hiMode = uint16_t(*set);

    Plot plot;
    BuildChannelResponse(model, *channel, plot);
    const auto& freq = ResponseGrid::Instance().Frequency();
    if (header) out << "index,frequency_hz,db\n";
    char line[96];
    for (int i = 0; i < kGridPoints; ++i) {
        // 17 significant digits give back the exact doubles.
        std::snprintf(line, sizeof line, "%d,%.17g,%.17g\n", i, freq[size_t(i)],
                      plot.Total()[size_t(i)]);
        out << line;
    }
    return out ? kExitOk : kExitUsage;
}

} // namespace kv90::cli
