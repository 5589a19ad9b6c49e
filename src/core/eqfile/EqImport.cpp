/*
 * Fits a list of equaliser filters to one channel and, as a separate step, writes the result into
 * the model. SnapEqFilters gives filters a cut slot or the next free band, has Snap round them to
 * table indices and, if no error came up, builds the channel's complete band set and two summed
 * curves whose largest gap measures the cost of rounding. ApplyEqImport comes later, so a caller
 * can look at those numbers first. Errors are collected instead of stopping at the first, and a
 * single one leaves the bands empty and makes ApplyEqImport do nothing.
 */
#include "eqfile/EqImport.h"

#include "model/ChannelCaps.h"
#include "model/ValueScales.h"
#include "response/ChannelResponse.h"
#include "response/Plot.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kv90 {

namespace {

constexpr double kCompareLowHz = 20.0;
constexpr double kCompareHighHz = 20000.0;

bool IsPass(EqFilterKind k) {
    return k == EqFilterKind::HighPass || k == EqFilterKind::LowPass;
}

// The names cross over: a high-pass removes the lows and is the box's LowCut, a low-pass its
// HighCut.
BandType BandTypeOf(EqFilterKind k) {
    switch (k) {
    case EqFilterKind::Peak:
        return BandType::Peak;
    case EqFilterKind::LowShelf:
        return BandType::LowShelf;
    case EqFilterKind::HighShelf:
        return BandType::HighShelf;
    case EqFilterKind::HighPass:
        return BandType::LowCut;
    case EqFilterKind::LowPass:
        break;
    }
    return BandType::HighCut;
}

// Clearing the high byte of qType makes the type a peak, and the gain half is replaced by the 0 dB
// index.
BandValue Flat(int channel, int band) {
    // The band's default frequency and Q as a 0 dB peak: some default bands are cut types.
    const BandValue d = LUnitControl::DefaultBand(ChannelIndex(channel), band);
    return {(d.gainFreq & 0xFFFF0000u) | kGainIndexZeroDb, uint16_t(d.qType & 0x00FF)};
}

// Joins line numbers for a message: 3, 5 and 9 give "3, 5 and 9", a single one stands alone.
std::string LineList(const std::vector<int>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += i + 1 == lines.size() ? " and " : ", ";
        out += std::to_string(lines[i]);
    }
    return out;
}

// Computes one section and adds its curve to sum point by point. The curves are in dB, so adding
// them is the same as running the filters in series.
void AddSection(ResponseGrid::Column& sum, SectionType type, double gain, double freq, double q,
                float c0 = 0) {
    ResponseSection s;
    s.type = type;
    s.gain = gain;
    s.freq = freq;
    s.q = q;
    s.c0 = c0;
    s.Compute();
    for (int i = 0; i < kGridPoints; ++i)
        sum[size_t(i)] += s.curve[size_t(i)];
}

// The filter as the text asks for it, with the same section formulas as the box's curves.
void AddRequested(ResponseGrid::Column& sum, const EqSnappedFilter& s) {
    const EqFilter& f = s.requested;
    // An OFF filter adds nothing, to match the bypass flag that AddSnapped sets for the same
    // filter.
    if (!f.on) return;
    const bool high = f.kind == EqFilterKind::HighPass;
    switch (f.kind) {
    case EqFilterKind::Peak:
        // Shelves and peaks use requestedFreqHz, which Snap has already moved to the corner for a
        // shelf given by its midpoint; Snap must therefore have run before this.
        return AddSection(sum, SectionType::Peak, f.gainDb, s.requestedFreqHz, f.q);
    case EqFilterKind::LowShelf:
        return AddSection(sum, SectionType::LowShelf, f.gainDb, s.requestedFreqHz, f.q);
    case EqFilterKind::HighShelf:
        return AddSection(sum, SectionType::HighShelf, f.gainDb, s.requestedFreqHz, f.q);
    case EqFilterKind::HighPass:
    case EqFilterKind::LowPass:
        if (f.order == 1)
            return AddSection(sum, high ? SectionType::HighPass1C : SectionType::LowPass1C, 0,
                              f.freqHz, f.q, 1.0f);
        return AddSection(sum, high ? SectionType::HighPassQ : SectionType::LowPassQ, 0, f.freqHz,
                          f.q);
    }
}

