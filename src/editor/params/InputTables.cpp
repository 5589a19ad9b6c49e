// The parameter areas of the microphone pages and the music page.
#include "editor/params/TableRows.h"
#include "model/ValueScales.h"

namespace kv90 {

using namespace rows;
using K = ControlKind;

std::string ChannelSuffix(int channel) {
    // Channel 1 gives 'A' + 1, so "InB"; channel 4 gives '1' + 4 - 3, so "Out2". The cast is
    // needed because the sum is an int, which cannot be appended to a string as a character.
    if (channel >= 0 && channel <= 2) return std::string("In") + char('A' + channel);
    if (channel >= 3 && channel <= 8) return std::string("Out") + char('1' + channel - 3);
    // Outside 0 to 8 the suffix is empty, and names built from it would lose the part that keeps
    // channels apart.
    return {};
}

namespace {


// The three band trackbars and their value boxes of a channel.
void AddEqParameters(PageTable& t, const std::string& s, const std::string& keyPrefix,
                     const std::string& section, int freqMax) {
    // None of these rows is bound to a path, so handlers must find them by name. Each row runs
    // caption, trackbar, value box, and the title above spans all three columns.
    auto& c = t.controls;
    c.push_back(Caption("lbEqParam" + s, section, 0, 0, keyPrefix + "_PARAM", 3));
    c.push_back(Caption("lbEqFreq" + s, section, 1, 0, keyPrefix + "_PEQFREQ"));
    c.push_back(Slider("isEqFreq" + s, section, 1, 1, 0, freqMax, 10));
    c.push_back(Value("cvdEqFreq" + s, section, 1, 2, 62));
    c.push_back(Caption("lbEqBw" + s, section, 2, 0, keyPrefix + "_PEQBW"));
    c.push_back(Slider("isEqBw" + s, section, 2, 1, 0, 100, 5));
    c.push_back(Value("cvdEqBw" + s, section, 2, 2, 62));
    c.push_back(Caption("lbEqGain" + s, section, 3, 0, keyPrefix + "_PEQGAIN"));
    // Starts at 120, the middle of its range, while frequency and bandwidth are given no start
    // value.
    c.push_back(Slider("isEqGain" + s, section, 3, 1, 0, 240, 10, 120));
    c.push_back(Value("cvdEqGain" + s, section, 3, 2, 62));
}

// The band table under its column header.
void AddBandTable(PageTable& t, const std::string& s, const std::string& headerKey,
                  const std::string& section) {
    // Built as a local first because the key has to be set on the row before it is copied into the
    // table.
    ControlRow table = Make("peqPeq" + s, K::BandEditor, section, 0, 0);
    table.key = headerKey; // the column titles
    t.controls.push_back(table);
}

// Low cut: frequency, slope, bypass.
void AddLowCut(PageTable& t, const std::string& s, const std::string& titleKey,
               const std::string& slopeKey, const std::string& bypassKey,
               const std::string& section, int freqMax, const std::string& titleName) {
    // The title's object name is passed separately because it does not follow one pattern:
    // lbLowCutFreqInA on a mic page, lbLowCutInC on the music page. The other names are built from
    // the suffix, and no row here has a path.
    auto& c = t.controls;
    c.push_back(Caption(titleName, section, 0, 0, titleKey, 2));
    // Covers both columns, since the value box and the bypass button share the row beneath it.
    c.push_back(Spanning(Slider("isLowCutFreq" + s, section, 1, 0, 0, freqMax, 10), 1, 2));
    c.push_back(Value("cvdLowCutFreq" + s, section, 2, 0, 66));
    c.push_back(Button("rzbLowCutBypass" + s, K::ToggleButton, section, 2, 1, bypassKey));
    c.push_back(Caption("lbLowCutSlop" + s, section, 3, 0, slopeKey));
    c.push_back(Combo("rzcLowCutSlop" + s, section, 3, 1, SlopeItems()));
}

} // namespace

// For InA and InB only: the channel number doubles as the page number, and anything other than 0
// gets the second microphone's level caption.
PageTable MicPageTable(ChannelIndex mic) {
    const int ch = ToInt(mic);
    const std::string s = ChannelSuffix(ch);
    const std::string n = std::to_string(ch + 1); // the mic pages' mirrors: ...Backup1, ...Backup2
    PageTable t;
    t.page = ch;
    // Low cut and gate share column 3 and stack in this order. The names must match the section
    // strings used below.
    t.sections = {Section("secFbt" + s, 0),    Section("secGain" + s, 1),
                  Section("secMicVol" + s, 2), Section("secLowCut" + s, 3),
                  Section("secGate" + s, 3),   Section("secEqParam" + s, 4),
                  Section("secPeq" + s, 5, 1)};
    auto& c = t.controls;

    // Feedback suppression: one radio group per mic.
    c.push_back(Caption("lbFbt" + s, "secFbt" + s, 0, 0, "SID_MIC_FBQ"));
    // Level 2 on InB becomes rzbFbtLevel2InB in row 3 with tag 2, group 2 and path InB.feedback.
    // The group follows the channel, so each microphone has its own.
    for (int level = 0; level <= 6; ++level)
        c.push_back(
            Bound(Button("rzbFbtLevel" + std::to_string(level) + s, K::RadioButton, "secFbt" + s,
                         1 + level, 0, "SID_MIC_FBT" + std::to_string(level), level, ch + 1),
                  s + ".feedback"));

    // Gain and polarity.
    c.push_back(
        Caption("lbGain" + s, "secGain" + s, 0, 0, ch == 0 ? "SID_MICA_LEVEL" : "SID_MICB_LEVEL"));
    // No cap here: the microphone limit holds back the master volume, not the gain of a single
    // microphone.
    c.push_back(
        Bound(WithTag(Fader("isGain" + s, "secGain" + s, 1, 0, 0, 100, 6), ch), s + ".gain"));
    c.push_back(Bound(Value("cvdGain" + s, "secGain" + s, 2, 0, 48), s + ".gain"));
    c.push_back(
        Bound(Button("rzbInv" + s, K::ToggleButton, "secGain" + s, 3, 0, "SID_MIC_INV_OFF", ch),
              s + ".polarity"));

    // Mirrors of the microphone master volume and limiter.
    const std::string v = "secMicVol" + s;
    c.push_back(Caption("lbMicVolBackup" + n, v, 0, 0, "SID_OUT5_GAIN"));
    // Shares path and cap with isMicVol on the gain page, so moving any of them moves the others.
    // It is one value for both microphones and therefore needs no channel tag.
    c.push_back(
        Capped(Bound(Fader("isMicVolBackup" + n, v, 1, 0, 0, 100, 6), "mic.volume"), "mic.limit"));
    c.push_back(Bound(Value("cvdMicVolBackup" + n, v, 2, 0, 48), "mic.volume"));
    c.push_back(Caption("lbMicLimitBackup" + n, v, 0, 1, "SID_MIC_LIMIT"));
    // Written out row by row, as AddLimiter is local to EffectGainTables.cpp and uses narrower
    // widths. The buttons and the edit share one cell, and none has a path.
    c.push_back(Wide(FixedButton("rzbMicLimitAddBackup" + n, K::PushButton, v, 1, 1, "+", 0), 36));
    c.push_back(Edit("cvdMicLimitBackup" + n, v, 1, 1, 48));
    c.push_back(Wide(FixedButton("rzbMicLimitSubBackup" + n, K::PushButton, v, 1, 1, "-", 0), 36));
    c.push_back(Counter("udMicLimitBackup" + n, v, 0, 100, 100));

    AddLowCut(t, s, "SID_MIC_HPF", "SID_MIC_HPSLOP", "SID_MIC_HPBYPASS", "secLowCut" + s, 300,
              "lbLowCutFreq" + s);

    // Noise gate and exciter.
    c.push_back(Caption("lbGate" + s, "secGate" + s, 0, 0, "SID_MIC_GATE"));
    c.push_back(
        Bound(Button("rzbGate" + s, K::ToggleButton, "secGate" + s, 0, 1, "SID_MIC_GATE_OFF", ch),
              s + ".gate"));
    c.push_back(Caption("lbExciter" + s, "secGate" + s, 1, 0, "SID_MIC_EXCITER"));
    // The tag carries the channel, which tells the two microphones' setup buttons apart.
    c.push_back(Button("rzsExciterSetup" + s, K::PushButton, "secGate" + s, 1, 1,
                       "SID_MIC_EXCITER_SETUP", ch));

    // Both microphones use the same key prefix, giving keys such as SID_MIC_PEQFREQ, so their
    // captions are identical and only the object names differ.
    AddEqParameters(t, s, "SID_MIC", "secEqParam" + s, 300);
    AddBandTable(t, s, "SID_MIC_PEQ", "secPeq" + s);
    return t;
}

// The suffix is fixed at what ChannelSuffix gives for channel 2, and many names below have it
// written in. Low cut, key shift and gate stack in column 3 in the order listed.
PageTable MusicPageTable() {
    const std::string s = "InC";
    PageTable t;
    t.page = 2;
    t.sections = {Section("secPreGainInC", 0),  Section("secGainInC", 1),
                  Section("secInSelInC", 2),    Section("secLowCutInC", 3),
                  Section("secKeyShiftInC", 3), Section("secGateInC", 3),
                  Section("secEqParamInC", 4),  Section("secPeqInC", 5, 1)};
    auto& c = t.controls;

    // VOD and BGM pre-gains.
    c.push_back(Fixed("lbDvdGain", "secPreGainInC", 0, 0, "VOD"));
    // Both pre-gains start at 100, the top of their range. They have no cap; the limit belongs to
    // the gain after them.
    c.push_back(Bound(WithTag(Fader("isDvdGain", "secPreGainInC", 1, 0, 0, 100, 5, 100), 0),
                      "InC.pregain.dvd"));
    c.push_back(
        Bound(Value("cvdDvdGain", "secPreGainInC", 2, 0, 44), "InC.pregain.dvd", LevelText));
    c.push_back(Fixed("lbBgmGain", "secPreGainInC", 0, 1, "BGM"));
    c.push_back(Bound(WithTag(Fader("isBgmGain", "secPreGainInC", 1, 1, 0, 100, 5, 100), 1),
                      "InC.pregain.bgm"));
    c.push_back(
        Bound(Value("cvdBgmGain", "secPreGainInC", 2, 1, 44), "InC.pregain.bgm", LevelText));

    // Gain and limiter.
    c.push_back(Caption("lbGainInC", "secGainInC", 0, 0, "SID_MUSIC_LEVEL"));
    // Its mirrors are on the gain page and in the bottom strip, all with InC.limit as cap: with
    // the limit at 80, a drag to 90 ends at 80.
    c.push_back(
        Capped(Bound(WithTag(Fader("isGainInC", "secGainInC", 1, 0, 0, 100, 6), 2), "InC.gain"),
               "InC.limit"));
    c.push_back(Bound(Value("cvdGainInC", "secGainInC", 2, 0, 44), "InC.gain"));
    c.push_back(Caption("lbLimitInC", "secGainInC", 0, 1, "SID_MUSIC_LIMIT"));
    c.push_back(Wide(FixedButton("rzsLimitAddInC", K::PushButton, "secGainInC", 1, 1, "+", 2), 36));
    c.push_back(Edit("cvdLimitInC", "secGainInC", 1, 1, 48));
    c.push_back(Wide(FixedButton("rzsLimitSubInC", K::PushButton, "secGainInC", 1, 1, "-", 2), 36));
    c.push_back(Counter("udLimitInC", "secGainInC", 0, 100, 100));

    // Input select: analog Auto, VOD, BGM; digital optical and coaxial.
    const std::string in = "secInSelInC";
    c.push_back(Caption("lbInSelect", in, 0, 0, "SID_MUSIC_SEL"));
    // Tag n is the source the button stands for. Group 1 serves this page; the gain page's buttons
    // on the same path use group 2.
    c.push_back(
        Bound(Button("rzbIn0", K::RadioButton, in, 1, 0, "SID_MUSIC_SEL0", 0, 1), "InC.source"));
    c.push_back(Bound(FixedButton("rzbIn1", K::RadioButton, in, 2, 0, "VOD", 1, 1), "InC.source"));
    c.push_back(Bound(FixedButton("rzbIn2", K::RadioButton, in, 3, 0, "BGM", 2, 1), "InC.source"));
    c.push_back(Caption("lbInSelectDigital", in, 4, 0, "SID_MUSIC_SEL_DIGITAL"));
    c.push_back(
        Bound(Button("rzbIn3", K::RadioButton, in, 5, 0, "SID_MUSIC_SEL4", 3, 1), "InC.source"));
    c.push_back(
        Bound(Button("rzbIn4", K::RadioButton, in, 6, 0, "SID_MUSIC_SEL5", 4, 1), "InC.source"));

    // Key shift: b5 .. Normal .. #5.
    const std::string k = "secKeyShiftInC";
    c.push_back(Caption("lbKeyShiftInC", k, 0, 0, "SID_MUSIC_KEYSHIFT", 3));
    // The step buttons have no path and are told apart by tag, 0 for down and 1 for up.
    c.push_back(FixedButton("rzsKeyShiftSubInC", K::PushButton, k, 1, 0, "b", 0));
    c.push_back(Bound(Value("cvdKeyShiftInC", k, 1, 1, 64), "InC.keyshift"));
    c.push_back(FixedButton("rzsKeyShiftAddInC", K::PushButton, k, 1, 2, "#", 1));
    // Stored as 0 to 10 with 5 as Normal, so 0 is b5, 8 is #3 and 10 is #5. Unlike the limiter
    // counters this one is bound, to the same path as the value box, so both follow the parameter.
    c.push_back(Bound(Counter("udKeyShiftInC", k, 0, 10, 5), "InC.keyshift"));

    AddLowCut(t, s, "SID_MUSIC_HPF", "SID_MUSIC_HPSLOP", "SID_MUSIC_HPBYPASS", "secLowCutInC", 300,
              "lbLowCutInC");

    // Noise gate and BBE.
    c.push_back(Caption("lbGateInC", "secGateInC", 0, 0, "SID_MUSIC_GATE"));
    c.push_back(
        Bound(Button("rzbGateInC", K::ToggleButton, "secGateInC", 0, 1, "SID_MUSIC_GATE_OFF", 2),
              "InC.gate"));
    c.push_back(Caption("lbBBE", "secGateInC", 1, 0, "SID_MUSIC_BBE"));
    // Needs no tag, as there is only one such button, while the microphones' setup buttons come in
    // a pair.
    c.push_back(Button("rzsBBESetup", K::PushButton, "secGateInC", 1, 1, "SID_MUSIC_BBE_SETUP"));

    AddEqParameters(t, s, "SID_MUSIC", "secEqParamInC", 300);
    AddBandTable(t, s, "SID_MUSIC_PEQ", "secPeqInC");
    return t;
}

} // namespace kv90
