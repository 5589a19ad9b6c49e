// Every command class against the send queue: two frames that set the same parameter shrink
// to the newer one, two that differ in any target byte (channel, band, line, block ...) both
// reach the box. The table names every class the editor sends, and is checked against the
// protocol's target table so neither can miss a code.
#include "protocol/CommandTargets.h"

#include "support/LinkRig.h"

#include <array>
#include <bit>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace kv90;
using namespace kv90::test;

namespace {

// A frame of the class; t0 and t1 choose its target bytes, v a value outside them.
using Make = std::function<LCmd(int t0, int t1, int v)>;

// One row of the table that drives both tests below. The first test builds frames from it and
// watches them in a real queue; the second compares code and targets with the protocol's table.
struct ClassCase {
    const char* name;
    // Must equal byte 5 of the encoded frame, which the parameterised test checks before it trusts
    // the rest of the row.
    uint8_t code;
    // Sets how many of t0 and t1 the queue test varies: 0 skips that part, 1 varies t0 only, 2
    // varies t0 and then t1. A lambda that ignores an argument must not count it here, or two
    // equal targets would be expected to stay apart.
    int targets; // how many independent target bytes (0 to 2)
    // Called with v as 1 and 2, so the mapping inside must keep those two apart wherever the
    // command has a value: v & 1 gives 1 and 0, while v % 3 and v % 5 leave them as 1 and 2.
    Make make;
};

// Exactly 14 bytes, the size of the array handed to the preset name command; the row that uses it
// changes a copy, so each call starts from the same text.
const std::array<uint8_t, 14> kName{'A', 'B', 'C', 'D', 'E', 'F', 'G', 1, 2, 3, 4, 5, 6, 7};

// For commands sent with a code and no argument. Such rows ignore v, so the queue test sends the
// same command twice and checks that the repeat leaves a single frame.
CM_MCS_CMD Generic(uint8_t code) {
    return CM_MCS_CMD(1, code);
}

// Built on the first call and kept until the program ends, so the reference stays valid for both
// the test instantiation and the coverage test. A new command class needs a row here as well as in
// the protocol's table, since the coverage test looks in both directions.
const std::vector<ClassCase>& Classes() {
    static const std::vector<ClassCase> cases{
        {"McuReset", Code::McuReset, 0, [](int, int, int) { return CM_MCS_MCU_RESET(1); }},
        {"Poll", Cmd::Poll, 0, [](int, int, int) { return Generic(Cmd::Poll); }},
        {"Presence", Cmd::Presence, 0, [](int, int, int) { return Generic(Cmd::Presence); }},
        {"Release", Cmd::Release, 0, [](int, int, int) { return Generic(Cmd::Release); }},
        {"Status", Cmd::Status, 0, [](int, int, int) { return Generic(Cmd::Status); }},
        {"CurrentPreset", Cmd::CurrentPreset, 0,
         [](int, int, int) { return Generic(Cmd::CurrentPreset); }},
        {"DspThousand", Code::DspThousand, 1,
         [](int t, int, int v) {
             // The target is part of the second argument: t of 0 and 1 gives 0x1200 and 0x1201,
             // while v travels separately as the value.
             return CM_MCS_DSP_THOUSAND(1, 0x1200u + unsigned(t), unsigned(v));
         }},
        {"ReadEeprom", Code::ReadEeprom, 1,
         [](int t, int, int) { return CM_MCS_READ_EEPROM(1, unsigned(t) * 19, 19); }},
        {"WriteEeprom", Code::WriteEeprom, 1,
         [](int t, int, int v) {
             // Both bytes follow v, so the two frames carry {1, 1} and {2, 2} for the same t. The
             // argument built from t moves in steps of 2, the size of this data.
             const std::array<uint8_t, 2> data{uint8_t(v), uint8_t(v)};
             return CM_MCS_WRITE_EEPROM(1, unsigned(t) * 2, 2, data);
         }},
        {"WriteDspDir", Code::WriteDspDir, 1,
         [](int t, int, int v) {
             return CM_MCS_WRITE_DSP_DIR(1, 0x3400u + unsigned(t), uint32_t(v));
         }},
        {"RecallPreset", Cmd::RecallPreset, 0,
         [](int, int, int v) { return CM_MCS_CMD(1, Cmd::RecallPreset, v); }},
        {"StorePreset", Cmd::StorePreset, 1,
         [](int t, int, int) { return CM_MCS_CMD(1, Cmd::StorePreset, 1 + t); }},
        {"PresetTable", Cmd::PresetTable, 0,
         [](int, int, int) { return Generic(Cmd::PresetTable); }},
        {"FactoryDefault", Cmd::FactoryDefault, 0,
         [](int, int, int) { return Generic(Cmd::FactoryDefault); }},
        {"SelectPreset", Cmd::SelectPreset, 0,
         [](int, int, int v) { return CM_MCS_CMD(1, Cmd::SelectPreset, v); }},
        {"Download", Code::Download, 2,
         [](int t0, int t1, int v) {
             // Only the first data byte follows v; the array length must stay equal to the 3
             // passed below.
             const std::array<uint8_t, 3> data{uint8_t(v), 0, 0};
             // Here t0 feeds the third argument and t1 the second, so a failure naming target byte
             // 1 points at the 1 + t1 argument.
             return CM_MCS_DOWNLOAD(1, 1 + t1, t0, 3, data);
         }},
        {"PresetNameSet", Code::PresetName, 0,
         [](int, int, int v) {
             std::array<uint8_t, 14> name = kName;
             // The calls with v as 1 and 2 give names starting with B and C. The name is a value,
             // not a target, so the newer name replaces the older one.
             name[0] = uint8_t('A' + v);
             return CM_MCS_PRESETNAME(1, name);
         }},
        {"ReadParamBlock", Cmd::ReadParamBlock, 1,
         [](int t, int, int) { return CM_MCS_CMD(1, Cmd::ReadParamBlock, t); }},
        {"ReadPresetBlock", Cmd::ReadPresetBlock, 1,
         [](int t, int, int) { return CM_MCS_CMD(1, Cmd::ReadPresetBlock, t); }},
        {"PresetNameRead", Cmd::PresetName, 1,
         [](int t, int, int) { return CM_MCS_CMD(1, Cmd::PresetName, t); }},
        {"InSel", Code::InSel, 0, [](int, int, int v) { return CM_MCS_IN_SEL(1, v % 5); }},
        {"LockStatus", Cmd::LockStatus, 0, [](int, int, int) { return Generic(Cmd::LockStatus); }},
        {"PassSubmit", Code::PassSubmit, 0,
         [](int, int, int v) { return CM_MCS_PASS_SUBMIT(1, v == 1 ? "1234" : "4321"); }},
        {"SetLock", Code::SetLock, 0,
         [](int, int, int v) { return CM_MCS_SET_LOCK(1, v == 1 ? "1234" : "4321"); }},
        {"Comp", Code::Comp, 1,
         [](int t, int, int v) { return CM_MCS_COMP(1, 3 + t, unsigned(v), 1, 2, 3); }},
        {"LowPass", Code::LowPass, 1,
         [](int t, int, int v) { return CM_MCS_LOW_PASS(1, 5 + t, unsigned(v), 1); }},
        {"HighPass", Code::HighPass, 1,
         [](int t, int, int v) { return CM_MCS_HIGH_PASS(1, t, unsigned(v), 1); }},
        {"Peq", Code::Peq, 2,
         [](int t0, int t1, int v) {
             // The value goes into the low bits, 0x00AA0001 and then 0x00AA0002, with the upper
             // part fixed; t0 and t1 stay separate arguments.
             return CM_MCS_PEQ(1, t0, t1, 0x00AA0000u | unsigned(v), 0x32);
         }},
        {"Gain", Code::Gain, 1, [](int t, int, int v) { return CM_MCS_GAIN(1, t, unsigned(v)); }},
        {"Mute", Code::Mute, 1, [](int t, int, int v) { return CM_MCS_MUTE(1, t, v & 1); }},
        {"Polarity", Code::Polarity, 1,
         [](int t, int, int v) { return CM_MCS_POLARITY(1, t, v & 1); }},
        {"Limit", Code::Limit, 1, [](int t, int, int v) { return CM_MCS_LIMIT(1, t, v); }},
        {"Delay", Code::Delay, 1,
         [](int t, int, int v) { return CM_MCS_DELAY(1, 9 + t, unsigned(v)); }},
        {"WorkMode", Code::WorkMode, 0, [](int, int, int v) { return CM_MCS_WORK_MODE(1, 3, v); }},
        {"Echo", Code::Echo, 0,
         [](int, int, int v) { return CM_MCS_ECHO(1, unsigned(v), 1, 2, 3, 4); }},
        {"Rvb", Code::Rvb, 0, [](int, int, int v) { return CM_MCS_RVB(1, v); }},
        {"Agc", Code::Agc, 0, [](int, int, int v) { return CM_MCS_AGC(1, v); }},
        {"KeyShift", Code::KeyShift, 0, [](int, int, int v) { return CM_MCS_KEYSHIFT(1, v); }},
        {"Bal", Code::Bal, 2, [](int t0, int t1, int v) { return CM_MCS_BAL(1, 3 + t0, t1, v); }},
        {"Levels", Cmd::Levels, 0, [](int, int, int) { return Generic(Cmd::Levels); }},
        {"AutoMute", Code::AutoMute, 1,
         [](int t, int, int v) { return CM_MCS_AUTO_MUTE(1, t, v); }},
        {"Echo2", Code::Echo2, 0,
         [](int, int, int v) { return CM_MCS_ECHO2(1, unsigned(v), 1, 0); }},
        {"HiMode", Cmd::HiMode, 0, [](int, int, int v) { return CM_MCS_CMD(1, Cmd::HiMode, v); }},
        {"MicEqBypass", Cmd::MicEqBypass, 0,
         [](int, int, int v) { return CM_MCS_CMD(1, Cmd::MicEqBypass, v & 1); }},
        {"MicRouting", Cmd::MicRouting, 1,
         [](int t, int, int) { return CM_MCS_CMD(1, Cmd::MicRouting, t); }},
        {"EchoStereo", Cmd::EchoStereo, 0,
         [](int, int, int v) { return CM_MCS_CMD(1, Cmd::EchoStereo, v & 1); }},
        {"EchoFbEq", Code::EchoFbEq, 1,
         [](int t, int, int v) { return CM_MCS_ECHO_FB_EQ(1, t, t == 0 ? 1 : 0, unsigned(v), 2); }},
        {"EchoType", Cmd::EchoType, 0,
         [](int, int, int v) { return CM_MCS_CMD(1, Cmd::EchoType, v); }},
        {"ChannelEqBypass", Cmd::ChannelEqBypass, 1,
         [](int t, int, int v) { return CM_MCS_CMD(1, Cmd::ChannelEqBypass, t, v & 1); }},
        {"Identification", Cmd::Identification, 0,
         [](int, int, int) { return Generic(Cmd::Identification); }},
        {"RvbPreDelay", Code::RvbPreDelay, 0,
         [](int, int, int v) { return CM_MCS_RVB_PREDLY(1, v); }},
        {"RvbTime", Code::RvbTime, 0, [](int, int, int v) { return CM_MCS_RVB_TIME(1, v); }},
        {"VolPercent", Code::VolPercent, 1,
         [](int t, int, int v) { return CM_MCS_VOL_PERCENT(1, t * 7, v); }},
        {"Fbt", Code::Fbt, 1, [](int t, int, int v) { return CM_MCS_FBT(1, t, v); }},
        {"RvbStereo", Code::RvbStereo, 0, [](int, int, int v) { return CM_MCS_RVB_STEREO(1, v); }},
        {"RvbExciter", Code::RvbExciter, 0,
         [](int, int, int v) { return CM_MCS_RVB_EXCITER(1, v); }},
        {"RvbReflect", Code::RvbReflect, 0,
         [](int, int, int v) { return CM_MCS_RVB_REFLECT(1, v); }},
        {"PreGain", Code::PreGain, 1, [](int t, int, int v) { return CM_MCS_PRE_GAIN(1, t, v); }},
        {"Bbe", Code::Bbe, 0, [](int, int, int v) { return CM_MCS_BBE(1, v % 3); }},
        {"MemoryMode", Cmd::MemoryMode, 0,
         [](int, int, int v) { return CM_MCS_CMD(1, Cmd::MemoryMode, v % 3); }},
        {"MicExciter", Code::MicExciter, 1,
         [](int t, int, int v) { return CM_MCS_MIC_EXCITER(1, t, v); }},
        {"BbeXover", Code::BbeXover, 2,
         [](int t0, int t1, int v) { return CM_MCS_BBE_XOVER(1, t0, v, 100, 2 + t1); }},
        {"ModuleIp", Cmd::ModuleIp, 0,
         [](int, int, int) { return CM_MCS_CMD(Address::NetworkModule, Cmd::ModuleIp); }},
        {"SetModuleIp", Cmd::SetModuleIp, 0,
         [](int, int, int v) {
             // Addressed to the network module instead of address 1. Only the last of the four
             // numbers changes with v, and a changed number must still replace the waiting frame.
             return CM_MCS_CMD(Address::NetworkModule, Cmd::SetModuleIp, 127, 0, 0, v);
         }},
    };
    return cases;
}

Bytes Frame(const ClassCase& c, int t0, int t1, int v) {
    return EncodeFrame(c.make(t0, t1, v), FrameMode::Framed);
}

// What the queue holds after `frames` were sent without append behind a held reply.
std::vector<Bytes> QueuedAfter(const std::vector<Bytes>& frames) {
    // A new rig for each call, so no frame from an earlier comparison can still be queued. With
    // false, nothing answers the frame sent first.
    LinkRig rig(Kind::Usb, false);
    // EXPECT instead of ASSERT, because a failing ASSERT returns without a value and this function
    // has to return a vector.
    EXPECT_TRUE(rig.Open());
    // Occupies the link while its reply is outstanding, so the frames under test stay in the queue
    // where they can be compared. Without it the first of them would go out at once. It is in
    // flight, not queued, and so is absent from the expected lists.
    rig.Link().Send(EncodeFrame(CM_MCS_CMD(1, Cmd::Presence), FrameMode::Framed), false);
    for (const Bytes& f : frames)
        rig.Link().Send(f, false);
    return rig.Link().QueuedFrames();
}

class EveryCommandClass : public ::testing::TestWithParam<ClassCase> {};

TEST_P(EveryCommandClass, SameTargetShrinksOtherTargetsAreKept) {
    const ClassCase& c = GetParam();
    // Same targets, different v: the pair that must shrink to one.
    const Bytes first = Frame(c, 0, 0, 1), newer = Frame(c, 0, 0, 2);
    EXPECT_EQ(first[5], c.code);
    // Comparing the whole list checks both that one frame is left and that it is the later one.
    EXPECT_EQ(QueuedAfter({first, newer}), std::vector<Bytes>{newer});
    for (int dim = 0; dim < c.targets; ++dim) {
        // Changes one target at a time, (1, 0) and then (0, 1), so a target byte that the queue
        // overlooks is not hidden by the other. v is 2 as in newer, which leaves the target as the
        // only reason for a different outcome.
        const Bytes other = dim == 0 ? Frame(c, 1, 0, 2) : Frame(c, 0, 1, 2);
        // Both frames must remain in sending order. The parentheses around the vector keep the
        // macro from splitting it at the comma.
        EXPECT_EQ(QueuedAfter({first, other}), (std::vector<Bytes>{first, other}))
            << "target byte " << dim << " of " << c.name;
    }
}

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
// That is why the two preset name commands are listed under separate names.
INSTANTIATE_TEST_SUITE_P(Classes, EveryCommandClass, ::testing::ValuesIn(Classes()),
                         [](const auto& info) { return std::string(info.param.name); });

// The class table and the protocol's target table name the same codes, and each row's
// number of target bytes matches what the class table varies.
TEST(CommandTargetTable, CoversEveryCommandClass) {
    std::set<uint8_t> classes;
    for (const ClassCase& c : Classes()) {
        classes.insert(c.code);
        const auto row = CommandTargetOf(c.code);
        // ASSERT stops here when the lookup finds nothing, since the next line reads through row.
        // The code is cast to int because a uint8_t would print as a character.
        ASSERT_TRUE(row) << c.name << " (code " << int(c.code) << ") has no target row";
        // Compares only whether there are target bytes, not how many: a mask with two bits set
        // agrees with targets of 1 as well as 2, but not with 0.
        EXPECT_EQ(std::popcount(unsigned(row->targetBytes)) > 0, c.targets > 0) << c.name;
    }
    // The opposite direction, run once the set is complete: a protocol row whose code no class
    // above uses fails here.
    for (const CommandTarget& row : kCommandTargets)
        EXPECT_TRUE(classes.count(row.code)) << "no command class sends code " << int(row.code);
}

// Frames to another address (the network module) are never the box's parameter.
TEST(CommandTargetTable, AddressIsPartOfTheParameter) {
    // Both frames carry the same code and no argument, so the address is what tells them apart.
    const Bytes box = EncodeFrame(CM_MCS_CMD(1, Cmd::Status), FrameMode::Framed);
    const Bytes module =
        EncodeFrame(CM_MCS_CMD(Address::NetworkModule, Cmd::Status), FrameMode::Framed);
    EXPECT_FALSE(SameParameter(box, module));
    // The counter-check: a frame matches itself, so the refusal above cannot come from a
    // comparison that refuses everything.
    EXPECT_TRUE(SameParameter(box, box));
}

} // namespace
