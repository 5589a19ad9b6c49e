// The parameter areas of the effect page and the gain page, and the window's bottom strip.
#include "editor/params/TableRows.h"
#include "model/ValueScales.h"

namespace kv90 {

using namespace rows;
using K = ControlKind;

namespace {

// A vertical trackbar with its caption above and its value below; times in milliseconds
// (" 210 ms") take a wider value box.
void AddFader(PageTable& t, const std::string& section, int col, const std::string& name,
              const std::string& key, int min, int max, int page, int value, int tag = -1,
              int valueWidth = 40) {
    // The three rows share one column: caption in row 0, trackbar in row 1, value box in row 2.
    // Their names differ only by prefix, so "EchoGain" yields lbEchoGain, isEchoGain and
    // cvdEchoGain, and BindFader relies on exactly these prefixes.
    t.controls.push_back(Caption("lb" + name, section, 0, col, key));
    t.controls.push_back(WithTag(Fader("is" + name, section, 1, col, min, max, page, value), tag));
    t.controls.push_back(Value("cvd" + name, section, 2, col, valueWidth));
}

// Binds the trackbar and value box AddFader made for `name` to `path`, both in `text`.
void BindFader(PageTable& t, const std::string& name, const std::string& path,
               std::string (*text)(int) = nullptr, SendWhen send = SendWhen::Moved) {
    // Looks through the rows already in the table, so it must run after AddFader for the same
    // name; a name without a match changes nothing and gives no sign of it. Rows are taken by
    // reference, so the bound copy replaces the row in place. The caption stays unbound.
    for (ControlRow& r : t.controls)
        if (r.name == "is" + name || r.name == "cvd" + name)
            r = SentOnRelease(Bound(r, path, text), send);
}

// A limiter: caption, +, typed value, -, and the hidden counter that holds it.
void AddLimiter(PageTable& t, const std::string& section, int col, const std::string& caption,
                const std::string& key, const std::string& add, const std::string& edit,
                const std::string& sub, const std::string& counter, int tag) {
    // No path is given to any of these rows, so the binder leaves them alone and handlers find
    // them by name. The names come in whole because callers use different prefixes for the buttons
    // (rzs and rzb).
    t.controls.push_back(Caption(caption, section, 0, col, key));
    t.controls.push_back(Wide(FixedButton(add, K::PushButton, section, 1, col, "+", tag), 30));
    t.controls.push_back(Edit(edit, section, 1, col, 40));
    t.controls.push_back(Wide(FixedButton(sub, K::PushButton, section, 1, col, "-", tag), 30));
    // Range 0 to 100, starting at 100, the top of the volume trackbars it belongs to.
    t.controls.push_back(Counter(counter, section, 0, 100, 100));
}

// The band table and band trackbars of echo (Out5) or reverb (Out6).
void AddEffectEq(PageTable& t, const std::string& s, const std::string& section) {
    auto& c = t.controls;
    // One row high and four columns wide, to cover the caption, trackbar, label and edit columns
    // used by the rows below it.
    ControlRow table = Spanning(Make("peqPeq" + s, K::BandEditor, section, 1, 0), 1, 4);
    table.key = "SID_OUT5_PEQ"; // the column titles
    c.push_back(table);
    const char* names[] = {"Freq", "Bw", "Gain"};
    // These keys do not depend on the suffix, so the reverb's trackbars carry the same captions as
    // the echo's.
    const char* keys[] = {"SID_OUT5_PEQFREQ", "SID_OUT5_PEQBW", "SID_OUT5_PEQGAIN"};
    // Read in step with the names and keys above: index 2 gives isEqGain plus the suffix in row 4,
    // range 0 to 240, starting in the middle at 120. The other two start at 0.
    const int maxima[] = {300, 100, 240};
    for (int i = 0; i < 3; ++i) {
        const std::string n = names[i];
        // "Name" goes into the caption's object name because the label showing the value, two rows
        // down, already takes the plain lbEq name. Lookup by name needs the two to differ.
        c.push_back(Caption("lbEq" + n + "Name" + s, section, 2 + i, 0, keys[i]));
        c.push_back(Slider("isEq" + n + s, section, 2 + i, 1, 0, maxima[i], i == 0 ? 10 : 5,
                           i == 2 ? 120 : 0));
        c.push_back(Fixed("lbEq" + n + s, section, 2 + i, 2, ""));
    }
    c.push_back(Edit("cvdEqFreq" + s, section, 2, 3, 8)); // takes the band keys; the label shows
}

constexpr int kTimeWidth = 52;
// Values 0 .. 100 in the mono face: the gain page's mix mirrors stand four in a narrow column.
constexpr int kPercentWidth = 28;
// For the volume value boxes that have a limiter in the next column.
constexpr int kVolumeWidth = 36;

} // namespace

// Controls refer to their section by name only, so each section string used below has to match a
// SectionRow listed here. The page fills four layout columns: volume, echo, reverb and EQ.
PageTable EffectPageTable() {
    PageTable t;
    t.page = 7;
    // Echo and reverb EQ name the same stack and so take up one place in column 3; the two
    // rzbEqSel buttons stand for the choice between them.
    SectionRow echoEq = Section("rzgEqOut5", 3, 1);
    echoEq.stack = "stkEqOut5";
    SectionRow reverbEq = Section("rzgEqOut6", 3, 1);
    reverbEq.stack = "stkEqOut5";
    // Order matters where the column repeats: in column 1 the mode buttons come before the echo
    // faders and so sit above them, and in column 3 the selector sits above the stacked band
    // tables.
    t.sections = {Section("secVolOut5", 0),
                  Section("secEchoMode", 1),
                  Section("secEchoOut5", 1),
                  Section("secRvbOut6", 2),
                  Section("secEqSel", 3, 1, false),
                  echoEq,
                  reverbEq};
    // The helpers append to the same vector through t. This reference to the vector stays valid
    // when it grows; a reference to a single row would not.
    auto& c = t.controls;

    // Effect return volume and limiter.
    c.push_back(Caption("lbGainOut5", "secVolOut5", 0, 0, "SID_OUT5_GAIN"));
    // With effect.limit at 60, dragging this to 75 stops at 60. The tag is 2 here but 7 on the
    // mirrors in the gain page and bottom strip; the shared path links them, not the tag.
    c.push_back(Capped(
        Bound(WithTag(Fader("isGainOut5", "secVolOut5", 1, 0, 0, 100, 5, 70), 2), "effect.volume"),
        "effect.limit"));
    c.push_back(Bound(Value("cvdGainOut5", "secVolOut5", 2, 0, kVolumeWidth), "effect.volume"));
    AddLimiter(t, "secVolOut5", 1, "lbLimitOut5", "SID_OUT5_LIMIT", "rzsLimitAddOut5",
               "cvdLimitOut5", "rzsLimitSubOut5", "udLimitOut5", 7);

    // Echo: its seven trackbars, then mode and type.
    const std::string e = "secEchoOut5";
    const std::string m = "secEchoMode";
    c.push_back(Caption("lbEchoStyle", m, 0, 0, "SID_OUT5_ECHO_MODE"));
    // Two buttons on one path differ by tag, 0 or 1. Type uses group 3 and mono/stereo group 4, so
    // that picking Stereo does not release the chosen type.
    c.push_back(Bound(Button("rzbEchoType1", K::RadioButton, m, 0, 1, "SID_OUT5_ECHO_TYPE1", 0, 3),
                      "echo.mode"));
    c.push_back(Bound(Button("rzbEchoType2", K::RadioButton, m, 0, 2, "SID_OUT5_ECHO_TYPE2", 1, 3),
                      "echo.mode"));
    // Mono and stereo under the types: the stereo faders need the width.
    c.push_back(Bound(Button("rzbEchoMono", K::RadioButton, m, 1, 1, "SID_OUT5_ECHO_MONO", 0, 4),
                      "echo.stereo"));
    c.push_back(
        Bound(Button("rzbEchoStereo", K::RadioButton, m, 1, 2, "SID_OUT5_ECHO_STEREO", 1, 4),
              "echo.stereo"));
    // The numbers are minimum, maximum, page step, start value and tag. Tags are neither column
    // numbers nor unique: EchoRepeat and EchoDelay both have 0, so a tag means something only
    // together with the control's name.
    AddFader(t, e, 0, "EchoGain", "SID_OUT5_ECHO", 0, 100, 5, 0, 2);
    // The tag's default of -1 is spelled out only to reach the width argument after it.
    AddFader(t, e, 1, "EchoPreDelay", "SID_OUT5_PREDELAY", 0, 250, 20, 0, -1, kTimeWidth);
    AddFader(t, e, 2, "EchoRepeat", "SID_OUT5_REPEAT_STEREO", 0, 100, 5, 0, 0);
    AddFader(t, e, 3, "EchoDelay", "SID_OUT5_DELAY_STEREO", 0, 400, 20, 0, 0, kTimeWidth);
    AddFader(t, e, 4, "EchoRepeat2", "SID_OUT5_REPEAT2", 0, 100, 5, 0, 3);
    AddFader(t, e, 5, "EchoDelay2", "SID_OUT5_DELAY2", 0, 400, 20, 0, 1, kTimeWidth);
    AddFader(t, e, 6, "EchoDouble", "SID_OUT5_DOUBLE", 0, 100, 5, 0, 1);
    BindFader(t, "EchoGain", "echo.level", LevelText);
    // Predelay and both delays are slow commands: a drag from 0 to 250 sends one value, on
    // release, where the default would send each step on the way. The null text keeps the
    // parameter table's own wording.
    BindFader(t, "EchoPreDelay", "echo.predelay", nullptr, SendWhen::Released);
    // The first repeat and delay pair goes to the .a paths, the pair with the 2 in its name to the
    // .b paths. Crossing them would make a fader edit the other side.
    BindFader(t, "EchoRepeat", "echo.repeat.a");
    BindFader(t, "EchoDelay", "echo.delay.a", nullptr, SendWhen::Released);
    BindFader(t, "EchoRepeat2", "echo.repeat.b");
    BindFader(t, "EchoDelay2", "echo.delay.b", nullptr, SendWhen::Released);
    BindFader(t, "EchoDouble", "echo.direct");

    // Reverb.
    const std::string r = "secRvbOut6";
    AddFader(t, r, 0, "RvbGain", "SID_OUT5_RVB", 0, 100, 5, 0, 2);
    AddFader(t, r, 1, "RvbTime", "SID_OUT5_TIME", 0, 199, 10, 0, 1);
    AddFader(t, r, 2, "RvbPreDelay", "SID_OUT5_PREDLY", 0, 250, 24, 0, 0, kTimeWidth);
    // The last three reverb faders start at 32, 12 and 15 instead of 0. These are only the
    // positions before the bound parameter is shown.
    AddFader(t, r, 3, "RvbExciter", "SID_OUT5_EXCITER", 0, 70, 24, 32);
    AddFader(t, r, 4, "RvbStereo", "SID_OUT5_STEREO", 0, 50, 5, 12, -1, kTimeWidth);
    AddFader(t, r, 5, "RvbReflect", "SID_OUT5_REFLECT", 0, 30, 7, 15);
    BindFader(t, "RvbGain", "reverb.level", ReverbLevelText);
    BindFader(t, "RvbTime", "reverb.time");
    BindFader(t, "RvbPreDelay", "reverb.predelay", nullptr, SendWhen::Released);
    // The exciter is sent on every move and once more when let go.
    BindFader(t, "RvbExciter", "reverb.exciter", ReverbExciterText, SendWhen::MovedAndReleased);
    // Control name and parameter name differ here: RvbStereo edits reverb.space. This call is what
    // ties them together, so renaming one does not require renaming the other.
    BindFader(t, "RvbStereo", "reverb.space");
    BindFader(t, "RvbReflect", "reverb.reflect", ReverbReflectText);

    // Which band table is in front.
    c.push_back(Button("rzbEqSelEcho", K::RadioButton, "secEqSel", 0, 0, "SID_ECHO_EQ", 0, 5));
    // The selector has no path because it only changes which table is seen, not a parameter; tag 0
    // is echo and 1 is reverb.
    c.push_back(Button("rzbEqSelRvb", K::RadioButton, "secEqSel", 0, 1, "SID_RVB_EQ", 1, 5));
    // One helper fills both sections. The suffix keeps the names apart, as in peqPeqOut5 and
    // peqPeqOut6.
    AddEffectEq(t, "Out5", "rzgEqOut5");
    AddEffectEq(t, "Out6", "rzgEqOut6");
    return t;
}

// Most controls here share a path with a control on another page and are kept equal by the binder.
// Names still have to differ, hence Backup in many of them; for the microphone master it is the
// other way round, and the mic pages hold the Backup names.
PageTable GainPageTable() {
    PageTable t;
    t.page = 8;
    auto& c = t.controls;
    const char* titles[] = {"SID_VOL_MAIN", "SID_VOL_CENTER", "SID_VOL_SUBWOOF", "SID_VOL_AUX"};
    const char* mixes[] = {"Mic", "Music", "Echo", "Rvb"};
    // Appended to the output's name, with the star standing for the output set in use: n = 2 and i
    // = 1 give "Out2.*.mix.music".
    const char* mixPaths[] = {".*.mix.mic", ".*.mix.music", ".*.mix.echo", ".*.mix.reverb"};
    const char* mixKeys[] = {"SID_OUT1_BAL_MIC", "SID_OUT1_BAL_MUSIC", "SID_OUT1_BAL_ECHO",
                             "SID_OUT1_BAL_RVB"};
    // One column per output: title, level bar, mutes, the four mix mirrors.
    for (int n = 1; n <= 4; ++n) {
        // Outputs follow the three inputs in channel numbering, so Out1 is channel 3 and Out4 is
        // channel 6.
        const int ch = n + 2;
        const std::string s = "Out" + std::to_string(n);
        const std::string g = "rzgGainBackup" + s;
        t.sections.push_back(Section(g, n - 1));
        // Spans five columns: the level bar in column 0 and the mixes in columns 1 to 4.
        c.push_back(Caption("lbGainBackup" + s, g, 0, 0, titles[n - 1], 5));
        // Two rows high, to stand beside both the faders in row 2 and their values in row 3.
        c.push_back(Spanning(Make("pbLevel" + s, K::LevelBar, g, 2, 0), 2));
        for (int i = 0; i < 4; ++i) {
            const std::string m = mixes[i];
            c.push_back(Caption("lb" + m + "BalBackup" + s, g, 1, 1 + i, mixKeys[i]));
            // Has to come before the next push_back, while the caption is still the last row.
            c.back().small = true; // four captions over narrow faders
            // All four faders of an output carry the same channel tag; only the path tells the
            // mixes apart.
            c.push_back(
                Bound(WithTag(Fader("is" + m + "BalBackup" + s, g, 2, 1 + i, 0, 100, 10), ch),
                      s + mixPaths[i]));
            // LevelText is asked for here only, so the fader's tooltip keeps the parameter table's
            // text.
            c.push_back(Bound(Value("cvd" + m + "BalBackup" + s, g, 3, 1 + i, kPercentWidth),
                              s + mixPaths[i], LevelText));
        }
        // Codes for the left or only mute. The right mutes below are 10 for Out1 and 12 for Out4,
        // which is no fixed distance from 3 and 6, so they are written out.
        const int code = n == 1 ? 3 : n == 2 ? 4 : n == 3 ? 5 : 6;
        const std::string key = "SID_OUT" + std::to_string(n);
        // Out1 and Out4 have separate left and right mutes, three and two columns wide, which
        // together fill the same five columns as the single mute of Out2 and Out3.
        if (n == 1 || n == 4) {
            c.push_back(Bound(Spanning(Button("rzbGainMuteBackup" + s, K::ToggleButton, g, 4, 0,
                                              key + "_MUTE", code),
                                       1, 3),
                              s + ".mute.left"));
            c.push_back(Bound(Spanning(Button("rzbGainMuteBackup" + s + "R", K::ToggleButton, g, 4,
                                              3, key + "R_MUTE", n == 1 ? 10 : 12),
                                       1, 2),
                              s + ".mute.right"));
        } else {
            c.push_back(Bound(Spanning(Button("rzbGainMuteBackup" + s, K::ToggleButton, g, 4, 0,
                                              key + "_MUTE", code),
                                       1, 5),
                              s + ".mute"));
        }
    }

    // Microphone master volume and limiter.
    t.sections.push_back(Section("secMicVolGain", 4));
    c.push_back(Caption("lbMicVol", "secMicVolGain", 0, 0, "SID_VOL_MIC_ALL"));
    c.push_back(Capped(Bound(Fader("isMicVol", "secMicVolGain", 1, 0, 0, 100, 6), "mic.volume"),
                       "mic.limit"));
    c.push_back(Bound(Value("cvdMicVol", "secMicVolGain", 2, 0, kVolumeWidth), "mic.volume"));
    AddLimiter(t, "secMicVolGain", 1, "lbMicLimit", "SID_MIC_LIMIT", "rzbMicLimitAdd",
               "cvdMicLimit", "rzbMicLimitSub", "udMicLimit", 0);

    // Effect volume and limiter mirrors.
    t.sections.push_back(Section("secEffectGain", 5));
    c.push_back(Caption("lbGainBackupOut5", "secEffectGain", 0, 0, "SID_VOL_EFFECT"));
    c.push_back(
        Capped(Bound(WithTag(Fader("isGainBackupOut5", "secEffectGain", 1, 0, 0, 100, 5, 70), 7),
                     "effect.volume"),
               "effect.limit"));
    c.push_back(
        Bound(Value("cvdGainBackupOut5", "secEffectGain", 2, 0, kVolumeWidth), "effect.volume"));
    AddLimiter(t, "secEffectGain", 1, "lbLimitBackupOut5", "SID_OUT5_LIMIT",
               "rzsLimitAddBackupOut5", "cvdLimitBackupOut5", "rzsLimitSubBackupOut5",
               "udLimitBackupOut5", 7);

    // Music gain and limiter mirrors, and the music input.
    t.sections.push_back(Section("secMusicGain", 6));
    c.push_back(Caption("lbGainBackupInC", "secMusicGain", 0, 0, "SID_VOL_MUSIC"));
    c.push_back(Capped(
        Bound(WithTag(Fader("isGainBackupInC", "secMusicGain", 1, 0, 0, 100, 6), 2), "InC.gain"),
        "InC.limit"));
    c.push_back(Bound(Value("cvdGainBackupInC", "secMusicGain", 2, 0, kVolumeWidth), "InC.gain"));
    AddLimiter(t, "secMusicGain", 1, "lbLimitBackupInC", "SID_MUSIC_LIMIT", "rzsLimitAddBackupInC",
               "cvdLimitBackupInC", "rzsLimitSubBackupInC", "udLimitBackupInC", 2);

    t.sections.push_back(Section("secInSelGain", 7));
    const std::string in = "secInSelGain";
    c.push_back(Caption("lbBackupInSelect", in, 0, 0, "SID_MUSIC_SEL"));
    // Tags 0 to 4 match those of the music page's buttons on this path, so both sets mark the same
    // source. The digital caption takes row 4, which puts tag 3 in row 5 rather than row 4.
    c.push_back(Bound(Button("rzbBackupIn0", K::RadioButton, in, 1, 0, "SID_MUSIC_SEL0", 0, 2),
                      "InC.source"));
    c.push_back(
        Bound(FixedButton("rzbBackupIn1", K::RadioButton, in, 2, 0, "VOD", 1, 2), "InC.source"));
    c.push_back(
        Bound(FixedButton("rzbBackupIn2", K::RadioButton, in, 3, 0, "BGM", 2, 2), "InC.source"));
    c.push_back(Caption("lbBackupInSelectDigital", in, 4, 0, "SID_MUSIC_SEL_DIGITAL"));
    c.push_back(Bound(Button("rzbBackupIn3", K::RadioButton, in, 5, 0, "SID_MUSIC_SEL4", 3, 2),
                      "InC.source"));
    c.push_back(Bound(Button("rzbBackupIn4", K::RadioButton, in, 6, 0, "SID_MUSIC_SEL5", 4, 2),
                      "InC.source"));
    return t;
}

PageTable BottomStripTable() {
    PageTable t;
    t.page = -1;
    t.sections = {Section("secExtraMirrors", 0, 1), Section("secPresetArea", 1),
                  Section("secAllMute", 2)};
    auto& c = t.controls;
    struct Mirror {
        const char* caption;
        const char* key;
        const char* slider;
        const char* value;
        int tag;
        const char* path;
        const char* cap;
    };
    // Same paths and caps as the large faders, so these follow them and stop at the same limits.
    const Mirror mirrors[] = {
        {"lbGainExtraInC", "SID_VOL_MUSIC", "isGainExtraInC", "lbGainExtraNumInC", 2, "InC.gain",
         "InC.limit"},
        {"lbMicVolExtra", "SID_VOL_MIC_ALL", "isMicVolExtra", "lbMicVolExtraNum", 0, "mic.volume",
         "mic.limit"},
        {"lbGainExtraOut5", "SID_VOL_EFFECT", "isGainExtraOut5", "lbGainExtraNumOut5", 7,
         "effect.volume", "effect.limit"},
    };
    int row = 0;
    for (const Mirror& m : mirrors) {
        c.push_back(Caption(m.caption, "secExtraMirrors", row, 0, m.key));
        // Tag 7 marks the effect row, which starts at 70 like the other trackbars of
        // effect.volume; the other two start at 0.
        c.push_back(Capped(Bound(WithTag(Slider(m.slider, "secExtraMirrors", row, 1, 0, 100, 6,
                                                m.tag == 7 ? 70 : 0),
                                         m.tag),
                                 m.path),
                           m.cap));
        c.push_back(Bound(Fixed(m.value, "secExtraMirrors", row, 2, "0"), m.path));
        ++row;
    }
    // The names are easily mixed up: lPst... are the captions, lbPst... the texts beside them.
    c.push_back(Caption("lPstNum", "secPresetArea", 0, 0, "SID_PST_NUM"));
    c.push_back(Fixed("lbPstNum", "secPresetArea", 0, 1, "F01"));
    c.push_back(Caption("lPstName", "secPresetArea", 1, 0, "SID_PST_NAME"));
    c.push_back(Fixed("lbPstName", "secPresetArea", 1, 1, "Default"));
    c.push_back(Button("bStore", K::PushButton, "secPresetArea", 2, 0, "SID_BT_STORE"));
    c.push_back(Button("bRecall", K::PushButton, "secPresetArea", 2, 1, "SID_BT_RECALL"));
    c.push_back(Bound(
        Wide(Button("rzbAllMute", K::ToggleButton, "secAllMute", 0, 0, "SID_BT_ALL_MUTE", 13), 88),
        "mute.all"));
    c.push_back(Caption("lbAllMute", "secAllMute", 1, 0, "SID_MIC_MUSIC"));
    return t;
}

// Page and channel numbers agree for 0 to 6, which is why 3 to 6 can be cast directly. Any number
// outside 0 to 8, not just -1, yields the bottom strip, so a wrong page gives a filled table whose
// page field is -1.
PageTable PageTableOf(int page) {
    switch (page) {
    case 0:
        return MicPageTable(ChannelIndex::InA);
    case 1:
        return MicPageTable(ChannelIndex::InB);
    case 2:
        return MusicPageTable();
    case 3:
    case 4:
    case 5:
    case 6:
        return OutputPageTable(ChannelIndex(page));
    case 7:
        return EffectPageTable();
    case 8:
        return GainPageTable();
    default:
        return BottomStripTable();
    }
}

} // namespace kv90
