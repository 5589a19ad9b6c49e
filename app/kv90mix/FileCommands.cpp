#include "FileCommands.h"

#include "EqCommands.h"
#include "Json.h"
#include "TextReport.h"
#include "model/PresetFiles.h"

#include <cstdio>
#include <cstring>

namespace kv90::cli {

namespace {

int Fail(std::ostream& err, const std::string& file, const std::string& reason) {
    err << "kv90mix: " << file << ": " << reason << "\n";
    return kExitUsage;
}

int Usage(std::ostream& err, const char* text) {
    err << "usage: " << text << "\n";
    return kExitUsage;
}

// The image a preset file describes: the default image with the body laid over bytes 1..1565.
UnitImage ImageOfBody(const Bytes& body) {
    UnitImage image = kDefaultImage;
    std::memcpy(image.Bytes().data() + 1, body.data(), kPresetBodySize);
    image.system.eqBypassMask = 0;
    return image;
}

bool TakeJsonFlag(std::vector<std::string>& args) {
    for (auto it = args.begin(); it != args.end(); ++it)
        if (*it == "--json") {
            args.erase(it);
            return true;
        }
    return false;
}

int PresetNew(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 1) return Usage(err, "kv90mix prs new FILE");
    LUnitControl model;
    if (auto saved = SavePresetFile(model, args[0]); !saved)
        return Fail(err, args[0], saved.error());
    out << "wrote the default preset to " << args[0] << "\n";
    return kExitOk;
}

int PresetShow(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    const bool json = TakeJsonFlag(args);
    if (args.size() != 1) return Usage(err, "kv90mix prs show FILE [--json]");
    auto body = ReadPresetFile(args[0]);
    if (!body) return Fail(err, args[0], body.error());
    const ParamNode tree = DescribeImage(ImageOfBody(body.value()), false);
    if (json)
        out << ToJson(tree) << "\n";
    else
        WritePresetReport(tree, out);
    return kExitOk;
}

int PresetDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) return Usage(err, "kv90mix prs diff A B");
    auto a = ReadPresetFile(args[0]);
    if (!a) return Fail(err, args[0], a.error());
    auto b = ReadPresetFile(args[1]);
    if (!b) return Fail(err, args[1], b.error());
    const ParamNode ta = DescribeImage(ImageOfBody(a.value()), false);
    const ParamNode tb = DescribeImage(ImageOfBody(b.value()), false);
    const auto la = Flatten(ta);
    const auto lb = Flatten(tb);
    int differences = 0;
    for (size_t i = 0; i < la.size() && i < lb.size(); ++i) {
        const ParamNode& x = *la[i].second;
        const ParamNode& y = *lb[i].second;
        if (x.number == y.number && x.text == y.text) continue;
        ++differences;
        out << la[i].first << ": " << ValueText(x) << " -> " << ValueText(y) << "\n";
    }
    if (differences == 0) out << "no differences\n";
    return differences ? kExitDifferent : kExitOk;
}

int UnitShow(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    const bool json = TakeJsonFlag(args);
    if (args.size() != 1) return Usage(err, "kv90mix unt show FILE [--json]");
    auto unit = ReadUnitFile(args[0]);
    if (!unit) return Fail(err, args[0], unit.error());
    const UnitFileContent& c = unit.value();
    if (json) {
        out << "{\n  \"systemBlock\": [";
        for (size_t i = 0; i < c.systemBlock.size(); ++i)
            out << (i ? ", " : "") << int(c.systemBlock[i]);
        out << "],\n  \"records\": [";
        for (size_t k = 0; k < c.records.size(); ++k) {
            const bool used = UnitRecordInUse(c.records[k]);
            out << (k ? "," : "") << "\n    {\"number\": " << k + 1
                << ", \"used\": " << (used ? "true" : "false");
            if (used) out << ", \"name\": " << JsonString(UnitRecordName(c.records[k]));
            out << "}";
        }
        out << "\n  ]\n}\n";
        return kExitOk;
    }
    out << "system block:";
    for (uint8_t b : c.systemBlock) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        out << hex;
    }
    out << "\n";
    for (size_t k = 0; k < c.records.size(); ++k) {
        out << (k < 16 ? "U" : "#") << (k + 1 < 10 ? "0" : "") << k + 1 << "  ";
        if (UnitRecordInUse(c.records[k]))
            out << "\"" << UnitRecordName(c.records[k]) << "\"\n";
        else
            out << "(empty)\n";
    }
    return kExitOk;
}

} // namespace

int RunPresetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    const std::string verb = args.empty() ? "" : args[0];
    if (verb == "new") return PresetNew(rest, out, err);
    if (verb == "show") return PresetShow(rest, out, err);
    if (verb == "diff") return PresetDiff(rest, out, err);
    if (verb == "import-eq") return RunImportEq(rest, out, err);
    if (verb == "export-eq") return RunExportEq(rest, out, err);
    return Usage(err, "kv90mix prs new|show|diff|import-eq|export-eq ...");
}

int RunUnitCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty() && args[0] == "show")
        return UnitShow(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    return Usage(err, "kv90mix unt show FILE [--json]");
}

} // namespace kv90::cli
