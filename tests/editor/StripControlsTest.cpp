// The strip controls driven as a user drives them, on a window linked to a simulated box: each
// family changes exactly its field, the box receives exactly its command, every mirror shows
// the value and the box's image stays equal to the editor's.
#include "StripRig.h"
#include "editor/dialogs/InformationDialog.h"
#include "editor/handlers/AgcFamily.h"
#include "model/LUnitControl.h"

#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace kv90;
using namespace kv90::test;

namespace {

// Runs a table of user actions one after another on a single linked rig and compares the outcome
// of each with what its row expects. A row's action works a control by its object name. The frames
// the box received are then taken, one field is read from both the editor's image and the box's,
// and the listed controls are checked for what they show. The rig is not reset between rows, so
// each row starts from the values the earlier ones left, and the order of the table is part of the
// test. Every expected frame is built with this address.
constexpr uint8_t kBox = Address::Box;

// One row of the table: an action and its expected results. The members are filled by position in
// braces, so a new member in the middle shifts the values of every row.
struct FamilyCase {
    const char* what;
    // Gets the rig itself rather than a control, so one row can move a slider, type into a box,
    // drag through several positions or send a key to a spin box.
    std::function<void(StripRig&)> act;
    // Takes any image, so the same reader serves for the editor's model and for the box. It may
    // read a field that the command does not carry: echo stereo sends just a 1 and is judged by
    // echoDelayB becoming 178.
    std::function<int(const UnitImage&)> field;
    // The number as stored, which can differ from the control's position. The compressor threshold
    // slider at -40 is stored as 40, because 80 is added (position 20 is stored as 100), and the
    // attenuation spin box at -25 is stored as 25.
    int value;
    // Repeats count as well as order: the reverb exciter sends on the move and again on release,
    // so its row lists the same frame twice. A slider that sends on release has one frame, however
    // many positions it passed.
    std::vector<Bytes> received; // in order
    // The expected value's type follows the control: text for edits and labels, a number for
    // sliders and spin boxes, true or false for a button's state. Rows also name neighbours that
    // must stay off, as rzbGainMuteOut1 does when the right side of Out1 is muted.
    std::vector<Shown> shown;
};

// Reads one mute switch as 0 or 1. The bit number is not the channel number in the mute command:
// Out1 right is bit 7 but channel 10, and all mute is bit 0 but channel 13. Out3 has 5 for both.
int Bit(const UnitImage& i, int bit) {
    // The shift binds tighter than the &, so no brackets are needed. With bits 7 and 5 set the
    // flags are 160; shifted right by 5 that gives 5, and 5 & 1 is 1.
    return i.system.muteFlags >> bit & 1;
}

} // namespace

