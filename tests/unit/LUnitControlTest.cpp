// The parameter model: store-then-send, set selection, code translations, copies.
#include "model/LUnitControl.h"

#include "support/RecordingHost.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace kv90;
using kv90::test::RecordingHost;

namespace {

// LUnitControl is driven directly and its effects are read from three places: the image it stores
// into, the commands the recording host receives, and the notices its observers get. A setter
// writes the image first and then sends, unless the host says it is refreshing. Edits of output
// bands and mixes go to the voice or the dance records according to image.system.hiMode, which
// some tests set directly to avoid sending a command. Band bypass flags live beside the image, so
// image comparisons do not cover them.
class ModelTest : public ::testing::Test {
  protected:
    RecordingHost host;
    // Declared after host, so that host is constructed before its address is taken and destroyed
    // only after the model.
    LUnitControl model{&host};

    // Copies the whole image, so a snapshot taken before a call stays unchanged and a later
    // comparison reveals a write to any byte of it.
    Bytes ImageBytes() const {
        return Bytes(model.image.Bytes().begin(), model.image.Bytes().end());
    }
};

struct SetterCase {
    const char* what;
    std::function<void(LUnitControl&)> call;
    uint8_t code;
    bool append;
    Bytes payload;
    // Reads the field through a lambda because the rows look into different records and field
    // types; the result is widened to int for one common comparison.
    std::function<int(const LUnitControl&)> stored; // the field the setter writes
    int expected;
};

} // namespace