// The filter as the editor draws the box's values.
void AddSnapped(Plot& plot, int channel, const EqSnappedFilter& s) {
    if (s.slot != EqSlot::Band) {
        plot.BuildCutCurve(s.slot == EqSlot::LowCut, s.slope, FreqOfIndex(s.freqIndex));
        return;
    }
    PeqBandPositions p;
    // The plot counts frequency from the 1 kHz index and gain from the 0 dB index, so both offsets
    // are taken off here; the Q index goes in as it is.
    p.freq = s.freqIndex - kFreqIndexAt1kHz;
    p.q = s.qIndex;
    p.gain = s.gainIndex - kGainIndexZeroDb;
    p.type = int(s.type);
    p.bypass = s.requested.on ? 0 : 1;
    SetBandSection(plot, channel, s.band, p);
}

// Fills in the box's values and the clamp flags. The slot must be chosen before the call, because
// it decides the frequency range and whether Q, type and gain are set at all.
void Snap(EqSnappedFilter& s, int channel) {
    const EqFilter& f = s.requested;
    s.requestedFreqHz =
        f.centreFrequency ? ShelfCornerOfCentre(f.kind, f.freqHz, f.gainDb) : f.freqHz;
    const IndexRange range =
        s.slot == EqSlot::Band ? BandFreqRange(channel) : CutFreqRange(channel);
    const double position = FreqIndexPosition(s.requestedFreqHz);
    s.freqIndex = NearestFreqIndex(s.requestedFreqHz, range);
    // Tested on the unrounded position, with half a step of room at each end: with lo at 0, a
    // position of -0.4 merely rounds to 0, while -0.6 counts as clamped. The negated form also
    // flags a NaN position.
    s.freqClamped = !(position >= range.lo - 0.5 && position <= range.hi + 0.5);
    s.snappedFreqHz = FreqOfIndex(s.freqIndex);
    s.requestedQ = f.q;
    if (s.slot != EqSlot::Band) {
        s.slope = !f.on ? kSlopeOff : f.order == 1 ? kSlopeBw6 : kSlopeBw12;
        // A cut slot stores no Q from the import, so the request is copied and the Q error comes
        // out as 0.
        s.snappedQ = f.q;
        return;
    }
    s.type = BandTypeOf(f.kind);
    // Types other than peak have their own highest Q index, which limits both the search and the
    // clamp test below.
    const int qMax = s.type == BandType::Peak ? kQIndexMax : kQIndexMaxNonPeak;
    s.qIndex = NearestQIndex(f.q, qMax);
    // Beyond the last entry by more than half a table step (by ratio) at either end.
    const double top = kQTable[size_t(qMax)], below = kQTable[size_t(qMax - 1)];
    // The half step is the square root of the ratio between neighbours: if the last two entries
    // were 4 and 5, the limit would be 5 * sqrt(1.25), about 5.59.
    s.qClamped =
        f.q > top * std::sqrt(top / below) || f.q < kQTable[0] / std::sqrt(kQTable[1] / kQTable[0]);
    s.snappedQ = QOfIndex(s.qIndex);
    if (s.HasGain()) {
        s.requestedGainDb = f.gainDb;
        s.gainIndex = NearestGainIndex(f.gainDb);
        s.gainClamped = std::abs(std::round(f.gainDb * 10)) > kGainIndexZeroDb;
    }
    // Without a gain, gainIndex still has its 0 dB default, so this also holds for pass filters in
    // a band.
    s.snappedGainDb = GainDbOfIndex(s.gainIndex);
}

} // namespace

// Packs the indices the way the model stores them: gain index 120 and frequency index 50 give
// 0x00320078, type 1 and Q index 20 give 0x0114.
BandValue EqSnappedFilter::Words() const {
    return {uint32_t(gainIndex) | uint32_t(freqIndex) << 16, uint16_t(qIndex | int(type) << 8)};
}

