/*
 * Feeds a plot with one channel's stored settings. Each band is unpacked from the model into
 * editor positions, then turned back into frequency, gain and Q for its section and marker, so the
 * curve shows the editor's rounding. Cut filters skip that detour, and the total is drawn last.
 */
#include "response/ChannelResponse.h"

#include "model/LUnitControl.h"
#include "model/ValueScales.h"
#include "response/PeqScale.h"

#include <cstdint>

namespace kv90 {

namespace {
constexpr int kEditorTypeCount = 5; // Peak, Low Shelf, High Shelf, Low Cut, High Cut
constexpr int kOut3 = 5;
} // namespace

PeqBandPositions EditorBandOf(const LUnitControl& model, int channel, int band) {
    const BandValue v = model.GetBand(ChannelIndex(channel), band);
    // Two 16-bit halves share this word: 0x00AA0078 holds frequency index 170 and gain index 120.
    const int freqIndex = int(v.gainFreq >> 16);
    const int gainIndex = int(v.gainFreq & 0xFFFF);
    const int type = v.qType >> 8;
    PeqBandPositions p;
    // The refresh hands the editor hertz (as float) and dB; the editor turns them back into
    // positions with its own rounding, which returns the stored index for every index.
    p.freq = PeqFreqPosition(double(float(FreqOfIndex(freqIndex))));
    p.q = v.qType & 0xFF;
    p.gain = PeqGainPosition(GainDbOfIndex(gainIndex));
    // SetBandSection adds 1 to this, so types 0..4 become section codes 1..5 and -1 becomes code
    // 0.
    p.type = type < kEditorTypeCount ? type : -1;
    p.bypass = model.GetBandBypass(ChannelIndex(channel), band) ? 1 : 0;
    return p;
}

void SetBandSection(Plot& plot, int channel, int band, const PeqBandPositions& values) {
    const double freq = PeqFreqOfPosition(values.freq);
    const double gain = PeqGainOfPosition(values.gain);
    const double q = PeqQOfPosition(values.q);
    if (values.bypass)
        plot.SetSection(band, 0.0, freq, q, SectionType::Flat);
    else
        plot.SetSection(band, gain, freq, q, SectionType(values.type + 1));
    plot.DrawBandMarker(band, gain, BandMarkerKind(channel, band));
}

bool HasLowCut(int channel) {
    return channel == 0 || channel == 1 || channel == 2 || channel == kOut3;
}
bool HasHighCut(int channel) {
    return channel == kOut3;
}

void BuildChannelResponse(const LUnitControl& model, int channel, Plot& plot) {
    // The check must precede the loop, since channel indexes kBandCount.
    if (channel < 0 || channel >= kChannelCount) return;
    for (int band = 0; band < kBandCount[channel]; ++band)
        SetBandSection(plot, channel, band, EditorBandOf(model, channel, band));
    // A low cut is a high-pass filter, hence true for the low-cut slot. The high byte of qType is
    // the slope code here, not a band type.
    auto cut = [&](bool highPass, const BandValue& v) {
        const int freqIndex = int(v.gainFreq >> 16);
        plot.BuildCutCurve(highPass, v.qType >> 8, FreqOfIndex(freqIndex));
    };
    if (HasLowCut(channel)) cut(true, model.GetLowCut(ChannelIndex(channel)));
    if (HasHighCut(channel)) cut(false, model.GetHighCut(ChannelIndex(channel)));
    plot.DrawTotal(channel);
}

} // namespace kv90