// Rows lean on earlier ones, so moving or inserting one can change what others must expect. The
// effect limiter can be typed as 80 because the effect volume was left at 60; a limiter does not
// go below its gain. Output mode Auto comes near the end because it disables the controls of the
// output sets, the mixes among them, and the row after it does not use those.
TEST(StripFamilies, EachControlChangesItsFieldSendsItsCommandAndKeepsItsMirrors) {
    // Rows that step a control also depend on the default image. The limiters start at 100, so one
    // click gives 99, and the reverb pre-delay starts at 25, so four key presses give 29. Key
    // shift is stored as 0 to 10 with 5 as no shift, so one click up gives 6, shown as #1.
    const FamilyCase cases[] = {
        // Gains and volumes.
        {"mic gain",
         [](StripRig& r) { r.Move("isGainInA", 33); },
         [](const UnitImage& i) { return int(i.inputs[0].gain); },
         33,
         {FrameOf(CM_MCS_GAIN(kBox, 0, 33))},
         {{"cvdGainInA", "33"}}},
        {"music gain on its page",
         [](StripRig& r) { r.Move("isGainInC", 45); },
         [](const UnitImage& i) { return int(i.inputs[2].gain); },
         45,
         {FrameOf(CM_MCS_GAIN(kBox, 2, 45))},
         {{"isGainBackupInC", 45},
          {"isGainExtraInC", 45},
          {"cvdGainInC", "45"},
          {"cvdGainBackupInC", "45"},
          {"lbGainExtraNumInC", "45"}}},
        {"music gain on the bottom strip",
         [](StripRig& r) { r.Move("isGainExtraInC", 30); },
         [](const UnitImage& i) { return int(i.inputs[2].gain); },
         30,
         {FrameOf(CM_MCS_GAIN(kBox, 2, 30))},
         {{"isGainInC", 30}, {"isGainBackupInC", 30}, {"cvdGainInC", "30"}}},
        {"effect volume on the gain page",
         [](StripRig& r) { r.Move("isGainBackupOut5", 60); },
         [](const UnitImage& i) { return int(i.effects.effectVolume); },
         60,
         {FrameOf(CM_MCS_VOL_PERCENT(kBox, 7, 60))},
         {{"isGainOut5", 60},
          {"isGainExtraOut5", 60},
          {"cvdGainOut5", "60"},
          {"lbGainExtraNumOut5", "60"}}},
        {"mic master volume on the mic B page",
         [](StripRig& r) { r.Move("isMicVolBackup2", 25); },
         [](const UnitImage& i) { return int(i.system.micVolume); },
         25,
         {FrameOf(CM_MCS_VOL_PERCENT(kBox, 0, 25))},
         {{"isMicVol", 25},
          {"isMicVolBackup1", 25},
          {"isMicVolExtra", 25},
          {"cvdMicVol", "25"},
          {"cvdMicVolBackup1", "25"},
          {"lbMicVolExtraNum", "25"}}},
        {"VOD pre-gain",
         [](StripRig& r) { r.Move("isDvdGain", 80); },
         [](const UnitImage& i) { return int(i.inputs[2].dvdGain); },
         80,
         {FrameOf(CM_MCS_PRE_GAIN(kBox, 0, 80))},
         {{"cvdDvdGain", " 80"}}},
        {"BGM pre-gain by key",
         [](StripRig& r) { r.HoldKey("isBgmGain", Qt::Key_Down, 1); },
         [](const UnitImage& i) { return int(i.inputs[2].bgmGain); },
         99,
         {FrameOf(CM_MCS_PRE_GAIN(kBox, 1, 99))},
         {{"cvdBgmGain", " 99"}}},
        // Limiters.
        {"music limiter -",
         [](StripRig& r) { r.Click("rzsLimitSubInC"); },
         [](const UnitImage& i) { return int(i.inputs[2].limit); },
         99,
         {FrameOf(CM_MCS_LIMIT(kBox, 2, 99))},
         {{"cvdLimitInC", " 99"},
          {"cvdLimitBackupInC", " 99"},
          {"udLimitInC", 99},
          {"udLimitBackupInC", 99}}},
        {"mic limiter - on the mic A page",
         [](StripRig& r) { r.Click("rzbMicLimitSubBackup1"); },
         [](const UnitImage& i) { return int(i.system.micLimit); },
         99,
         {FrameOf(CM_MCS_LIMIT(kBox, 0, 99))},
         {{"cvdMicLimit", " 99"},
          {"cvdMicLimitBackup1", " 99"},
          {"cvdMicLimitBackup2", " 99"},
          {"udMicLimit", 99},
          {"udMicLimitBackup2", 99}}},
        {"effect limiter typed on the gain page",
         [](StripRig& r) { r.Type("cvdLimitBackupOut5", "80"); },
         [](const UnitImage& i) { return int(i.effects.effectLimit); },
         80,
         {FrameOf(CM_MCS_LIMIT(kBox, 7, 80))},
         {{"cvdLimitOut5", " 80"}, {"cvdLimitBackupOut5", " 80"}, {"udLimitOut5", 80}}},
        // Switches.
        {"Out1 right mute",
         [](StripRig& r) { r.Click("rzbGainMuteOut1R"); },
         [](const UnitImage& i) { return Bit(i, 7); },
         1,
         {FrameOf(CM_MCS_MUTE(kBox, 10, 1))},
         {{"rzbGainMuteBackupOut1R", true}, {"rzbGainMuteOut1", false}}},
        {"Out3 mute on the gain page",
         [](StripRig& r) { r.Click("rzbGainMuteBackupOut3"); },
         [](const UnitImage& i) { return Bit(i, 5); },
         1,
         {FrameOf(CM_MCS_MUTE(kBox, 5, 1))},
         {{"rzbGainMuteOut3", true}}},
        {"all mute",
         [](StripRig& r) { r.Click("rzbAllMute"); },
         [](const UnitImage& i) { return Bit(i, 0); },
         1,
         {FrameOf(CM_MCS_MUTE(kBox, 13, 1))},
         {{"rzbAllMute", true}}},
        {"mic B polarity",
         [](StripRig& r) { r.Click("rzbInvInB"); },
         [](const UnitImage& i) { return int(i.inputs[1].polarity); },
         1,
         {FrameOf(CM_MCS_POLARITY(kBox, 1, 1))},
         {{"rzbInvInB", "Inverse"}}},
        {"Out4 polarity",
         [](StripRig& r) { r.Click("rzbPhaseOut4"); },
         [](const UnitImage& i) { return int(i.voiceOutputs[3].polarity); },
         1,
         {FrameOf(CM_MCS_POLARITY(kBox, 6, 1))},
         {{"rzbPhaseOut4", "Inverse"}}},
        {"mic A feedback level 5",
         [](StripRig& r) { r.Click("rzbFbtLevel5InA"); },
         [](const UnitImage& i) { return int(i.inputs[0].fbtLevel); },
         5,
         {FrameOf(CM_MCS_FBT(kBox, 0, 5))},
         {{"rzbFbtLevel2InA", false}}},
        {"music gate",
         [](StripRig& r) { r.Click("rzbGateInC"); },
         [](const UnitImage& i) { return int(i.inputs[2].gate); },
         1,
         {FrameOf(CM_MCS_AUTO_MUTE(kBox, 2, 1))},
         {{"rzbGateInC", "ON"}}},
        {"music input on the gain page",
         [](StripRig& r) { r.Click("rzbBackupIn3"); },
         [](const UnitImage& i) { return int(i.inputs[2].musicSource); },
         3,
         {FrameOf(CM_MCS_IN_SEL(kBox, 3))},
         {{"rzbIn3", true}, {"rzbIn0", false}}},
        // Output strips.
        {"Out2 echo mix",
         [](StripRig& r) { r.Move("isEchoBalOut2", 40); },
         [](const UnitImage& i) { return int(i.voiceOutputs[1].mix[2]); },
         40,
         {FrameOf(CM_MCS_BAL(kBox, 4, 2, 40))},
         {{"isEchoBalBackupOut2", 40}, {"cvdEchoBalOut2", " 40"}, {"cvdEchoBalBackupOut2", " 40"}}},
        {"Out3 reverb mix on the gain page",
         [](StripRig& r) { r.Move("isRvbBalBackupOut3", 70); },
         [](const UnitImage& i) { return int(i.voiceOutputs[2].mix[3]); },
         70,
         {FrameOf(CM_MCS_BAL(kBox, 5, 3, 70))},
         {{"isRvbBalOut3", 70}, {"cvdRvbBalOut3", " 70"}}},
        {"Out2 delay held on a key",
         [](StripRig& r) { r.HoldKey("isDelayOut2", Qt::Key_Right, 3); },
         [](const UnitImage& i) { return int(i.voiceOutputs[1].delayA); },
         3,
         {FrameOf(CM_MCS_DELAY(kBox, 4, 3))},
         {{"cvdDelayOut2", "0.06ms"}, {"cvdMeterOut2", "0.02M"}}},
        {"Out4 right delay dragged",
         [](StripRig& r) {
             // 480 is passed with the handle held and must not reach the box; just the 960 at
             // release does. A delay has 48 steps to the millisecond, so 960 is 20.00ms, and at
             // 0.344 metres per millisecond that is 6.88M. The left delay must still show 0.00ms.
             r.Drag("isRDelayOut4", {480, 960});
         },
         [](const UnitImage& i) { return int(i.voiceOutputs[3].delayB); },
         960,
         {FrameOf(CM_MCS_DELAY(kBox, 12, 960))},
         {{"cvdRDelayOut4", "20.00ms"}, {"cvdRMeterOut4", "6.88M"}, {"cvdLDelayOut4", "0.00ms"}}},
        {"Out1 left delay typed",
         [](StripRig& r) { r.Type("cvdLDelayOut1", "12.5 ms"); },
         [](const UnitImage& i) { return int(i.voiceOutputs[0].delayA); },
         600,
         {FrameOf(CM_MCS_DELAY(kBox, 9, 600))},
         {{"isLDelayOut1", 600}, {"cvdLDelayOut1", "12.50ms"}, {"cvdLMeterOut1", "4.30M"}}},
        {"Out2 delay typed as a distance",
         [](StripRig& r) { r.Type("cvdMeterOut2", "3,44m"); },
         [](const UnitImage& i) { return int(i.voiceOutputs[1].delayA); },
         480,
         {FrameOf(CM_MCS_DELAY(kBox, 4, 480))},
         {{"isDelayOut2", 480}, {"cvdDelayOut2", "10.00ms"}, {"cvdMeterOut2", "3.44M"}}},
        {"Out1 compressor threshold",
         [](StripRig& r) { r.Move("isCompThresholdOut1", -40); },
         [](const UnitImage& i) { return int(i.voiceOutputs[0].compThreshold); },
         40,
         {FrameOf(CM_MCS_COMP(kBox, 3, 7, 49, 499, 40))},
         {{"cvdCompThresholdOut1", " -20.0dB"}}},
        {"attenuation stepped down",
         [](StripRig& r) {
             // The spin box holds the attenuation as a negative count of half decibels, while the
             // model and the command hold the positive count.
             auto* ud = r.Find<QSpinBox>("udOut3Agc");
             r.ShowPageOf(ud);
             // Down lowers the spin box from 0 to -1, which is stored and sent as 1 and shown as
             // -0.5dB. The next row types over this value.
             QTest::keyClick(ud, Qt::Key_Down);
         },
         [](const UnitImage& i) { return int(i.voiceOutputs[2].agc); },
         1,
         {FrameOf(CM_MCS_AGC(kBox, 1))},
         {{"edOut3Agc", "  -0.5dB"}}},
        {"attenuation typed",
         [](StripRig& r) { r.Type("edOut3Agc", "-12.7dB"); },
         [](const UnitImage& i) { return int(i.voiceOutputs[2].agc); },
         25,
         {FrameOf(CM_MCS_AGC(kBox, 25))},
         {{"edOut3Agc", " -12.5dB"}, {"udOut3Agc", -25}}},
        {"key shift up",
         [](StripRig& r) { r.Click("rzsKeyShiftAddInC"); },
         [](const UnitImage& i) { return int(i.inputs[2].keyShift); },
         6,
         {FrameOf(CM_MCS_KEYSHIFT(kBox, 6))},
         {{"cvdKeyShiftInC", "#1"}, {"udKeyShiftInC", 6}}},
        // Echo and reverb.
        {"echo level",
         [](StripRig& r) { r.Move("isEchoGain", 50); },
         [](const UnitImage& i) { return int(i.effects.echoLevel); },
         50,
         {FrameOf(CM_MCS_ECHO(kBox, 5, 210, 50, 50, 65))},
         {{"cvdEchoGain", " 50"}}},
        {"echo pre-delay dragged",
         [](StripRig& r) {
             // As with the delays, 40 is passed without being sent. The echo command carries all
             // its values together, so the expected frame also holds the level of 50 set by the
             // row before; with the default level its fourth value would be 75.
             r.Drag("isEchoPreDelay", {40, 100});
         },
         [](const UnitImage& i) { return int(i.effects.echoPreDelay); },
         100,
         {FrameOf(CM_MCS_ECHO(kBox, 100, 210, 50, 50, 65))},
         {{"cvdEchoPreDelay", " 100 ms"}}},
        {"echo type 2",
         [](StripRig& r) { r.Click("rzbEchoType2"); },
         [](const UnitImage& i) { return int(i.effects.echoType); },
         1,
         {FrameOf(CM_MCS_CMD(kBox, Cmd::EchoType, 1))},
         {{"rzbEchoType1", false}}},
        {"echo stereo",
         [](StripRig& r) { r.Click("rzbEchoStereo"); },
         [](const UnitImage& i) { return int(i.effects.echoDelayB); },
         178,
         {FrameOf(CM_MCS_CMD(kBox, Cmd::EchoStereo, 1))},
         {{"isEchoDelay", 178},
          {"isEchoRepeat2", 60},
          {"cvdEchoDelay2", " 178 ms"},
          {"lbEchoDelay", "LDelay"}}},
        {"reverb time",
         [](StripRig& r) { r.Move("isRvbTime", 99); },
         [](const UnitImage& i) { return int(i.effects.reverbTime); },
         99,
         {FrameOf(CM_MCS_RVB_TIME(kBox, 99))},
         {{"cvdRvbTime", "1.00s"}}},
        {"reverb pre-delay held on a key",
         [](StripRig& r) { r.HoldKey("isRvbPreDelay", Qt::Key_Up, 4); },
         [](const UnitImage& i) { return int(i.effects.reverbPreDelay); },
         29,
         {FrameOf(CM_MCS_RVB_PREDLY(kBox, 29))},
         {{"cvdRvbPreDelay", "  29 ms"}}},
        {"reverb exciter: every move, and once more on release",
         [](StripRig& r) { r.HoldKey("isRvbExciter", Qt::Key_Up, 1); },
         [](const UnitImage& i) { return int(i.effects.reverbExciter); },
         37,
         {FrameOf(CM_MCS_RVB_EXCITER(kBox, 37)), FrameOf(CM_MCS_RVB_EXCITER(kBox, 37))},
         {{"cvdRvbExciter", " 37"}}},
        {"reverb space",
         [](StripRig& r) { r.Move("isRvbStereo", 20); },
         [](const UnitImage& i) { return int(i.effects.reverbSpace); },
         20,
         {FrameOf(CM_MCS_RVB_STEREO(kBox, 20))},
         {{"cvdRvbStereo", " 20 ms"}}},
        // Modes.
        {"output mode Auto",
         [](StripRig& r) { r.Click("vrbHiModeAuto"); },
         [](const UnitImage& i) { return int(i.system.hiMode); },
         0,
         {FrameOf(CM_MCS_CMD(kBox, Cmd::HiMode, 0))},
         {{"vrbHiModeAuto", true}, {"vrbHiModeManual", false}, {"vrbHiModeVoice", false}}},
        {"mic EQ bypass",
         [](StripRig& r) { r.Click("vrbMicEqBypass"); },
         [](const UnitImage& i) { return int(i.system.micEqBypass); },
         1,
         {FrameOf(CM_MCS_CMD(kBox, Cmd::MicEqBypass, 1))},
         {{"vrbMicEqBypass", true}}},
    };
    // Built once, outside the loop, which is what lets values carry over from row to row.
    StripRig r;
    // Stops the test here if there is no link, since no row could then get its command to the box.
    ASSERT_TRUE(r.linked);
    for (const FamilyCase& c : cases) {
        // Adds the row's name to any failure reported until the end of this pass, as the checks
        // below are shared by all rows.
        SCOPED_TRACE(c.what);
        c.act(r);
        // Taking the frames also empties the list, so what this row sent is not counted against
        // the next one.
        const std::vector<Bytes> received = r.Take();
        // The checks do not stop the loop. After a failure the later rows run on whatever state
        // this one left, so the first failing row is the one to look at first.
        EXPECT_EQ(c.field(r.Model().image), c.value);
        // Read from the box's own image, so a frame that was sent but not applied as expected is
        // noticed here.
        EXPECT_EQ(c.field(r.box.Image()), c.value);
        // Compares the whole list: an extra frame, an absent one or two in the wrong order all
        // fail.
        EXPECT_EQ(received, c.received);
        for (const Shown& s : c.shown)
            ExpectShown(r, s);
        // Covers the fields the row does not name: a control that also changed another value in
        // the editor without sending it leaves the two images different.
        EXPECT_TRUE(r.ImagesEqual());
    }
}
