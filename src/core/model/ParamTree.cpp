/*
 * Turns a unit image into a tree of named nodes, lists the leaves of that tree by path and renders
 * single values as text. DescribeImage calls one builder per record; each copies its fields into
 * number leaves and attaches the Display that says how the value reads. Flatten then walks the
 * finished tree depth first and joins keys and array indexes into paths such as
 * "inputs[0].slots[3].gain". DisplayText works apart from the tree, on a display and a number
 * alone. The keys and the order in which builders add them fix the paths and their sequence, so
 * renaming or moving one changes the output.
 */
#include "model/ParamTree.h"

#include "model/ValueScales.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string_view>

namespace kv90 {

namespace {

ParamNode Leaf(std::string key, int64_t value, Display display = Display::Plain) {
    ParamNode n;
    n.kind = ParamNode::Kind::Number;
    n.key = std::move(key);
    n.number = value;
    n.display = display;
    return n;
}

// The kind stays at ParamNode's default, so that default has to be the one FlattenInto walks as
// named children.
ParamNode Object(std::string key) {
    ParamNode n;
    n.key = std::move(key);
    return n;
}

ParamNode Array(std::string key) {
    ParamNode n;
    n.kind = ParamNode::Kind::Array;
    n.key = std::move(key);
    return n;
}

void Push(ParamNode& array, ParamNode element) {
    // The index is taken before the append, so the first element gets 0. FlattenInto prints this
    // index, so array elements have to be added through here to get distinct paths.
    element.index = int(array.children.size());
    array.children.push_back(std::move(element));
}

// Channels run 0 to 2 for the inputs, 3 to 6 for the outputs, 7 for the echo and 8 for the reverb,
// as the callers below number them. The channel indexes kBandCount without a check, so a new one
// needs an entry there first.
SlotRole RoleOf(int channel, int slot) {
    // Bands are tested first: a cut slot's number must not lie below its channel's band count, or
    // the slot is reported as a band.
    if (slot < kBandCount[channel]) return SlotRole::Band;
    if ((channel <= 1 && slot == kMicLowCutSlot) || (channel == 2 && slot == kMusicLowCutSlot) ||
        (channel == 5 && slot == kOut3LowCutSlot))
        return SlotRole::LowCut;
    if (channel == 5 && slot == kOut3HighCutSlot) return SlotRole::HighCut;
    return SlotRole::Unused;
}

// Every slot gets a node, unused ones too, so that an element's index equals its slot number in
// the record.
ParamNode SlotsNode(const FilterSlot* slots, int count, int channel) {
    ParamNode array = Array("slots");
    for (int s = 0; s < count; ++s) {
        const SlotRole role = RoleOf(channel, s);
        // The type word has two meanings. A stored 3 reads "BW -12" in a cut slot and "Low Cut" in
        // any other, so the role has to be known before the leaf is built.
        const bool cut = role == SlotRole::LowCut || role == SlotRole::HighCut;
        ParamNode slot = Object("");
        slot.role = role;
        slot.children.push_back(Leaf("gain", slots[s].gain, Display::BandGain));
        slot.children.push_back(Leaf("freq", slots[s].freq, Display::Freq));
        slot.children.push_back(Leaf("q", slots[s].q, Display::Q));
        slot.children.push_back(
            Leaf("type", slots[s].type, cut ? Display::Slope : Display::BandType));
        Push(array, std::move(slot));
    }
    return array;
}

// The four entries carry no key; their position in the record is their only name, as in "mix[2]".
ParamNode MixNode(const Le16* mix) {
    ParamNode array = Array("mix");
    for (int i = 0; i < 4; ++i)
        Push(array, Leaf("", mix[i]));
    return array;
}

ParamNode InputNode(const InputRecord& in, int channel) {
    // All three inputs share one record layout, but the music channel reads some words
    // differently: an exciterMode of 2 shows as "automatic" there and as "on" for the other two.
    const bool music = channel == 2;
    ParamNode n = Object("");
    auto add = [&](const char* key, uint16_t v, Display d = Display::Plain) {
        n.children.push_back(Leaf(key, v, d));
    };
    n.children.push_back(SlotsNode(in.slots, kInputSlots, channel));
    add("gate", in.gate, Display::OnOff);
    add("exciterLowGain", in.exciterLowGain, Display::ExciterGain);
    add("exciterLowFreq", in.exciterLowFreq, Display::Freq);
    add("exciterHighGain", in.exciterHighGain, Display::ExciterGain);
    add("exciterHighFreq", in.exciterHighFreq, Display::Freq);
    add("exciterMode", in.exciterMode, music ? Display::BbeMode : Display::OnOff);
    add("gain", in.gain);
    add("limit", in.limit);
    add("polarity", in.polarity, Display::Polarity);
    add("fbtLevel", in.fbtLevel, Display::Feedback);
    add("keyShift", in.keyShift, music ? Display::KeyShift : Display::Plain);
    add("musicSource", in.musicSource, music ? Display::MusicSource : Display::Plain);
    add("dvdGain", in.dvdGain);
    add("bgmGain", in.bgmGain);
    return n;
}

// The channel passed in is 3 plus the output's position, so the third output arrives as 5, the one
// output for which RoleOf knows cut slots.
ParamNode VoiceOutput(const OutputRecord& o, int channel) {
    ParamNode n = Object("");
    auto add = [&](const char* key, uint16_t v, Display d = Display::Plain) {
        n.children.push_back(Leaf(key, v, d));
    };
    n.children.push_back(SlotsNode(o.slots, kOutputSlots, channel));
    n.children.push_back(MixNode(o.mix));
    add("compRatio", o.compRatio, Display::CompRatio);
    add("compAttack", o.compAttack, Display::CompTime);
    add("compRelease", o.compRelease, Display::CompTime);
    add("compThreshold", o.compThreshold, Display::CompThreshold);
    add("reserved", o.reserved);
    add("polarity", o.polarity, Display::Polarity);
    add("delayA", o.delayA, Display::Delay);
    add("delayB", o.delayB, Display::Delay);
    add("agc", o.agc, Display::Agc);
    return n;
}

// This record holds filters and mix only. Compressor, polarity, delay and agc leaves come from
// VoiceOutput alone, so a path to them under "danceOutputs" doesn't exist.
ParamNode DanceOutput(const OutputEqRecord& o, int channel) {
    ParamNode n = Object("");
    n.children.push_back(SlotsNode(o.slots, kOutputSlots, channel));
    n.children.push_back(MixNode(o.mix));
    return n;
}

ParamNode EffectsNode(const EffectRecord& fx) {
    ParamNode n = Object("effects");
    auto add = [&](const char* key, uint16_t v, Display d = Display::Plain) {
        n.children.push_back(Leaf(key, v, d));
    };
    ParamNode echo = SlotsNode(fx.echoSlots, kEffectSlots, 7);
    // SlotsNode names its array "slots". Both effect arrays are renamed, since two children with
    // one key would give duplicate paths and Child would find only the first.
    echo.key = "echoSlots";
    n.children.push_back(std::move(echo));
    add("echoPreDelay", fx.echoPreDelay, Display::EchoTime);
    add("echoDelayA", fx.echoDelayA, Display::EchoTime);
    add("echoDelayB", fx.echoDelayB, Display::EchoTime);
    add("echoRepeatA", fx.echoRepeatA, Display::Percent);
    add("echoRepeatB", fx.echoRepeatB, Display::Percent);
    add("echoLevel", fx.echoLevel);
    add("echoDirect", fx.echoDirect, Display::Percent);
    add("echoType", fx.echoType, Display::EchoType);
    add("echoStereo", fx.echoStereo, Display::EchoStereo);
    ParamNode reverb = SlotsNode(fx.reverbSlots, kEffectSlots, 8);
    reverb.key = "reverbSlots";
    n.children.push_back(std::move(reverb));
    add("reverbPreDelay", fx.reverbPreDelay, Display::EchoTime);
    add("reverbSpace", fx.reverbSpace, Display::ReverbSpace);
    add("reverbExciter", fx.reverbExciter);
    add("reverbReflect", fx.reverbReflect);
    add("reverbLevel", fx.reverbLevel);
    add("reverbTime", fx.reverbTime, Display::ReverbTime);
    add("reverbPolarity", fx.reverbPolarity, Display::Polarity);
    add("effectVolume", fx.effectVolume);
    add("effectLimit", fx.effectLimit);
    return n;
}

// The tail word is read only when withTail is set; DescribeImage passes its own flag on, so
// "first" and "eqBypassMask" appear together or not at all.
ParamNode SystemNode(const SystemRecord& sys, bool withTail) {
    ParamNode n = Object("system");
    auto add = [&](const char* key, uint16_t v, Display d = Display::Plain) {
        n.children.push_back(Leaf(key, v, d));
    };
    add("muteFlags", sys.muteFlags, Display::Hex);
    add("hiMode", sys.hiMode, Display::HiMode);
    add("micEqBypass", sys.micEqBypass, Display::OnOff);
    add("micLink", sys.micLink, Display::MicLink);
    add("micVolume", sys.micVolume);
    add("micLimit", sys.micLimit);
    add("workingStatus", sys.workingStatus, Display::WorkingStatus);
    ParamNode reserved = Array("reserved");
    Push(reserved, Leaf("", sys.reserved[0]));
    Push(reserved, Leaf("", sys.reserved[1]));
    n.children.push_back(std::move(reserved));
    if (withTail) add("eqBypassMask", sys.eqBypassMask, Display::Hex);
    return n;
}

// Each level extends the path and passes it down: "inputs" becomes "inputs[0]", then
// "inputs[0].slots", "inputs[0].slots[3]" and at last "inputs[0].slots[3].gain". Only leaves are
// recorded, so an empty array or object leaves no trace.
void FlattenInto(const ParamNode& node, const std::string& path,
                 std::vector<std::pair<std::string, const ParamNode*>>& out) {
    if (node.kind == ParamNode::Kind::Number || node.kind == ParamNode::Kind::Text) {
        out.emplace_back(path, &node);
        return;
    }
    for (const ParamNode& child : node.children) {
        // Array elements are named by index and their key is ignored. The root's path is empty, so
        // its children start without a dot.
        std::string p = node.kind == ParamNode::Kind::Array
                            ? path + "[" + std::to_string(child.index) + "]"
                            : (path.empty() ? child.key : path + "." + child.key);
        FlattenInto(child, p, out);
    }
}

// The format must hold exactly one long long conversion, because the value is cast to that type.
// The longest decimal, 20 characters with its sign, fits the buffer.
std::string IntText(const char* fmt, int64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(v));
    return buf;
}

template <size_t N> std::string Pick(const char* const (&names)[N], int64_t v) {
    // A value without a name prints as its number, so an unexpected word in an image stays
    // visible: 11 with the eleven slope names gives "11".
    return v >= 0 && size_t(v) < N ? names[v] : IntText("%lld", v);
}

} // namespace