// The channel number in the payload is not the index into the image. Inputs are 0 to 2, voice
// outputs start at 3, and Out5 and Out6 are 7 and 8 with their values in the effects record. Out2
// therefore sends 4 but stores in voiceOutputs[1]. Delay and mute have numbers of their own for
// the right side of Out4: 12 selects delayB in one case and bit 8, 0x100, in the other.
TEST_F(ModelTest, EverySetterStoresThenSendsUnlessRefreshing) {
    // The cut rows pack two values into each argument. In the mic low cut, 9 | 60 << 16 holds 9 in
    // the low half and frequency 60 in the high half, and 4 << 8 | 3 holds 4 in the high byte; the
    // command carries only 60 as a word and then the 4. The cuts share the slots array with the
    // bands: slot 7 for the high cut of Out3, slot 21 for the low cut of InB and slot 11 for that
    // of InC.
    const SetterCase cases[] = {
        {"gain",
         [](auto& m) { m.SetGain(ChannelIndex::InC, 50); },
         Code::Gain,
         false,
         {2, 50, 0},
         [](auto& m) { return m.image.inputs[2].gain; },
         50},
        {"mic limit",
         [](auto& m) { m.SetLimit(ChannelIndex::InA, 77); },
         Code::Limit,
         false,
         {0, 77},
         [](auto& m) { return m.image.system.micLimit; },
         77},
        {"InB limit",
         [](auto& m) { m.SetLimit(ChannelIndex::InB, 66); },
         Code::Limit,
         false,
         {1, 66},
         [](auto& m) { return m.image.inputs[1].limit; },
         66},
        {"effect limit",
         [](auto& m) { m.SetLimit(ChannelIndex::Out5, 55); },
         Code::Limit,
         false,
         {7, 55},
         [](auto& m) { return m.image.effects.effectLimit; },
         55},
        {"mic volume",
         [](auto& m) { m.SetVolume(ChannelIndex::InA, 40); },
         Code::VolPercent,
         false,
         {0, 40},
         [](auto& m) { return m.image.system.micVolume; },
         40},
        {"effect volume",
         [](auto& m) { m.SetVolume(ChannelIndex::Out5, 41); },
         Code::VolPercent,
         false,
         {7, 41},
         [](auto& m) { return m.image.effects.effectVolume; },
         41},
        {"bgm pre-gain",
         [](auto& m) { m.SetPreGain(1, 33); },
         Code::PreGain,
         false,
         {1, 33},
         [](auto& m) { return m.image.inputs[2].bgmGain; },
         33},
        {"compressor",
         [](auto& m) { m.SetComp(ChannelIndex::Out2, 15, 1, 998, 160); },
         Code::Comp,
         false,
         {4, 15, 0, 1, 0, 0xE6, 0x03, 160, 0},
         [](auto& m) { return m.image.voiceOutputs[1].compRelease; },
         998},
        {"Out4 right delay",
         [](auto& m) { m.SetDelay(DelayLine::Out4Right, 4800); },
         Code::Delay,
         false,
         {12, 0xC0, 0x12},
         [](auto& m) { return m.image.voiceOutputs[3].delayB; },
         4800},
        {"Out3 delay",
         [](auto& m) { m.SetDelay(DelayLine::Out3, 7); },
         Code::Delay,
         false,
         {5, 7, 0},
         [](auto& m) { return m.image.voiceOutputs[2].delayA; },
         7},
        {"output polarity",
         [](auto& m) { m.SetPolarity(ChannelIndex::Out4, 1); },
         Code::Polarity,
         false,
         {6, 1},
         [](auto& m) { return m.image.voiceOutputs[3].polarity; },
         1},
        {"reverb polarity",
         [](auto& m) { m.SetPolarity(ChannelIndex::Out6, 1); },
         Code::Polarity,
         false,
         {8, 1},
         [](auto& m) { return m.image.effects.reverbPolarity; },
         1},
        {"agc",
         [](auto& m) { m.SetAgc(120); },
         Code::Agc,
         false,
         {120},
         [](auto& m) { return m.image.voiceOutputs[2].agc; },
         120},
        {"gate",
         [](auto& m) { m.SetGate(ChannelIndex::InB, 1); },
         Code::AutoMute,
         false,
         {1, 1},
         [](auto& m) { return m.image.inputs[1].gate; },
         1},
        {"feedback",
         [](auto& m) { m.SetFbt(ChannelIndex::InA, 6); },
         Code::Fbt,
         false,
         {0, 6},
         [](auto& m) { return m.image.inputs[0].fbtLevel; },
         6},
        {"mic exciter",
         [](auto& m) { m.SetMicExciter(ChannelIndex::InB, 1); },
         Code::MicExciter,
         false,
         {1, 1},
         [](auto& m) { return m.image.inputs[1].exciterMode; },
         1},
        {"bbe mode is appended",
         [](auto& m) { m.SetBbeMode(2); },
         Code::Bbe,
         true,
         {2},
         [](auto& m) { return m.image.inputs[2].exciterMode; },
         2},
        {"key shift",
         [](auto& m) { m.SetKeyShift(9); },
         Code::KeyShift,
         false,
         {9},
         [](auto& m) { return m.image.inputs[2].keyShift; },
         9},
        {"music source",
         [](auto& m) { m.SetMusicSource(4); },
         Code::InSel,
         false,
         {4},
         [](auto& m) { return m.image.inputs[2].musicSource; },
         4},
        {"reverb level",
         [](auto& m) { m.SetReverbLevel(99); },
         Code::Rvb,
         false,
         {99},
         [](auto& m) { return m.image.effects.reverbLevel; },
         99},
        {"reverb pre-delay",
         [](auto& m) { m.SetReverbPreDelay(250); },
         Code::RvbPreDelay,
         false,
         {250},
         [](auto& m) { return m.image.effects.reverbPreDelay; },
         250},
        {"reverb time",
         [](auto& m) { m.SetReverbTime(199); },
         Code::RvbTime,
         false,
         {199},
         [](auto& m) { return m.image.effects.reverbTime; },
         199},
        {"reverb space",
         [](auto& m) { m.SetReverbSpace(50); },
         Code::RvbStereo,
         false,
         {50},
         [](auto& m) { return m.image.effects.reverbSpace; },
         50},
        {"reverb exciter",
         [](auto& m) { m.SetReverbExciter(70); },
         Code::RvbExciter,
         false,
         {70},
         [](auto& m) { return m.image.effects.reverbExciter; },
         70},
        {"reverb reflect",
         [](auto& m) { m.SetReverbReflect(30); },
         Code::RvbReflect,
         false,
         {30},
         [](auto& m) { return m.image.effects.reverbReflect; },
         30},
        {"all mute",
         [](auto& m) { m.SetMute(MuteTarget::All, true); },
         Code::Mute,
         false,
         {13, 1},
         [](auto& m) { return m.image.system.muteFlags; },
         1},
        {"Out4 right mute",
         [](auto& m) { m.SetMute(MuteTarget::Out4Right, true); },
         Code::Mute,
         false,
         {12, 1},
         [](auto& m) { return m.image.system.muteFlags; },
         0x100},
        {"output set",
         [](auto& m) { m.SetHiMode(2); },
         Cmd::HiMode,
         false,
         {2},
         [](auto& m) { return m.image.system.hiMode; },
         2},
        {"mic eq bypass",
         [](auto& m) { m.SetMicEqBypass(1); },
         Cmd::MicEqBypass,
         false,
         {1},
         [](auto& m) { return m.image.system.micEqBypass; },
         1},
        {"mix (voice set)",
         [](auto& m) { m.SetMix(ChannelIndex::Out3, 3, 12); },
         Code::Bal,
         false,
         {5, 3, 12},
         [](auto& m) { return m.image.voiceOutputs[2].mix[3]; },
         12},
        {"high cut",
         [](auto& m) { m.SetHighCut(ChannelIndex::Out3, 0u | 140u << 16, 7 << 8); },
         Code::LowPass,
         false,
         {5, 140, 0, 7},
         [](auto& m) { return m.image.voiceOutputs[2].slots[7].freq; },
         140},
        {"mic low cut",
         [](auto& m) { m.SetLowCut(ChannelIndex::InB, 9u | 60u << 16, 4 << 8 | 3, true); },
         Code::HighPass,
         true,
         {1, 60, 0, 4},
         [](auto& m) { return m.image.inputs[1].slots[21].freq; },
         60},
        {"music low cut",
         [](auto& m) { m.SetLowCut(ChannelIndex::InC, 61u << 16, 2 << 8, false); },
         Code::HighPass,
         false,
         {2, 61, 0, 2},
         [](auto& m) { return m.image.inputs[2].slots[11].freq; },
         61},
    };
    // Both passes expect the same stored value; only the sending differs.
    for (bool refreshing : {false, true}) {
        for (const auto& c : cases) {
            RecordingHost h;
            h.refreshing = refreshing;
            // A new model and host for each row keep an earlier row's value from satisfying this
            // one. The mix row reads voiceOutputs, so it also relies on a new model starting with
            // the voice set selected.
            LUnitControl m(&h);
            c.call(m);
            EXPECT_EQ(c.stored(m), c.expected) << c.what;
            if (refreshing) {
                EXPECT_TRUE(h.sent.empty()) << c.what;
                // The checks below index sent[0], which does not exist when nothing was sent.
                continue;
            }
            // Must be the fatal kind of check, since the following lines would read beyond an
            // empty vector.
            ASSERT_EQ(h.sent.size(), 1u) << c.what;
            EXPECT_EQ(h.sent[0].code(), c.code) << c.what;
            EXPECT_EQ(h.sent[0].append, c.append) << c.what;
            EXPECT_EQ(h.sent[0].payload(), c.payload) << c.what;
            EXPECT_EQ(h.sent[0].message.GetAddress(), 1) << c.what;
        }
    }
}

