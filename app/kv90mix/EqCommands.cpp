/*
 * Moves one channel's equaliser between a preset file and a filter list, with no box involved.
 * Both directions load the preset into a local model first. Import then reads the list, parses it,
 * snaps the filters, applies them to the model, saves the model and reports; an error at any of
 * these steps returns before the report is written. Export turns the model's channel into text on
 * the output stream. The model's hiMode selects the output set in both, so it has to be set before
 * the apply or export call.
 */
#include "EqCommands.h"

#include "CliText.h"
#include "EqReport.h"
#include "FileCommands.h"
#include "eqfile/EqExport.h"
#include "eqfile/EqImport.h"
#include "eqfile/EqTextParser.h"
#include "model/FileIo.h"
#include "model/PresetFiles.h"

#include <cstring>
#include <memory>

namespace kv90::cli {

namespace {

// Counts the line numbers after the first error. Nine errors print the first in full and eight
// numbers; a tenth adds " ..." instead of its number.
constexpr size_t kBadLinesNamed = 8;


// One line: the first bad line with its reason, then the numbers of the others.
int FailLines(std::ostream& err, const std::string& file, const std::vector<EqLineError>& errors) {
    // The list must hold at least one error, since front() is read unchecked.
    const EqLineError& first = errors.front();
    err << "kv90mix: " << cmdline::SafeForTerminal(file);
    // A line of 0 or less stands for an error without a line, so the file name is printed alone.
    if (first.line > 0) err << ":" << first.line;
    err << ": " << cmdline::SafeForTerminal(first.reason);
    if (errors.size() > 1) {
        err << " (and " << errors.size() - 1 << " more bad line" << (errors.size() > 2 ? "s" : "")
            << ":";
        for (size_t i = 1; i < errors.size() && i <= kBadLinesNamed; ++i)
            err << " " << errors[i].line;
        if (errors.size() > kBadLinesNamed + 1) err << " ...";
        err << ")";
    }
    err << "\n";
    return kExitUsage;
}

// The model a preset file describes: every body byte in place, nothing sent.
bool LoadPreset(const std::string& path, LUnitControl& model, std::ostream& err) {
    auto body = ReadPresetFile(path);
    if (!body) {
        FileError(err, path, body.error());
        return false;
    }
    std::memcpy(model.image.Bytes().data() + 1, body.value().data(), kPresetBodySize);
    return true;
}

bool IsOutput(int channel) {
    return channel >= 3 && channel <= 6;
}

} // namespace

int ImportEq(const ImportEqRequest& r, std::ostream& out, std::ostream& err) {
    auto model = std::make_unique<LUnitControl>(); // no host: nothing is sent
    if (!LoadPreset(r.preset, *model, err)) return kExitUsage;

    // A file of exactly kMaxEqTextBytes passes; a longer one is refused before parsing.
    auto read = ReadFileBytes(r.from, kMaxEqTextBytes + 1);
    if (!read) return FileError(err, r.from, read.error());
    if (read.value().size > kMaxEqTextBytes)
        return FileError(err, r.from,
                    "is " + std::to_string(read.value().size) +
                        " bytes long; a filter list is at most 1 MiB");
    const Bytes& bytes = read.value().bytes;
    const EqText text =
        ParseEqText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!text.ok()) return FailLines(err, r.from, text.errors);
    const EqImport import = SnapEqFilters(text.filters, r.channel);
    if (!import.ok()) return FailLines(err, r.from, import.errors);

    // The outputs' bands go to the chosen set; the preset keeps the set it selects.
    const uint16_t fileMode = model->image.system.hiMode;
    // ApplyEqImport takes no set argument, so the choice reaches it through hiMode. Read voice
    // while the choice is in place, and restore fileMode before saving, or the output would select
    // the other set.
    if (r.set) model->image.system.hiMode = uint16_t(*r.set);
    const bool voice = model->image.system.hiMode == uint16_t(HiMode::Voice);
    ApplyEqImport(*model, import);
    model->image.system.hiMode = fileMode;
    if (auto saved = SavePresetFile(*model, r.output); !saved)
        return FileError(err, r.output, saved.error());

    const EqReportContext context{r.from, r.output,
                                  IsOutput(r.channel) ? (voice ? "voice" : "dance") : ""};
    if (r.json)
        WriteEqReportJson(context, text, import, out);
    else
        WriteEqReport(context, text, import, out);
    return kExitOk;
}

int ExportEq(const ExportEqRequest& r, std::ostream& out, std::ostream& err) {
    auto model = std::make_unique<LUnitControl>();
    if (!LoadPreset(r.preset, *model, err)) return kExitUsage;
    // The change stays in this model; nothing is saved here, so the preset file keeps its own
    // selection.
    if (r.set) model->image.system.hiMode = uint16_t(*r.set);
    out << ExportEqText(*model, r.channel, r.format);
    // Tested after the write, so a failed output stream becomes a non-zero exit code.
    return out ? kExitOk : kExitUsage;
}

} // namespace kv90::cli
