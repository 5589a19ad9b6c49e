/*
 * Turns a changed parameter into a page number and a line of text for undo and redo messages.
 * PageOf maps a parameter key to the page showing it, first by family and then by channel.
 * Describe joins that page's caption, the family's caption and the first stored value that differs
 * between two unit images. Both functions are stateless, and captions come from the text tables
 * passed in.
 */
#include "editor/EditDescription.h"

#include "editor/texts/Texts.h"
#include "model/ParamIds.h"
#include "model/ParamTree.h"
#include "model/ValueScales.h"

#include <array>

namespace kv90 {

namespace {

// PageIndex of the pages this file names (see MainWindow).
constexpr int kMusicPage = 2, kMainPage = 3, kCentrePage = 4, kWooferPage = 5, kAuxPage = 6;
// These numbers index kPageCaptions and are also compared with channel numbers in PageOf, so the
// constants, the caption order and the channel order must change together. The last caption, at
// index 8, belongs to kGain.
constexpr int kEffects = 7, kGain = 8, kFirstMicPage = 0;

// The caption key of each page, as its page button shows it.
constexpr std::array<const char*, 9> kPageCaptions = {
    "SID_PANEL_MICA",    "SID_PANEL_MICB", "SID_PANEL_MUSIC",  "SID_PANEL_MAIN", "SID_PANEL_CENTER",
    "SID_PANEL_SUBWOOF", "SID_PANEL_AUX",  "SID_PANEL_EFFECT", "SID_PANEL_GAIN"};

// Gives the caption key for a parameter's family. Several families can share a caption, as both
// exciter families do, so the result does not identify the family.
const char* FamilyKey(const ParamKey& key) {
    switch (key.family) {
    case ParamFamily::Band:
        return "SID_PRM_BAND";
    case ParamFamily::LowCut:
        return "SID_PRM_LOW_CUT";
    case ParamFamily::HighCut:
        return "SID_PRM_HIGH_CUT";
    case ParamFamily::Gain:
        return "SID_PRM_GAIN";
    case ParamFamily::Limit:
        return "SID_PRM_LIMIT";
    case ParamFamily::Volume:
        return "SID_PRM_VOLUME";
    case ParamFamily::PreGain:
        return "SID_PRM_PRE_GAIN";
    case ParamFamily::Mix:
        return "SID_PRM_MIX";
    case ParamFamily::Comp:
        return "SID_PRM_COMP";
    case ParamFamily::Delay:
        // For a delay, the key's index holds the delay line. Lines without a left or right side,
        // such as Out2 and Out3, take the plain delay caption.
        switch (DelayLine(key.index)) {
        case DelayLine::Out1Left:
        case DelayLine::Out4Left:
            return "SID_PRM_DELAY_LEFT";
        case DelayLine::Out1Right:
        case DelayLine::Out4Right:
            return "SID_PRM_DELAY_RIGHT";
        default:
            return "SID_PRM_DELAY";
        }
    case ParamFamily::Polarity:
        return "SID_PRM_POLARITY";
    case ParamFamily::Agc:
        return "SID_PRM_AGC";
    case ParamFamily::Gate:
        return "SID_PRM_GATE";
    case ParamFamily::Fbt:
        return "SID_PRM_FBT";
    case ParamFamily::MicExciter:
    case ParamFamily::ExciterBand:
        return "SID_PRM_EXCITER";
    case ParamFamily::BbeMode:
        return "SID_PRM_BBE";
    case ParamFamily::KeyShift:
        return "SID_PRM_KEY_SHIFT";
    case ParamFamily::MusicSource:
        return "SID_PRM_MUSIC_SOURCE";
    case ParamFamily::Reverb:
        return "SID_PRM_REVERB";
    case ParamFamily::Echo:
        return "SID_PRM_ECHO";
    case ParamFamily::Mute:
        return "SID_PRM_MUTE";
    case ParamFamily::HiMode:
        return "SID_PRM_OUTPUT_MODE";
    case ParamFamily::MicEqBypass:
    case ParamFamily::EqBypass:
        return "SID_PRM_EQ_BYPASS";
    case ParamFamily::MicRouting:
        return "SID_PRM_MIC_ROUTING";
    case ParamFamily::PresetName:
    case ParamFamily::PresetTable:
        return "SID_PRM_PRESET";
    }
    return "SID_PRM_PRESET";
}

} // namespace

// Families with a fixed page are settled in the switch; the others break out and are placed by
// channel. A new family whose page is not its channel number needs its own case here, or it lands
// on the wrong page.
int EditDescription::PageOf(const ParamKey& key) {
    switch (key.family) {
    case ParamFamily::Delay:
        switch (DelayLine(key.index)) {
        case DelayLine::Out2:
            return kCentrePage;
        case DelayLine::Out3:
            return kWooferPage;
        case DelayLine::Out4Left:
        case DelayLine::Out4Right:
            return kAuxPage;
        // The remaining lines, including both sides of Out1, belong to the main output page.
        default:
            return kMainPage;
        }
    case ParamFamily::Agc:
        return kWooferPage;
    case ParamFamily::PreGain:
    case ParamFamily::KeyShift:
    case ParamFamily::MusicSource:
    case ParamFamily::BbeMode:
        return kMusicPage;
    case ParamFamily::Reverb:
    case ParamFamily::Echo:
        return kEffects;
    case ParamFamily::MicEqBypass:
        return kMainPage;
    case ParamFamily::MicRouting:
        return kFirstMicPage;
    case ParamFamily::Mute:
    case ParamFamily::HiMode:
        return kGain;
    case ParamFamily::PresetName:
    case ParamFamily::PresetTable:
        return -1;
    default:
        break;
    }
    // A negative channel means the parameter belongs to no single channel, and the gain page takes
    // it. This test must come before the next one, which would otherwise return the negative
    // number as a page.
    if (key.channel < 0) return kGain;
    // The two effect channels share one page.
    return key.channel >= kEffects ? kEffects : key.channel;
}

QString EditDescription::Describe(const UnitImage& from, const UnitImage& to,
                                  const std::vector<ParamKey>& keys, bool whole,
                                  const Texts& texts) {
    // This test also protects keys.front() below, which is undefined on an empty list.
    if (whole || keys.empty()) return texts.Text("SID_ST_ALL_SETTINGS");
    // Only the first key names the step, even when the step changed several parameters.
    const ParamKey& key = keys.front();
    QString what;
    // Preset families have no page, so their line starts directly with the family name.
    if (const int page = PageOf(key); page >= 0)
        what = texts.Text(kPageCaptions[size_t(page)]).trimmed() + " ";
    QString family = texts.Text(FamilyKey(key));
    // Band indexes start at 0 but are shown from 1: index 0 fills the caption's placeholder with
    // 1. Only these two families take a number.
    if (key.family == ParamFamily::Band || key.family == ParamFamily::ExciterBand)
        family = family.arg(key.index + 1);
    what += family;
    // The first stored value the step changed, as the window shows such values.
    const ParamNode before = DescribeImage(from, true);
    const ParamNode after = DescribeImage(to, true);
    const auto a = Flatten(before);
    const auto b = Flatten(after);
    // The two lists are compared position by position, and the loop stops at the end of the
    // shorter one. Equal pairs are skipped; the first pair that differs in number or text ends the
    // search.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].second->number == b[i].second->number && a[i].second->text == b[i].second->text)
            continue;
        const Display display = a[i].second->display;
        // A delay reads in milliseconds alone; its distance would double the line.
        auto text = [display](int64_t v) {
            return QString::fromStdString(display == Display::Delay ? DelayText(int(v))
                                                                    : DisplayText(display, v));
        };
        return what + " " + text(a[i].second->number) + " -> " + text(b[i].second->number);
    }
    // Reached when the two images hold the same values. Band bypass flags, for instance, are kept
    // outside the unit image, so a step that changed only those is described by name alone.
    return what;
}

} // namespace kv90
