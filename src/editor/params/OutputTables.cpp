// The parameter areas of the output pages Out1 .. Out4.
#include "editor/params/TableRows.h"
#include "model/ValueScales.h"

namespace kv90 {

using namespace rows;
using K = ControlKind;

namespace {


// One delay line of an output. The prefix goes into the names of its slider and value fields, and
// the path is joined after the channel suffix to name the parameter. The pointers refer to string
// literals, so nothing here owns memory.
struct DelayLineRow {
    const char* prefix; // "L", "R" or ""
    const char* key;
    int tag;
    const char* path; // ".delay.left", ".delay.right" or ".delay"
};

// A delay trackbar's tooltip: its time and its distance.
std::string DelayTip(int v) {
    return DelayText(v) + "  " + DistanceText(v);
}

} // namespace

// Builds the page as plain data; widgets come later from PageBuilder, and the rows given a path
// are wired by ParamBinder. The channel must be 3..6: n = ch - 2 indexes volumeKeys without a
// check, so channel 3 gives n = 1 and the key stem "SID_OUT1".
PageTable OutputPageTable(ChannelIndex output) {
    const int ch = ToInt(output);
    const int n = ch - 2; // 1..4
    const std::string s = ChannelSuffix(ch);
    const std::string key = "SID_OUT" + std::to_string(n);
    const bool out3 = output == ChannelIndex::Out3;
    PageTable t;
    t.page = ch;
    // Order matters here: sections of one column stand below each other as listed, and the last
    // one takes the spare height. That is why Out3's cut filters are pushed between delay and
    // equalizer. Column 3 is unused; the builder sorts columns by number, so the gap simply
    // closes.
    t.sections = {Section("secMix" + s, 0), Section("secDelay" + s, 1)};
    if (out3) t.sections.push_back(Section("secCutOut3", 1));
    t.sections.push_back(Section("secEqParam" + s, 1));
    t.sections.push_back(Section("secComp" + s, 2));
    t.sections.push_back(Section("secMute" + s, 2));
    if (out3) t.sections.push_back(Section("secAgcOut3", 2));
    t.sections.push_back(Section("secPeq" + s, 4, 1));
    auto& c = t.controls;

    // Mix of microphones, music, echo and reverb.
    const char* mixes[] = {"Mic", "Music", "Echo", "Rvb"};
    // The '*' stands for the output set. FindBindings turns such a path into a list of rows, and
    // the binder reads and writes the one of the set in use.
    const char* mixPaths[] = {".*.mix.mic", ".*.mix.music", ".*.mix.echo", ".*.mix.reverb"};
    // The same four captions serve all output pages, so changing one of these texts changes it on
    // each of them.
    const char* mixKeys[] = {"SID_OUT1_BAL_MIC", "SID_OUT1_BAL_MUSIC", "SID_OUT1_BAL_ECHO",
                             "SID_OUT1_BAL_RVB"};
    // The output's name over its four mixes.
    const char* volumeKeys[] = {"SID_VOL_MAIN", "SID_VOL_CENTER", "SID_VOL_SUBWOOF", "SID_VOL_AUX"};
    c.push_back(Caption("lbGain" + s, "secMix" + s, 0, 0, volumeKeys[n - 1], 4));
    for (int i = 0; i < 4; ++i) {
        const std::string m = mixes[i];
        c.push_back(Caption("lb" + m + "Bal" + s, "secMix" + s, 1, i, mixKeys[i]));
        // Fader and value field name the same path, which makes them one bound parameter: moving
        // the fader refreshes the field too.
        c.push_back(Bound(WithTag(Fader("is" + m + "Bal" + s, "secMix" + s, 2, i, 0, 100, 10), ch),
                          s + mixPaths[i]));
        c.push_back(Bound(Value("cvd" + m + "Bal" + s, "secMix" + s, 3, i, 40), s + mixPaths[i],
                          LevelText));
    }

    // Delays in 1/48 ms, with their distance in metres.
    std::vector<DelayLineRow> delays;
    // Out1 and Out4 have a left and a right line, Out2 and Out3 a single one. The tags stay
    // distinct across the pages: 0 and 1, 2 and 3, then the channel numbers 4 and 5.
    if (n == 1 || n == 4)
        delays = {
            {"L", n == 1 ? "SID_OUT1_L_DELAY" : "SID_OUT4_L_DELAY", n == 1 ? 0 : 2, ".delay.left"},
            {"R", n == 1 ? "SID_OUT1_R_DELAY" : "SID_OUT4_R_DELAY", n == 1 ? 1 : 3,
             ".delay.right"}};
    else
        delays = {{"", n == 2 ? "SID_OUT2_DELAY" : "SID_OUT3_DELAY", ch, ".delay"}};
    int row = 0;
    for (const DelayLineRow& d : delays) {
        const std::string p = d.prefix;
        c.push_back(Caption("lb" + p + "Delay" + s, "secDelay" + s, row, 0, d.key));
        const std::string path = s + d.path;
        // 4800 steps of 1/48 ms make 100 ms, and a page step of 240 makes 5 ms. During a drag the
        // model follows, while the value is sent on release.
        c.push_back(SentOnRelease(Bound(
            WithTag(Slider("is" + p + "Delay" + s, "secDelay" + s, row, 1, 0, 4800, 240), d.tag),
            path, DelayTip)));
        c.push_back(
            Bound(Value("cvd" + p + "Delay" + s, "secDelay" + s, row, 2, 64), path, DelayText));
        c.push_back(
            Bound(Value("cvd" + p + "Meter" + s, "secDelay" + s, row, 3, 52), path, DistanceText));
        ++row;
    }

    // Band trackbars: Out3 shows its values in labels and keeps a box for the keys.
    const std::string e = "secEqParam" + s;
    // The band controls carry no parameter path in either branch, so ParamBinder leaves them
    // alone. Both branches fill columns 0 and 2 of rows 1 to 3; the sliders added afterwards go
    // between them in column 1.
    if (!out3) {
        c.push_back(Caption("lbEqParam" + s, e, 0, 0, key + "_PARAM", 3));
        c.push_back(Caption("lbEqFreq" + s, e, 1, 0, key + "_PEQFREQ"));
        c.push_back(Value("cvdEqFreq" + s, e, 1, 2, 62));
        c.push_back(Caption("lbEqBw" + s, e, 2, 0, key + "_PEQBW"));
        c.push_back(Value("cvdEqBw" + s, e, 2, 2, 62));
        c.push_back(Caption("lbEqGain" + s, e, 3, 0, key + "_PEQGAIN"));
        c.push_back(Value("cvdEqGain" + s, e, 3, 2, 62));
    } else {
        c.push_back(Caption("lbEqFreqNameOut3", e, 1, 0, "SID_OUT3_PEQFREQ"));
        c.push_back(Wide(Fixed("lbEqFreqOut3", e, 1, 2, ""), 62));
        c.push_back(Caption("lbEqBwNameOut3", e, 2, 0, "SID_OUT3_PEQBW"));
        c.push_back(Wide(Fixed("lbEqBwOut3", e, 2, 2, ""), 62));
        c.push_back(Caption("lbEqGainNameOut3", e, 3, 0, "SID_OUT3_PEQGAIN"));
        c.push_back(Wide(Fixed("lbEqGainOut3", e, 3, 2, ""), 62));
        // A width of 8 is below the builder's limit of 12, so this box is marked "keyBox".
        c.push_back(Edit("cvdEqFreqOut3", e, 1, 3,
                         8)); // takes the band keys; its text is shown by the label
    }
    c.push_back(Slider("isEqFreq" + s, e, 1, 1, 0, out3 ? 118 : 300, 10));
    c.push_back(Slider("isEqBw" + s, e, 2, 1, 0, 100, 5));
    // Starts at 120, the middle of 0..240.
    c.push_back(Slider("isEqGain" + s, e, 3, 1, 0, 240, 10, 120));

    // Compressor: threshold, activity, settings.
    const std::string cp = "secComp" + s;
    c.push_back(Caption("lbComp" + s, cp, 0, 0, key + "_COMP"));
    c.push_back(Make("ilrCompLed" + s, K::Led, cp, 0, 1));
    // The binder counts steps from the slider's own minimum, so position -80 stores the
    // parameter's lowest value, whatever number that is.
    c.push_back(
        Bound(Spanning(WithTag(Slider("isCompThreshold" + s, cp, 1, 0, -80, 40, 6), ch), 1, 2),
              s + ".comp.threshold"));
    c.push_back(Bound(Value("cvdCompThreshold" + s, cp, 2, 0, 70), s + ".comp.threshold"));
    c.push_back(Button("rzbComp" + s, K::PushButton, cp, 2, 1, key + "_COMP_BN", ch));

    // Mutes and polarity.
    const std::string mu = "secMute" + s;
    const bool pair = n == 1 || n == 4; // left and right
    // On a stereo output this button is the left one, though its name has no L; the right one adds
    // an R to the name. The tags 3 to 6 equal the channel number, and the right buttons use 10 and
    // 12.
    c.push_back(Bound(Button("rzbGainMute" + s, K::ToggleButton, mu, 0, 0, key + "_MUTE",
                             n == 1   ? 3
                             : n == 2 ? 4
                             : n == 3 ? 5
                                      : 6),
                      s + (pair ? ".mute.left" : ".mute")));
    if (pair)
        c.push_back(Bound(Button("rzbGainMute" + s + "R", K::ToggleButton, mu, 0, 1,
                                 n == 1 ? "SID_OUT1R_MUTE" : "SID_OUT4R_MUTE", n == 1 ? 10 : 12),
                          s + ".mute.right"));
    // The key ends in "_OFF", so the binder swaps it for the "_ON" key while the button is down.
    // The language tables need both.
    c.push_back(Bound(Button("rzbPhase" + s, K::ToggleButton, mu, 1, 0, key + "_INV_OFF", ch),
                      s + ".polarity"));

    if (out3) {
        // Attenuation in half-dB steps.
        c.push_back(Caption("lbAgcOut3", "secAgcOut3", 0, 0, "SID_OUT3_AGC"));
        c.push_back(Edit("edOut3Agc", "secAgcOut3", 0, 1, 74));
        ControlRow ud = Make("udOut3Agc", K::UpDown, "secAgcOut3", 0, 2);
        // -120 half-dB steps are -60 dB, so the arrows cover -60 dB to 0 dB.
        ud.min = -120;
        ud.max = 0;
        c.push_back(ud);

        // Low cut and high cut of the subwoofer.
        const std::string cu = "secCutOut3";
        // A low cut is a high-pass filter, hence the HPF and HPSLOP keys here and the LPF and
        // LPSLOP keys for the high cut.
        c.push_back(Caption("lbLowCutOut3", cu, 0, 0, "SID_OUT3_HPF"));
        c.push_back(Slider("isLowCutFreqOut3", cu, 0, 1, 0, 140, 10));
        c.push_back(Value("cvdLowCutFreqOut3", cu, 0, 2, 62));
        c.push_back(Caption("lbLowCutSlopOut3", cu, 1, 0, "SID_OUT3_HPSLOP"));
        c.push_back(Combo("rzcLowCutSlopOut3", cu, 1, 1, SlopeItems()));
        c.push_back(Button("rzbLowCutBypassOut3", K::ToggleButton, cu, 1, 2, "SID_OUT3_LPBYPASS"));
        c.push_back(Caption("lbHighCutOut3", cu, 2, 0, "SID_OUT3_LPF"));
        c.push_back(Slider("isHighCutFreqOut3", cu, 2, 1, 0, 140, 10, 140));
        c.push_back(Value("cvdHighCutFreqOut3", cu, 2, 2, 62));
        c.push_back(Caption("lbHighCutSlopOut3", cu, 3, 0, "SID_OUT3_LPSLOP"));
        c.push_back(Combo("rzcHighCutSlopOut3", cu, 3, 1, SlopeItems()));
    }

    // The name must end in the channel suffix, because PageBuilder reads the table's channel from
    // it.
    ControlRow table = Make("peqPeq" + s, K::BandEditor, "secPeq" + s, 0, 0);
    table.key = key + "_PEQ"; // the column titles
    c.push_back(table);
    return t;
}

} // namespace kv90