// Values the model does not keep: sent as they are, even while refreshing, image untouched.
TEST_F(ModelTest, SendOnlyCallsLeaveTheImageAlone) {
    struct Case {
        const char* what;
        std::function<void(LUnitControl&)> call;
        LCmd message;
        bool append;
    };
    const Case cases[] = {
        {"test signal", [](auto& m) { m.SendTestSignal(3, 17); }, CM_MCS_WORK_MODE(1, 3, 17), true},
        {"echo feedback filter", [](auto& m) { m.SendEchoFeedbackFilter(0, 1, 286, 4); },
         CM_MCS_ECHO_FB_EQ(1, 0, 1, 286, 4), false},
        {"dsp word", [](auto& m) { m.WriteDspWord(730355, 500, true); },
         CM_MCS_WRITE_DSP_DIR(1, 730355, 500), true},
        {"dsp thousandths", [](auto& m) { m.WriteDspThousandths(730338, 1000, false); },
         CM_MCS_DSP_THOUSAND(1, 730338, 1000), false},
    };
    // One command is expected in either pass, unlike the storing setters, which stay silent during
    // a refresh.
    for (bool refreshing : {false, true}) {
        for (const auto& c : cases) {
            RecordingHost h;
            h.refreshing = refreshing;
            LUnitControl m(&h);
            const Bytes before(m.image.Bytes().begin(), m.image.Bytes().end());
            c.call(m);
            ASSERT_EQ(h.sent.size(), 1u) << c.what;
            // Comparing encoded frames covers destination, code and payload in one step.
            EXPECT_EQ(EncodeFrame(h.sent[0].message, FrameMode::Framed),
                      EncodeFrame(c.message, FrameMode::Framed))
                << c.what;
            EXPECT_EQ(h.sent[0].append, c.append) << c.what;
            EXPECT_EQ(Bytes(m.image.Bytes().begin(), m.image.Bytes().end()), before) << c.what;
        }
    }
}