IndexRange BandFreqRange(int channel) {
    return {kFreqIndexMin, BandFreqIndexMax(ChannelIndex(channel))};
}

IndexRange CutFreqRange(int channel) {
    return {kFreqIndexMin, CutFreqIndexMax(ChannelIndex(channel))};
}

int NearestFreqIndex(double hertz, IndexRange range) {
    return std::clamp(IndexOfFreq(hertz), range.lo, range.hi);
}

int NearestQIndex(double q, int maxIndex) {
    // By ratio: the table is close to geometric, so 0.45 is as far from 0.42 as 4.5 from 4.2.
    int best = 0;
    double bestDistance = INFINITY;
    // The smaller bound keeps the loop inside the table whatever the caller passes. On a tie the
    // lower index stays, and a q of zero or below never beats the infinite start distance and
    // gives index 0.
    for (int i = 0; i <= std::min(maxIndex, kQIndexMax); ++i) {
        const double d = std::abs(std::log(q / kQTable[size_t(i)]));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int NearestGainIndex(double dB) {
    // Halves round away from zero: 0.25 dB is 2.5 steps and becomes 3, so 0.3 dB.
    const double steps = std::round(dB * 10);
    // NaN would pass through clamp, and converting it to int is undefined. Infinities need no such
    // check, as clamp brings them to an end of the range.
    if (std::isnan(steps)) return kGainIndexZeroDb;
    return kGainIndexZeroDb + int(std::clamp(steps, -double(kGainIndexZeroDb),
                                             double(kGainIndexMax - kGainIndexZeroDb)));
}

// At 12 dB the factor is 10^0.15, about 1.41: a low shelf centred on 100 Hz gets its corner at
// about 70.8 Hz, a high shelf at about 141.3 Hz.
double ShelfCornerOfCentre(EqFilterKind kind, double centreHz, double gainDb) {
    // The box's shelf has its poles (its zeros when cutting) at the set frequency; a shelf set
    // by its midpoint has them a quarter of the gain ratio V = 10^(|G|/20) further out.
    const double quarter = std::pow(10.0, std::abs(gainDb) / 80.0);
    return kind == EqFilterKind::LowShelf ? centreHz / quarter : centreHz * quarter;
}

EqImport SnapEqFilters(const std::vector<EqFilter>& filters, int channel) {
    EqImport out;
    out.channel = channel;
    // Checked first, since the channel indexes the tables below.
    if (channel < 0 || channel >= kChannelCount) {
        out.errors.push_back({0, "no such channel"});
        return out;
    }
    const char* name = kChannelSuffix[channel];
    const int bandCount = kBandCount[channel];
    // Zero means the slot is free, which works because filter lines count from 1.
    int lowCutLine = 0, highCutLine = 0; // the line that took the cut slot
    int nextBand = 0;
    std::vector<int> overflow;
    for (const EqFilter& f : filters) {
        EqSnappedFilter s;
        s.requested = f;
        // A second-order pass filter with its own Q skips this and takes a band, since a cut slot
        // cannot hold a Q.
        if (IsPass(f.kind) && (f.order == 1 || !f.qGiven)) {
            const bool high = f.kind == EqFilterKind::HighPass;
            const bool has = high ? HasLowCut(channel) : HasHighCut(channel);
            int& takenBy = high ? lowCutLine : highCutLine;
            const char* cut = high ? "low cut" : "high cut";
            if (has && !takenBy) {
                s.slot = high ? EqSlot::LowCut : EqSlot::HighCut;
                // A second-order filter that finds the slot missing or taken keeps EqSlot::Band
                // and goes on to a band with its Butterworth Q. A first-order one has no band type
                // to fall back on, so it is an error.
                takenBy = f.line;
            } else if (f.order == 1) {
                out.errors.push_back({f.line, has ? "a first-order " + f.type + " needs the " +
                                                        cut + " of " + name + ", which line " +
                                                        std::to_string(takenBy) + " already sets"
                                                  : "a first-order " + f.type + " needs a " + cut +
                                                        ", and " + name + " has none"});
                continue;
            }
        }
        if (s.slot == EqSlot::Band) {
            if (nextBand >= bandCount) {
                // Only noted here, so that one message can name all the lines left over. With 5
                // bands and 7 filters for them it says 7 need a band and lists the last two.
                overflow.push_back(f.line);
                continue;
            }
            s.band = nextBand++;
        }
        Snap(s, channel);
        out.filters.push_back(s);
    }
    if (!overflow.empty())
        out.errors.push_back(
            {0, std::to_string(bandCount + int(overflow.size())) + " filters need a band, but " +
                    name + " has " + std::to_string(bandCount) + " bands (line" +
                    (overflow.size() > 1 ? "s " : " ") + LineList(overflow) + " left over)"});
    // Nothing below runs after an error, so a failed import has no bands, cuts or curves.
    if (!out.ok()) return out;

    out.bands.resize(size_t(bandCount));
    out.bypass.assign(size_t(bandCount), false);
    std::vector<bool> filled(size_t(bandCount), false);
    Plot plot;
    for (const EqSnappedFilter& s : out.filters) {
        if (s.slot == EqSlot::Band) {
            out.bands[size_t(s.band)] = s.Words();
            out.bypass[size_t(s.band)] = !s.requested.on;
            filled[size_t(s.band)] = true;
        } else {
            (s.slot == EqSlot::LowCut ? out.lowCut : out.highCut) =
                EqCutValue{s.freqIndex, s.slope};
        }
        AddRequested(out.requestedCurve, s);
        AddSnapped(plot, channel, s);
    }
    for (int b = 0; b < bandCount; ++b)
        if (!filled[size_t(b)]) {
            // Bands the text left unused are overwritten too, so nothing of the channel's earlier
            // equaliser stays in its bands.
            out.bands[size_t(b)] = Flat(channel, b);
            out.flatBands.push_back(b);
        }
    // The total has to be brought up to date after the last section and before it is copied out.
    plot.UpdateTotal();
    out.snappedCurve = plot.Total();

    const auto& freq = ResponseGrid::Instance().Frequency();
    for (int i = 0; i < kGridPoints; ++i) {
        if (freq[size_t(i)] < kCompareLowHz || freq[size_t(i)] > kCompareHighHz) continue;
        const double d = std::abs(out.requestedCurve[size_t(i)] - out.snappedCurve[size_t(i)]);
        // The strict comparison keeps the lowest frequency among equal differences, and with no
        // difference at all both results stay 0.
        if (d > out.maxDifferenceDb) {
            out.maxDifferenceDb = d;
            out.maxDifferenceHz = freq[size_t(i)];
        }
    }
    return out;
}

void ApplyEqImport(LUnitControl& model, const EqImport& import, bool append) {
    if (!import.ok()) return;
    const int ch = import.channel;
    for (size_t b = 0; b < import.bands.size(); ++b)
        model.SetBand(ChannelIndex(ch), int(b), import.bands[b].gainFreq, import.bands[b].qType,
                      import.bypass[b], append);
    // A cut slot keeps its stored gain and Q halves; only the frequency and slope change.
    auto words = [](const BandValue& old, const EqCutValue& cut) {
        return BandValue{(old.gainFreq & 0xFFFFu) | uint32_t(cut.freqIndex) << 16,
                         uint16_t((old.qType & 0x00FF) | cut.slope << 8)};
    };
    // The slot is written only if the text named such a cut; an OFF cut counts as named and
    // arrives with slope off.
    if (import.lowCut) {
        const BandValue v = words(model.GetLowCut(ChannelIndex(ch)), *import.lowCut);
        model.SetLowCut(ChannelIndex(ch), v.gainFreq, v.qType, append);
    }
    if (import.highCut) {
        const BandValue v = words(model.GetHighCut(ChannelIndex(ch)), *import.highCut);
        model.SetHighCut(ChannelIndex(ch), v.gainFreq, v.qType);
    }
}

} // namespace kv90
