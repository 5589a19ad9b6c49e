/*
 * Renders a preset's parameter tree as text. WritePresetReport walks the top-level sections in a
 * fixed order and hands each channel to WriteRecord, which filters fields through Shown and
 * formats equalizer slots through SlotLine. Physical readings come from DisplayText by way of
 * Reading, while ValueText serves callers that want the stored number as well.
 */
#include "TextReport.h"

#include "model/BoxText.h"

#include <cstdio>

namespace kv90::cli {

namespace {

// A string of nothing but spaces becomes empty, which also keeps npos out of substr.
std::string TrimLeft(std::string s) {
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::string Reading(const ParamNode& leaf) {
    return TrimLeft(DisplayText(leaf.display, leaf.number));
}

// Relies on the order of a slot's children: gain, frequency, Q, type. Reordering them in the tree
// would silently swap the columns here. snprintf cuts a line at 95 characters rather than
// overrunning the buffer.
std::string SlotLine(const ParamNode& slot) {
    const ParamNode& gain = slot.children[0];
    const ParamNode& freq = slot.children[1];
    const ParamNode& q = slot.children[2];
    const ParamNode& type = slot.children[3];
    char line[96];
    if (slot.role == SlotRole::Band) {
        std::snprintf(line, sizeof line, "band %2d   %-9s %9s %8s  Q %s", slot.index + 1,
                      Reading(type).c_str(), Reading(freq).c_str(), Reading(gain).c_str(),
                      Reading(q).c_str());
    } else {
        const char* what = slot.role == SlotRole::LowCut ? "low cut " : "high cut";
        // For a cut filter, type 0 means off, so its frequency is not printed.
        if (type.number == 0)
            std::snprintf(line, sizeof line, "%s  off", what);
        else
            std::snprintf(line, sizeof line, "%s  %-9s %9s", what, Reading(type).c_str(),
                          Reading(freq).c_str());
    }
    return line;
}

// Fields that mean nothing on a channel are left out of the report (they stay in the JSON).
bool Shown(const ParamNode& field, int inputChannel) {
    if (field.key == "reserved") return false;
    if (inputChannel == 0 || inputChannel == 1)
        return field.key != "keyShift" && field.key != "musicSource" && field.key != "dvdGain" &&
               field.key != "bgmGain";
    if (inputChannel == 2) return field.key != "polarity" && field.key != "fbtLevel";
    return true;
}

// The default channel of -1 matches no input in Shown, so outputs, effects and system lose only
// their reserved field. Children that are neither slots, mix nor numbers are passed over without a
// line.
void WriteRecord(const ParamNode& record, std::ostream& out, int inputChannel = -1) {
    for (const ParamNode& field : record.children) {
        if (!Shown(field, inputChannel)) continue;
        if (field.key == "slots" || field.key == "echoSlots" || field.key == "reverbSlots") {
            // The effects record holds both slot lists; the echo heading is already written by
            // WritePresetReport, so only reverb needs one here.
            if (field.key == "reverbSlots") out << "  reverb\n";
            // Band numbers come from the slot's own index, so leaving out unused slots does not
            // renumber the others.
            for (const ParamNode& slot : field.children)
                if (slot.role != SlotRole::Unused) out << "  " << SlotLine(slot) << "\n";
        } else if (field.key == "mix") {
            // The four names go with the children by position, and the levels are printed as
            // stored integers, without a unit.
            static const char* const kParts[] = {"mic", "music", "echo", "reverb"};
            out << "  mix            ";
            for (size_t i = 0; i < field.children.size() && i < 4; ++i)
                out << " " << kParts[i] << " " << field.children[i].number;
            out << "\n";
        } else if (field.kind == ParamNode::Kind::Number) {
            char line[96];
            std::snprintf(line, sizeof line, "  %-16s%s", field.key.c_str(),
                          Reading(field).c_str());
            out << line << "\n";
        }
    }
}

} // namespace

// Text is tested first, since its content is in text and not in number. Plain numbers have no
// second reading worth adding in brackets.
std::string ValueText(const ParamNode& leaf) {
    if (leaf.kind == ParamNode::Kind::Text) return "\"" + EscapedText(leaf.text) + "\"";
    if (leaf.display == Display::Plain) return std::to_string(leaf.number);
    return std::to_string(leaf.number) + " (" + Reading(leaf) + ")";
}

void WritePresetReport(const ParamNode& tree, std::ostream& out) {
    static const char* const kInputs[] = {"InA  microphone A", "InB  microphone B", "InC  music"};
    static const char* const kOutputs[] = {"Out1 main", "Out2 centre", "Out3 subwoofer",
                                           "Out4 auxiliary"};
    // Child gives null for a section the tree lacks, and that section is then left out of the
    // report.
    if (const ParamNode* name = tree.Child("presetName"))
        out << "preset name \"" << EscapedText(name->text) << "\"\n";
    if (const ParamNode* inputs = tree.Child("inputs"))
        for (const ParamNode& in : inputs->children) {
            // The index picks the title directly, so it must stay within 0..2 for inputs, and
            // within 0..3 for the two output sets below.
            out << "\n" << kInputs[in.index] << "\n";
            WriteRecord(in, out, in.index);
        }
    if (const ParamNode* voice = tree.Child("voiceOutputs"))
        for (const ParamNode& o : voice->children) {
            out << "\n" << kOutputs[o.index] << " (voice set)\n";
            WriteRecord(o, out);
        }
    if (const ParamNode* fx = tree.Child("effects")) {
        out << "\nOut5/Out6 effects\n  echo\n";
        WriteRecord(*fx, out);
    }
    if (const ParamNode* dance = tree.Child("danceOutputs"))
        for (const ParamNode& o : dance->children) {
            out << "\n" << kOutputs[o.index] << " (dance set)\n";
            WriteRecord(o, out);
        }
    if (const ParamNode* sys = tree.Child("system")) {
        out << "\nsystem\n";
        WriteRecord(*sys, out);
    }
}

} // namespace kv90::cli