TEST_F(ModelTest, OutputEditsFollowTheSelectedSet) {
    // Gain 150 sits in the low half and frequency 77 in the high half, which makes 5046422 as one
    // number.
    const uint32_t gf = 150u | 77u << 16;
    // Only 1 selects the voice set; 0 and 2 both lead to the dance set.
    for (int hiMode : {0, 1, 2}) {
        LUnitControl m;
        m.image.system.hiMode = hiMode;
        m.SetBand(ChannelIndex::Out1, 2, gf, 9, false, false);
        m.SetMix(ChannelIndex::Out1, 1, 11);
        const bool voice = hiMode == 1;
        // changed is the record the edit must reach and kept is the same slot in the other set,
        // which must not move.
        const FilterSlot& changed =
            voice ? m.image.voiceOutputs[0].slots[2] : m.image.danceOutputs[0].slots[2];
        const FilterSlot& kept =
            voice ? m.image.danceOutputs[0].slots[2] : m.image.voiceOutputs[0].slots[2];
        EXPECT_EQ(changed.GainFreq(), gf) << "hiMode " << hiMode;
        // The voice default is the reference even when kept lies in the dance set, so this line
        // also needs both sets to start with the same values in that slot. The mix check below
        // relies on 90 in both sets in the same way.
        EXPECT_EQ(kept.GainFreq(), kDefaultImage.voiceOutputs[0].slots[2].GainFreq())
            << "hiMode " << hiMode;
        // The getters follow hiMode as the setters do, so they return the edited value whichever
        // set holds it.
        EXPECT_EQ(m.GetBand(ChannelIndex::Out1, 2).gainFreq, gf);
        EXPECT_EQ(m.GetMix(ChannelIndex::Out1, 1), 11);
        EXPECT_EQ(voice ? m.image.danceOutputs[0].mix[1] : m.image.voiceOutputs[0].mix[1], 90);
    }
}

