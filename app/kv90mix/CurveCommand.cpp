/*
 * Turns a preset file into a table of frequency and level for one channel. RunCurve applies the
 * file's body to a model that has no box behind it, computes the response from that model and
 * prints one line per grid point. RunCurveCommand puts the word "curve" back in front of its
 * arguments and passes them to the shared file command line.
 */
#include "CurveCommand.h"

#include "CliText.h"
#include "CommandLine.h"
#include "FileCommands.h"
#include "model/LUnitControl.h"
#include "model/PresetFiles.h"
#include "response/ChannelResponse.h"

#include <cstdio>

namespace kv90::cli {

// The match is exact, case included, and the index returned is the name's position in
// kChannelSuffix.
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

int RunCurve(const CurveRequest& request, std::ostream& out, std::ostream& err) {
    const std::string& file = request.file;
    auto body = ReadPresetFile(file);
    if (!body) {
        err << "kv90mix: " << cmdline::SafeForTerminal(file) << ": "
            << cmdline::SafeForTerminal(body.error()) << "\n";
        return kExitUsage;
    }
    LUnitControl model; // no host: applying the body sends nothing
    model.ApplyPresetBody(body.value());
    // Without --set the outputs come from the set the preset selects, as in the editor's model.
    if (request.set) model.image.system.hiMode = uint16_t(*request.set);

    Plot plot;
    BuildChannelResponse(model, request.channel, plot);
    const auto& freq = ResponseGrid::Instance().Frequency();
    if (request.csv) out << "index,frequency_hz,db\n";
    // 96 bytes hold the longest line: 11 characters of int, two doubles of at most 24, two commas,
    // the newline and the terminator make 63.
    char line[96];
    for (int i = 0; i < kGridPoints; ++i) {
        // 17 significant digits give back the exact doubles.
        std::snprintf(line, sizeof line, "%d,%.17g,%.17g\n", i, freq[size_t(i)],
                      plot.Total()[size_t(i)]);
        out << line;
    }
    // A stream keeps its failed state, so this one test covers every line written above.
    return out ? kExitOk : kExitUsage;
}

int RunCurveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> line{"curve"};
    line.insert(line.end(), args.begin(), args.end());
    return RunFileCommandLine(line, out, err);
}

} // namespace kv90::cli
