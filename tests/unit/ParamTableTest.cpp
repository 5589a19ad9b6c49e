// The parameter table: every path reads and writes exactly its own field of the image, every
// stored value survives the trip through its text and back, typed values in each unit are
// read or refused with a reason, and a set goes out through the model's setter.
#include "model/ParamTable.h"

#include "model/LUnitControl.h"
#include "model/ParamSetters.h"
#include "model/ParamText.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace kv90;
using namespace kv90::test;

namespace {

const ParamTable& Table() {
    return ParamTable::Get();
}

// Image fields that are not parameters of their own, with the reason.
bool NotAParameter(const std::string& field) {
    auto has = [&](const char* part) { return field.find(part) != std::string::npos; };
    // Reserved words, and the preset's name (set by storing a preset under a name).
    if (has("reserved") || field == "presetName" || field == "first") return true;
    // The microphone records carry the music's words and the music record the microphones';
    // Out2 and Out3 have one delay line, only Out3 an AGC; mic A's own limit word is unused
    // (mic.limit is both microphones').
    for (int ch : {0, 1})
        for (const char* w : {"keyShift", "musicSource", "dvdGain", "bgmGain"})
            if (field == "inputs[" + std::to_string(ch) + "]." + w) return true;
    for (const char* w : {"polarity", "fbtLevel"})
        if (field == std::string("inputs[2].") + w) return true;
    if (field == "inputs[0].limit") return true;
    if (field == "voiceOutputs[1].delayB" || field == "voiceOutputs[2].delayB") return true;
    for (int o : {0, 1, 3})
        if (field == "voiceOutputs[" + std::to_string(o) + "].agc") return true;
    // Memory mode and microphone link are set by their own commands (memory-mode, the mic
    // routing), not by value.
    if (field == "system.workingStatus" || field == "system.micLink") return true;
    return false;
}

// Filter slots no band or cut filter uses, and the gain and Q of cut slots.
bool UnusedSlotField(const std::string& field, const std::set<std::string>& used) {
    return field.find("lots[") != std::string::npos && !used.count(field);
}

TEST(ParamTable, EveryFieldOfTheImageHasExactlyOnePath) {
    std::set<std::string> paths;
    std::map<std::string, std::vector<const ParamRow*>> byField;
    for (const ParamRow& r : Table().Rows()) {
        EXPECT_TRUE(paths.insert(r.path).second) << "path twice: " << r.path;
        EXPECT_EQ(Table().Find(r.path), &r);
        if (!r.field.empty()) byField[r.field].push_back(&r);
    }
    std::set<std::string> used;
    for (const auto& [field, rows] : byField)
        used.insert(field);

    const ParamNode tree = DescribeImage(UnitImage{}, true);
    std::set<std::string> leaves;
    for (const auto& [field, node] : Flatten(tree)) {
        leaves.insert(field);
        const auto it = byField.find(field);
        if (it == byField.end()) {
            EXPECT_TRUE(NotAParameter(field) || UnusedSlotField(field, used))
                << field << " has no path";
            continue;
        }
        EXPECT_FALSE(NotAParameter(field)) << field;
        // Several rows share a word only as its bits.
        std::set<int> bits;
        for (const ParamRow* r : it->second)
            EXPECT_TRUE((r->bit >= 0 && bits.insert(r->bit).second) || it->second.size() == 1)
                << field << " has " << it->second.size() << " paths";
    }
    for (const auto& [field, rows] : byField)
        EXPECT_TRUE(leaves.count(field)) << rows[0]->path << " names no field: " << field;
}

// Each row's store writes its own field and nothing else; its read gives the value back.
TEST(ParamTable, EachPathReadsAndWritesItsOwnField) {
    const LUnitControl base;
    const ParamNode baseTree = DescribeImage(base.image, true);
    const auto baseLeaves = Flatten(baseTree);
    for (const ParamRow& r : Table().Rows()) {
        LUnitControl m;
        m.image.system.hiMode = uint16_t(r.set == OutputSet::Dance ? HiMode::Dance : HiMode::Voice);
        const int v = r.read(m) == r.max ? r.min : r.max;
        r.store(m, v);
        ASSERT_EQ(r.read(m), v) << r.path;
        if (r.field.empty()) continue;
        const ParamNode tree = DescribeImage(m.image, true);
        const auto leaves = Flatten(tree);
        for (size_t i = 0; i < leaves.size(); ++i) {
            const bool mine = leaves[i].first == r.field;
            if (mine || leaves[i].first == "system.hiMode") continue;
            EXPECT_EQ(leaves[i].second->number, baseLeaves[i].second->number)
                << r.path << " also changed " << leaves[i].first;
        }
    }
}

// Every stored value (the ends and a sample of wide ranges) reads back from its own text.
TEST(ParamTable, EveryValueSurvivesItsText) {
    for (const ParamRow& r : Table().Rows()) {
        const int stride = r.max - r.min > 400 ? 7 : 1;
        for (int v = r.min; v <= r.max;
             v = (v + stride > r.max && v != r.max) ? r.max : v + stride) {
            const std::string text = ValueText(r.display, v);
            const ParsedValue p = ParseValueText(r.display, text, r.min, r.max);
            ASSERT_TRUE(p.stored) << r.path << " '" << text << "': " << p.error;
            ASSERT_EQ(*p.stored, v) << r.path << " '" << text << "'";
        }
    }
}

struct TypedCase {
    const char* path;
    const char* typed;
    int stored; // -1: refused
    const char* reason = "";
};

class TypedValues : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedValues, ReadOrRefusedWithAReason) {
    const TypedCase& c = GetParam();
    const ParamRow* r = Table().Find(c.path);
    ASSERT_NE(r, nullptr) << c.path;
    const ParsedValue p = ParseValueText(r->display, c.typed, r->min, r->max);
    if (c.stored < 0) {
        EXPECT_FALSE(p.stored) << c.typed << " gave " << p.stored.value_or(-1);
        EXPECT_NE(p.error.find(c.reason), std::string::npos) << p.error;
    } else {
        ASSERT_TRUE(p.stored) << c.typed << ": " << p.error;
        EXPECT_EQ(*p.stored, c.stored) << c.typed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Units, TypedValues,
    ::testing::Values(
        TypedCase{"InA.band.3.gain", "-3.5dB", 85}, TypedCase{"InA.band.3.gain", "+12", 240},
        TypedCase{"InA.band.3.gain", "-3,5dB", -1, "decimal point"},
        TypedCase{"InA.band.3.gain", "13dB", -1, "out of range; it runs from -12.0dB"},
        TypedCase{"InA.band.3.gain", "3Hz", -1, "give it in dB"},
        TypedCase{"InA.band.3.freq", "1kHz", 170}, TypedCase{"InA.band.3.freq", "1000", 170},
        TypedCase{"InA.band.3.freq", "1.2 KHZ", 178},
        TypedCase{"InA.band.3.freq", "25kHz", -1, "out of range"},
        TypedCase{"Out3.voice.band.1.freq", "1kHz", -1, "out of range"},
        TypedCase{"InA.band.3.q", "2.5", 32}, TypedCase{"InA.band.3.type", "highshelf", 2},
        TypedCase{"InA.band.3.type", "Notch", -1, "not a value"},
        TypedCase{"InA.lowcut.slope", "BW -12", 3}, TypedCase{"InA.lowcut.slope", "off", 0},
        TypedCase{"InA.gate", "on", 1}, TypedCase{"InA.gate", "0", 0},
        TypedCase{"Out1.delay.left", "10ms", 480}, TypedCase{"Out1.delay.left", "0.1s", 4800},
        TypedCase{"Out1.delay.left", "101ms", -1, "to 100.00ms"},
        TypedCase{"Out1.comp.ratio", "Limit", 15}, TypedCase{"Out1.comp.ratio", "3", 7},
        TypedCase{"echo.repeat.a", "50%", 50}, TypedCase{"echo.stereo", "stereo", 1},
        TypedCase{"InC.keyshift", "#5", 10}, TypedCase{"InC.keyshift", "normal", 5},
        TypedCase{"mic.volume", "80", 80}, TypedCase{"mic.volume", "80dB", -1, "plain number"},
        TypedCase{"mic.volume", "", -1, "no value"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ParamTable, PatternsMatchWithinOneSegment) {
    EXPECT_EQ(Table().Match("InA.band.*.gain").size(), 20u);
    EXPECT_EQ(Table().Match("Out*.mute").size(), 2u);
    EXPECT_EQ(Table().Match("Out*.mute.*").size(), 4u);
    EXPECT_EQ(Table().Match("Out1.*.mix.music").size(), 2u);
    for (const ParamRow* r : Table().Match("InA.*")) // '*' never crosses a dot
        EXPECT_EQ(r->path.find('.', 4), std::string::npos) << r->path;
    EXPECT_EQ(Table().Match("mic.volume").size(), 1u);
}

// A set stores and sends exactly the parameter's command; a row of the output set the box does
// not run now is refused with nothing sent.
TEST(ParamSetters, SetGoesOutThroughTheModelsSetter) {
    RecordingHost host;
    LUnitControl m(&host);
    m.image.system.hiMode = uint16_t(HiMode::Voice);
    ASSERT_FALSE(SetParam(m, *Table().Find("InA.band.3.gain"), 85));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].code(), Code::Peq);
    EXPECT_EQ(host.sent[0].message.GetPayload()[1], 2); // band 3
    EXPECT_EQ(m.GetBand(ChannelIndex::InA, 2).gainFreq & 0xFFFF, 85u);

    ASSERT_FALSE(SetParam(m, *Table().Find("Out1.delay.right"), 96));
    EXPECT_EQ(host.sent.back().code(), Code::Delay);
    EXPECT_EQ(m.GetDelay(DelayLine::Out1Right), 96);

    const size_t before = host.sent.size();
    const auto refused = SetParam(m, *Table().Find("Out1.dance.mix.music"), 10);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("voice output set"), std::string::npos) << *refused;
    EXPECT_TRUE(SetParam(m, *Table().Find("mic.volume"), 101));
    EXPECT_EQ(host.sent.size(), before);

    ASSERT_FALSE(SetParam(m, *Table().Find("echo.delay.b"), 300));
    EXPECT_EQ(host.sent.back().code(), Code::Echo2);
    ASSERT_FALSE(SetParam(m, *Table().Find("Out4.mute.right"), 1));
    EXPECT_EQ(host.sent.back().code(), Code::Mute);
    EXPECT_TRUE(m.GetMute(MuteTarget::Out4Right));
}

} // namespace
