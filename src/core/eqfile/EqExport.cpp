/*
 * Turns one channel's stored bands and cut filters into equaliser text. ExportEqText unpacks the
 * band words into Line records, passes the cuts through one shared lambda and collects a note for
 * whatever the format has no name for. Only then is the text put together: title, notes and last
 * the filters through FilterLine, so the notes stand at the top although they arise while the
 * bands are read. The model is not changed.
 */
#include "eqfile/EqExport.h"
#include "eqfile/EqNumbers.h"

#include "model/LUnitControl.h"
#include "model/ValueScales.h"
#include "response/ChannelResponse.h"
#include "response/CutDesign.h"

#include <cstdio>
#include <vector>

namespace kv90 {

namespace {

// Indexed by the type code in the high byte of qType, so the order has to follow BandType.
constexpr const char* kBandTypeNames[] = {"PK", "LS", "HS", "HPQ", "LPQ"};

// One filter before formatting. gain and q say whether gainDb and qValue are printed; a cut line
// leaves both false.
struct Line {
    bool on = true;
    std::string type;
    double freqHz = 0;
    bool gain = false;
    double gainDb = 0;
    bool q = false;
    double qValue = 0;
};

// One filter line. Frequencies to 0.1 Hz land back on their own index (adjacent indices lie
// 2.3% apart); Q table values and gain steps have at most two and one decimals.
std::string FilterLine(EqFormat format, int number, const Line& l) {
    const char* onOff = l.on ? "ON" : "OFF";
    std::string s;
    if (format == EqFormat::Rew) {
        // Padded widths keep the columns aligned from line to line. The other format has single
        // spaces: "Filter 1: ON PK Fc 100.0 Hz Gain 3.0 dB Q 1.41".
        s = FormatEqLine("Filter %2d: %-3s %-8s Fc %6.1f Hz", number, onOff, l.type.c_str(), l.freqHz);
        if (l.gain) s += FormatEqLine("  Gain %5.1f dB", l.gainDb);
        if (l.q) s += FormatEqLine("  Q %5.2f", l.qValue);
    } else {
        s = FormatEqLine("Filter %d: %s %s Fc %.1f Hz", number, onOff, l.type.c_str(), l.freqHz);
        if (l.gain) s += FormatEqLine(" Gain %.1f dB", l.gainDb);
        if (l.q) s += FormatEqLine(" Q %.2f", l.qValue);
    }
    return s + "\n";
}

} // namespace

std::string ExportEqText(const LUnitControl& model, int channel, EqFormat format) {
    if (channel < 0 || channel >= kChannelCount) return {};
    const char* name = kChannelSuffix[channel];
    std::vector<Line> lines;
    std::vector<std::string> notes;

    for (int b = 0; b < kBandCount[channel]; ++b) {
        const BandValue v = model.GetBand(ChannelIndex(channel), b);
        // The type is the high byte of qType and the Q index the low one: 0x0114 is type 1 (LS)
        // with Q index 20. gainFreq has the frequency index in its upper half and the gain index
        // in its lower half.
        const int type = v.qType >> 8;
        const int gainIndex = int(v.gainFreq & 0xFFFF);
        const double freq = FreqOfIndex(int(v.gainFreq >> 16));
        if (type >= int(std::size(kBandTypeNames))) {
            notes.push_back(FormatEqLine("band %d has type %d, which this format cannot name; it is "
                                   "left out",
                                   b + 1, type));
            continue;
        }
        Line l;
        l.on = !model.GetBandBypass(ChannelIndex(channel), b);
        l.type = kBandTypeNames[type];
        l.freqHz = freq;
        l.gain = type <= int(BandType::HighShelf);
        l.gainDb = GainDbOfIndex(gainIndex);
        // A band always states its Q. Without one, SnapEqFilters would take an HPQ or LPQ for a
        // plain cut and try the channel's cut slot first.
        l.q = true;
        l.qValue = QOfIndex(v.qType & 0xFF);
        lines.push_back(l);
    }
    auto cut = [&](bool low, const BandValue& v) {
        const int slope = v.qType >> 8;
        const double freq = FreqOfIndex(int(v.gainFreq >> 16));
        const char* what = low ? "low cut" : "high cut";
        Line l;
        l.freqHz = freq;
        // No Q is written here, which is what sends the line back to the cut slot on import. A cut
        // that is off becomes an OFF line and returns as kSlopeOff.
        if (slope == 0 || slope == 3) {
            l.on = slope != 0;
            l.type = low ? "HP" : "LP";
        } else if (slope == 1) {
            l.type = low ? "HP1" : "LP1";
        } else {
            // Code 0 was handled above, so slope - 1 cannot fall below the table; a code past its
            // end is shown as a number.
            const std::string slopeText = slope <= kSlopeCodeMax
                                              ? std::string(kSlopeTexts[size_t(slope - 1)])
                                              : "slope " + std::to_string(slope);
            notes.push_back(FormatEqLine("the %s (%s at %.1f Hz) has no counterpart in this format and "
                                   "is left out; an import of this text leaves it as it is",
                                   what, slopeText.c_str(), freq));
            return;
        }
        lines.push_back(l);
    };
    if (HasLowCut(channel)) cut(true, model.GetLowCut(ChannelIndex(channel)));
    if (HasHighCut(channel)) cut(false, model.GetHighCut(ChannelIndex(channel)));

    std::string title = std::string("KV-90MIX ") + name + " equaliser";
    if (channel >= 3 && channel <= 6)
        title +=
            model.image.system.hiMode == uint16_t(HiMode::Voice) ? " (voice set)" : " (dance set)";
    title += ", written by kv90mix";

    std::string out;
    if (format == EqFormat::Rew) {
        out += "Filter Settings file\n\nNotes: " + title + "\n";
        for (const std::string& n : notes)
            out += "Note: " + n + "\n";
        out += "\nEqualiser: Generic\n";
    } else {
        out += "# " + title + "\n";
        for (const std::string& n : notes)
            out += "# Note: " + n + "\n";
    }
    for (size_t i = 0; i < lines.size(); ++i)
        out += FilterLine(format, int(i) + 1, lines[i]);
    return out;
}

} // namespace kv90