TEST_F(ModelTest, BypassedBandGoesOutFlatAndKeepsItsValues) {
    const uint32_t gf = 150u | 200u << 16;
    // 35 is the low byte and 1 the high byte, so the pair goes out as 35, 1.
    const uint16_t qt = 35 | 1 << 8;
    model.SetBand(ChannelIndex::InA, 3, gf, qt, true, true);
    ASSERT_EQ(host.sent.size(), 1u);
    // Bypass replaces two values on the wire: gain 150 becomes the flat 120, and the high byte of
    // qt becomes 0. Frequency 200 and the 35 go out as given.
    EXPECT_EQ(host.sent[0].payload(), (Bytes{0, 3, 120, 0, 200, 0, 35, 0}));
    EXPECT_TRUE(host.sent[0].append);
    // The image must hold the real values and not the flat ones that were sent, or switching the
    // bypass off would have nothing to restore.
    EXPECT_EQ(model.GetBand(ChannelIndex::InA, 3).gainFreq, gf);
    EXPECT_EQ(model.GetBand(ChannelIndex::InA, 3).qType, qt);
    EXPECT_TRUE(model.GetBandBypass(ChannelIndex::InA, 3));

    model.SetBand(ChannelIndex::InA, 3, gf, qt, false,
                  false); // un-bypassing sends the stored values
    EXPECT_EQ(host.sent[1].payload(), (Bytes{0, 3, 150, 0, 200, 0, 35, 1}));
    EXPECT_FALSE(model.GetBandBypass(ChannelIndex::InA, 3));

    // Effect and dance-set flags live in their own arrays.
    model.SetBand(ChannelIndex::Out5, 4, gf, qt, true, false);
    // Rows count from Out5 here, so Out5 is row 0.
    EXPECT_EQ(model.effectBandBypass[0][4], 1);
    // Has to come before the next edit, because the set is chosen when SetBand is called.
    model.image.system.hiMode = 2;
    model.SetBand(ChannelIndex::Out4, 1, gf, qt, true, false);
    EXPECT_EQ(model.danceBandBypass[3][1], 1);
    // Row 6 is Out4 by its channel number, the place for its flag while the voice set is selected.
    // It must stay 0 when the dance set is edited.
    EXPECT_EQ(model.bandBypass[6][1], 0);
}

TEST_F(ModelTest, TargetsOutsideTheTablesAreSentButNotStored) {
    const Bytes before = ImageBytes();
    // Each call aims at something its setter has no place for: a gain on an output, a mute code or
    // delay line that maps to nothing, channel 9, or band 40. Without range checks the last two
    // could write into neighbouring memory. Eight calls must give eight commands and leave the
    // image as it was.
    model.SetGain(ChannelIndex::Out2, 10);
    model.SetPolarity(ChannelIndex::Out5, 1);
    model.SetMute(MuteTarget(7), true);
    model.SetDelay(DelayLine(3), 100);
    model.SetPreGain(2, 5);
    model.SetBand(ChannelIndex(9), 0, 1, 1, true, false);
    model.SetBand(ChannelIndex::InA, 40, 1, 1, true, false);
    model.SetLowCut(ChannelIndex::Out6, 1, 1, false);
    EXPECT_EQ(ImageBytes(), before);
    EXPECT_EQ(host.sent.size(), 8u);
    // Reading such a target gives false or 0 instead of a value from some other record.
    EXPECT_FALSE(model.GetPolarity(ChannelIndex::Out5));
    EXPECT_EQ(model.GetGain(ChannelIndex::Out2), 0);
    EXPECT_FALSE(model.GetMute(MuteTarget(7)));
    EXPECT_EQ(model.GetDelay(DelayLine(3)), 0);
    EXPECT_EQ(model.GetBand(ChannelIndex(9), 0).gainFreq, 0u);
}

TEST_F(ModelTest, MuteCodesMapToTheirBits) {
    // Each pair is the code sent to the box and its bit in muteFlags. The two orders differ: code
    // 13, which mutes all, is bit 0, and code 0 is bit 1. Code 1 is not in the table, so a shift
    // by the code itself would give wrong flags.
    const std::pair<int, int> codes[] = {{13, 0}, {0, 1}, {2, 2},  {3, 3}, {4, 4},
                                         {5, 5},  {6, 6}, {10, 7}, {12, 8}};
    for (const auto& [code, bit] : codes) {
        LUnitControl m;
        m.SetMute(MuteTarget(code), true);
        // Equality with a single bit also shows that no other flag was touched. It needs a new
        // model for each code, one that starts with nothing muted.
        EXPECT_EQ(uint16_t(m.image.system.muteFlags), 1u << bit) << code;
        EXPECT_TRUE(m.GetMute(MuteTarget(code)));
        m.SetMute(MuteTarget(code), false);
        EXPECT_EQ(uint16_t(m.image.system.muteFlags), 0u) << code;
    }
}

