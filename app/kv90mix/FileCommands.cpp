/*
 * Creates, shows and compares preset files and shows unit files. A preset body read from disk is
 * laid over the default image, described as a parameter tree, and then printed as text or JSON or
 * compared leaf by leaf. File errors go through one helper that sets both the message form and the
 * exit code. The two Run functions hand their arguments to the shared command line parser.
 */
#include "FileCommands.h"

#include "CliText.h"
#include "CommandLine.h"
#include "Json.h"
#include "TextReport.h"
#include "model/BoxText.h"
#include "model/PresetFiles.h"

#include <cstdio>
#include <cstring>

namespace kv90::cli {

int FileError(std::ostream& err, const std::string& file, const std::string& reason) {
    // The file name and reason may hold any bytes, so both pass through SafeForTerminal before
    // they are printed.
    err << "kv90mix: " << cmdline::SafeForTerminal(file) << ": " << cmdline::SafeForTerminal(reason)
        << "\n";
    return kExitUsage;
}

UnitImage ImageOfBody(const Bytes& body) {
    // The default image supplies the bytes the body does not cover: byte 0 and whatever lies past
    // the body.
    UnitImage image = kDefaultImage;
    std::memcpy(image.Bytes().data() + 1, body.data(), kPresetBodySize);
    image.system.eqBypassMask = 0;
    return image;
}

int PresetNew(const std::string& file, std::ostream& out, std::ostream& err) {
    // A newly constructed model holds the defaults, so saving it untouched gives the default
    // preset.
    LUnitControl model;
    if (auto saved = SavePresetFile(model, file); !saved) return FileError(err, file, saved.error());
    out << "wrote the default preset to " << file << "\n";
    return kExitOk;
}

int PresetShow(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
    auto body = ReadPresetFile(file);
    if (!body) return FileError(err, file, body.error());
    const ParamNode tree = DescribeImage(ImageOfBody(body.value()), false);
    if (json)
        out << JsonText(ToJson(tree)) << "\n";
    else
        WritePresetReport(tree, out);
    return kExitOk;
}

int PresetDiff(const std::string& fileA, const std::string& fileB, std::ostream& out,
               std::ostream& err) {
    auto a = ReadPresetFile(fileA);
    if (!a) return FileError(err, fileA, a.error());
    auto b = ReadPresetFile(fileB);
    if (!b) return FileError(err, fileB, b.error());
    const ParamNode ta = DescribeImage(ImageOfBody(a.value()), false);
    const ParamNode tb = DescribeImage(ImageOfBody(b.value()), false);
    const auto la = Flatten(ta);
    const auto lb = Flatten(tb);
    int differences = 0;
    // Leaves are paired by position, not by path. This works because both trees come from
    // DescribeImage with the same arguments; a layout that varied with the values would pair
    // unrelated fields.
    for (size_t i = 0; i < la.size() && i < lb.size(); ++i) {
        const ParamNode& x = *la[i].second;
        const ParamNode& y = *lb[i].second;
        // A leaf carries either a number or a text, so both are compared; a difference in one is
        // enough.
        if (x.number == y.number && x.text == y.text) continue;
        ++differences;
        out << la[i].first << ": " << ValueText(x) << " -> " << ValueText(y) << "\n";
    }
    if (differences == 0) out << "no differences\n";
    return differences ? kExitDifferent : kExitOk;
}

int UnitShow(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
    auto unit = ReadUnitFile(file);
    if (!unit) return FileError(err, file, unit.error());
    const UnitFileContent& c = unit.value();
    if (json) {
        nlohmann::ordered_json records = nlohmann::ordered_json::array();
        for (size_t k = 0; k < c.records.size(); ++k) {
            const bool used = UnitRecordInUse(c.records[k]);
            // Numbers start at 1. An unused record stays in the list without a "name", so
            // positions still match the file.
            nlohmann::ordered_json record = {{"number", k + 1}, {"used", used}};
            if (used) record["name"] = TextValue(UnitRecordName(c.records[k]));
            records.push_back(record);
        }
        const nlohmann::ordered_json doc = {{"systemBlock", c.systemBlock}, {"records", records}};
        out << JsonText(doc) << "\n";
        return kExitOk;
    }
    out << "system block:";
    for (uint8_t b : c.systemBlock) {
        // Room for a blank, two hex digits and the closing null: byte 0x0A prints as " 0A".
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        out << hex;
    }
    out << "\n";
    for (size_t k = 0; k < c.records.size(); ++k) {
        // The first 16 records get "U" and the later ones "#", with at least two digits: k = 0
        // gives U01, k = 9 gives U10 and k = 16 gives #17.
        out << (k < 16 ? "U" : "#") << (k + 1 < 10 ? "0" : "") << k + 1 << "  ";
        if (UnitRecordInUse(c.records[k]))
            out << "\"" << EscapedText(UnitRecordName(c.records[k])) << "\"\n";
        else
            out << "(empty)\n";
    }
    return kExitOk;
}

int RunPresetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The parser expects the group word first, so it is put back in front of the arguments:
    // {"show", "a.prs"} becomes {"prs", "show", "a.prs"}.
    std::vector<std::string> line{"prs"};
    line.insert(line.end(), args.begin(), args.end());
    return RunFileCommandLine(line, out, err);
}

int RunUnitCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> line{"unt"};
    line.insert(line.end(), args.begin(), args.end());
    return RunFileCommandLine(line, out, err);
}

} // namespace kv90::cli