// Looks at direct children only and returns the first match. The pointer leads into the children
// vector, so adding or removing children can invalidate it.
const ParamNode* ParamNode::Child(const std::string& name) const {
    for (const ParamNode& c : children)
        if (c.key == name) return &c;
    return nullptr;
}

ParamNode DescribeImage(const UnitImage& image, bool withTail) {
    ParamNode root = Object("");
    if (withTail) root.children.push_back(Leaf("first", image.first));
    ParamNode name;
    name.kind = ParamNode::Kind::Text;
    name.key = "presetName";
    // Takes exactly seven bytes, so the name needs no terminator; zero bytes inside it would stay
    // in the text.
    name.text.assign(image.presetName, 7);
    root.children.push_back(std::move(name));

    ParamNode inputs = Array("inputs");
    for (int ch = 0; ch < 3; ++ch)
        Push(inputs, InputNode(image.inputs[ch], ch));
    root.children.push_back(std::move(inputs));
    // Voice and dance outputs get the same channel numbers, 3 to 6, so a slot has the same role in
    // both sets.
    ParamNode voice = Array("voiceOutputs");
    for (int o = 0; o < 4; ++o)
        Push(voice, VoiceOutput(image.voiceOutputs[o], 3 + o));
    root.children.push_back(std::move(voice));
    root.children.push_back(EffectsNode(image.effects));
    ParamNode dance = Array("danceOutputs");
    for (int o = 0; o < 4; ++o)
        Push(dance, DanceOutput(image.danceOutputs[o], 3 + o));
    root.children.push_back(std::move(dance));
    root.children.push_back(SystemNode(image.system, withTail));
    return root;
}