TEST_F(ModelTest, CopyMicCopiesWholeRecordsButNotBypassFlags) {
    // Makes the second mic differ from the first, both in a plain field and inside a filter slot,
    // so a partial copy would be noticed.
    model.image.inputs[1].gain = 33;
    model.image.inputs[1].slots[5].gain = 200;
    model.image.system.micLink = 0;
    // Set on the mic that is about to be overwritten, where a copy of the flags would clear it.
    model.bandBypass[0][2] = 1;
    // Mode 1 copies input 1 over input 0 and sets the link.
    model.CopyMic(1);
    EXPECT_EQ(std::memcmp(&model.image.inputs[0], &model.image.inputs[1], sizeof(InputRecord)), 0);
    EXPECT_EQ(model.image.system.micLink, 1);
    EXPECT_EQ(model.bandBypass[0][2], 1);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].payload(), Bytes{1});
    EXPECT_TRUE(host.sent[0].append);

    // The records are equal by now, so A needs a new value to show the direction of the next copy:
    // 12 must replace the 33 in inputs[1].
    model.image.inputs[0].gain = 12;
    model.CopyMic(2); // separate, A over B
    EXPECT_EQ(model.image.system.micLink, 0);
    EXPECT_EQ(model.image.inputs[1].gain, 12);

    const Bytes before = ImageBytes();
    model.CopyMic(4); // link state only: nothing stored
    EXPECT_EQ(ImageBytes(), before);
    EXPECT_EQ(host.sent.back().payload(), Bytes{4});
}

TEST_F(ModelTest, PresetTableOperations) {
    Bytes flags(16, 0);
    flags[0] = 255;
    flags[3] = 255;
    // Only 255 marks a slot as used; 254 is here to show that a value merely close to it does not
    // count.
    flags[5] = 254;
    model.SetPresetSlotFlags(flags);
    EXPECT_EQ(model.presetSlotUsed[0], 1);
    EXPECT_EQ(model.presetSlotUsed[3], 1);
    EXPECT_EQ(model.presetSlotUsed[5], 0);
    model.SetPresetSlotFlags(Bytes{255}); // a short reply leaves the rest unused
    EXPECT_EQ(model.presetSlotUsed[3], 0);

    // The leading 3 is not part of the name. Seven characters follow, and zeros among them turn
    // into spaces, so L, i, 0, e, 0, 0, 0 becomes "Li e" with three spaces after it. A reply that
    // ends early is filled up to seven in the same way.
    model.SetPresetListName(4, Bytes{3, 'L', 'i', 0, 'e', 0, 0, 0});
    EXPECT_EQ(host.names[4], "Li e   ");
    model.SetPresetListName(5, Bytes{4, 'A'});
    EXPECT_EQ(host.names[5], "A      ");
    model.ResetPresetNames();
    // Checked before names[16] is read, because indexing a map adds a missing key and would change
    // the count. Names 4 and 5 are already present and must be replaced, not added to.
    EXPECT_EQ(host.names.size(), 16u);
    EXPECT_EQ(host.names[16], "Default");

    model.SetPresetName(Bytes{'S', 'o', 'n', 'g', 'A', 'B', 'C'});
    // The explicit length compares exactly seven characters and needs no terminating zero behind
    // them.
    EXPECT_EQ(std::string(model.image.presetName, 7), "SongABC");
}

TEST_F(ModelTest, DefaultBandComesFromTheVoiceSetOfTheDefaultImage) {
    model.image.system.hiMode = 2;
    // Changes the live band first, and in the dance set, so that a default taken from the model's
    // current state would give the wrong answer.
    model.SetBand(ChannelIndex::Out1, 0, 1, 1, false, false);
    const BandValue def = LUnitControl::DefaultBand(ChannelIndex::Out1, 0);
    EXPECT_EQ(def.gainFreq, 120u | 11u << 16);
    EXPECT_EQ(def.qType, 25);
    // Slot 21 is where a mic's low cut is stored, so the defaults reach beyond the ordinary bands;
    // its gain is 112 and its frequency 45.
    EXPECT_EQ(LUnitControl::DefaultBand(ChannelIndex::InA, 21).gainFreq, 112u | 45u << 16);
}