// The result points at nodes inside root, so root has to outlive it and stay unchanged. A tree
// passed as a temporary is gone at the end of the statement.
std::vector<std::pair<std::string, const ParamNode*>> Flatten(const ParamNode& root) {
    std::vector<std::pair<std::string, const ParamNode*>> out;
    FlattenInto(root, "", out);
    return out;
}

std::string DisplayText(Display display, int64_t v) {
    // The position in each of these lists is the stored value, so names may be added at the end
    // but not reordered. Pick takes the length from the array itself.
    static const char* const kBandTypes[] = {"Peak",     "LowShelf", "HighShelf", "Low Cut",
                                             "High Cut", "Allpass1", "Allpass2"};
    static const char* const kSlopes[] = {"Off",    "BW -6",  "BL -6",  "BW -12",
                                          "BL -12", "LK -12", "BW -18", "BL -18",
                                          "BW -24", "BL -24", "LK -24"};
    static const char* const kSources[] = {"Auto", "VOD", "BGM", "SPDIF", "COAX"};
    static const char* const kHiModes[] = {"Auto", "Voice", "Dance"};
    static const char* const kMemory[] = {"Memorize", "Forget", "U01"};
    static const char* const kBbe[] = {"off", "on", "automatic"};
    // The scale functions get an int. Clamping makes a larger value stop at the limit, where a
    // plain cast could wrap it round to a small one that looks valid.
    const int i = int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    switch (display) {
    case Display::Plain:
        return IntText("%lld", v);
    case Display::Hex:
        return IntText("0x%04llX", v);
    case Display::OnOff:
        // Any value but zero counts as on, so 2 also reads "on"; polarity and micLink follow the
        // same rule.
        return v ? "on" : "off";
    case Display::Polarity:
        return v ? "inverse" : "normal";
    case Display::Freq:
        return FreqText(i);
    case Display::BandGain:
        return GainText(i);
    case Display::Q:
        return QText(i);
    case Display::BandType:
        return Pick(kBandTypes, v);
    case Display::Slope:
        return Pick(kSlopes, v);
    case Display::ExciterGain:
        return ExciterGainText(i);
    case Display::KeyShift:
        return KeyShiftText(i);
    case Display::MusicSource:
        return Pick(kSources, v);
    case Display::Feedback:
        return v == 0 ? "Normal" : IntText("%lld", v);
    case Display::CompRatio:
        return CompRatioText(i);
    case Display::CompTime:
        return CompTimeText(i);
    case Display::CompThreshold:
        return CompThresholdText(i);
    case Display::Delay:
        // The distance in brackets is part of this text only; ValueText calls DelayText directly
        // to leave it out.
        return DelayText(i) + " (" + DistanceText(i) + ")";
    case Display::Agc:
        return AgcText(i);
    case Display::EchoTime:
        return EchoTimeText(i);
    case Display::Percent:
        return PercentText(i);
    case Display::EchoType:
        return v == 0 ? "mode 1" : v == 1 ? "mode 2" : IntText("%lld", v);
    case Display::EchoStereo:
        return v == 0 ? "mono" : v == 1 ? "stereo" : IntText("%lld", v);
    case Display::ReverbTime:
        return ReverbTimeText(i);
    case Display::ReverbSpace:
        return ReverbSpaceText(i);
    case Display::HiMode:
        return Pick(kHiModes, v);
    case Display::MicLink:
        return v ? "linked (A+B)" : "separate";
    case Display::WorkingStatus:
        return Pick(kMemory, v);
    case Display::BbeMode:
        return Pick(kBbe, v);
    }
    // Reached only for a display that has no case above. With no default label in the switch, a
    // compiler that checks enum switches can point out a newly added Display.
    return IntText("%lld", v);
}

} // namespace kv90