namespace {

// Keys are kept in call order and resets are counted apart, so a test can tell which of the two
// kinds of notice an operation raised.
struct RecordingObserver : ModelObserver {
    void ParamChanged(const ParamKey& key) override { keys.push_back(key); }
    void ModelReset() override { ++resets; }
    std::vector<ParamKey> keys;
    int resets = 0;
};

} // namespace

// Setters announce exactly what they stored, also while refreshing (the views must follow
// the model either way); whole-image operations announce a reset.
TEST_F(ModelTest, ChangesAreAnnouncedByParameterOrAsAReset) {
    RecordingObserver seen;
    // The model outlives this local observer, which is why it is removed again before the test
    // ends.
    model.AddObserver(&seen);
    struct Case {
        std::function<void(LUnitControl&)> call;
        ParamKey key;
    };
    // A key is the family, then the channel, then an index within it. Delay, mute and reverb have
    // no channel and use -1, with the line, target or word as the index; HiMode needs the family
    // alone. StoreBbeBand(1, 3, 4) is reported under channel 2, the music input, with band 1.
    const Case cases[] = {
        {[](auto& m) { m.SetGain(ChannelIndex::InC, 9); }, {ParamFamily::Gain, 2}},
        {[](auto& m) { m.SetBand(ChannelIndex::Out2, 3, 1, 1, false, false); },
         {ParamFamily::Band, 4, 3}},
        {[](auto& m) { m.SetMix(ChannelIndex::Out1, 2, 5); }, {ParamFamily::Mix, 3, 2}},
        {[](auto& m) { m.SetDelay(DelayLine::Out4Right, 9); }, {ParamFamily::Delay, -1, 12}},
        {[](auto& m) { m.SetMute(MuteTarget::Out3, true); }, {ParamFamily::Mute, -1, 5}},
        {[](auto& m) { m.SetReverbTime(3); }, {ParamFamily::Reverb, -1, int(ReverbWord::Time)}},
        {[](auto& m) { m.SetLowCut(ChannelIndex::InB, 1, 1, false); }, {ParamFamily::LowCut, 1}},
        {[](auto& m) { m.SetHiMode(2); }, {ParamFamily::HiMode}},
        {[](auto& m) { m.StoreBbeBand(1, 3, 4); }, {ParamFamily::ExciterBand, 2, 1}},
    };
    // The same model serves both passes, so the second stores values that are already there. A
    // notice is still expected each time, which means setters must not skip it when nothing
    // changed.
    for (bool refreshing : {false, true}) {
        host.refreshing = refreshing;
        for (const Case& c : cases) {
            seen.keys.clear();
            c.call(model);
            // The whole list is compared, so a second or unrelated notice fails as well as a
            // missing one.
            EXPECT_EQ(seen.keys, std::vector<ParamKey>{c.key})
                << int(c.key.family) << " refreshing " << refreshing;
        }
    }
    EXPECT_EQ(seen.resets, 0);

    // The body comes from a separate temporary model, so building it cannot add a notice to those
    // counted below.
    const Bytes body = LUnitControl().BuildPresetBody();
    model.ApplyPresetBody(body);
    model.ApplyTemplate(2);
    model.ResetToDefaults();
    model = LUnitControl(&host); // a model assigned anew keeps its observers
    // One reset for each of the four operations above, the assignment included.
    EXPECT_EQ(seen.resets, 4);
    // Shows that the observer is still attached after the assignment and hears single parameters
    // again, not just the reset.
    model.SetAgc(1);
    EXPECT_EQ(seen.keys.back(), (ParamKey{ParamFamily::Agc}));

    LUnitControl copy(model); // a copy hears nothing of the original's observers
    // Emptied first, so anything found afterwards could only have come from the copy.
    seen.keys.clear();
    copy.SetAgc(0);
    EXPECT_TRUE(seen.keys.empty());
    model.RemoveObserver(&seen);
    model.SetAgc(0);
    EXPECT_TRUE(seen.keys.empty());
}
