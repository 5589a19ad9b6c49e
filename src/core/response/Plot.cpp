/*
 * Caches filter curves by slot and sums them into one response. Parameters arrive through
 * SetSection or BuildCutCurve, which work out a curve and then call CurveReplaced to drop whatever
 * cached state the new curve makes stale. UpdateTotal re-sums the slots below kTotalSlot when one
 * has changed, and the drawing methods pass curves and markers to the sink if there is one.
 * Markers and overlays read the frequency stored in the slot, so a section has to be set before it
 * is drawn.
 */
#include "response/Plot.h"

#include "response/CutDesign.h"
#include "response/ResponseColours.h"

#include <algorithm>

namespace kv90 {

Plot::Plot(PlotSink* d) : draw(d) {
    for (ResponseSection& s : sections)
        s.curve.fill(0.0); // a 0 dB high shelf is flat
    flat_.fill(true);
}

// Cut stage slots do not feed the total, so replacing one leaves the total current and only clears
// the stage ownership. A caller whose curve does match its parameters must set computed_ again
// afterwards, since this clears it.
void Plot::CurveReplaced(int slot, bool flat) {
    computed_[size_t(slot)] = false;
    flat_[size_t(slot)] = flat;
    if (slot < kTotalSlot) totalCurrent_ = false;
    if (slot == kLowCutSlot || slot == kHighCutSlot)
        cutKeys_[size_t(slot - kLowCutSlot)].valid = false;
    if (slot >= kCutStageSlot && slot < kCutStageSlot + kCutStages) stageOwner_ = -1;
}

void Plot::Store(int slot, double gain, double freq, double q, SectionType type) {
    ResponseSection& s = sections[size_t(slot)];
    s.gain = gain;
    s.freq = freq;
    s.q = q;
    s.type = type;
}

void Plot::SetSection(int slot, double gain, double freq, double q, SectionType type) {
    if (!ValidSlot(slot)) return;
    ResponseSection& s = sections[size_t(slot)];
    // c0 and c1 are not compared here; the longer overload clears computed_ when they differ,
    // which forces the recompute.
    if (computed_[size_t(slot)] && s.gain == gain && s.freq == freq && s.q == q && s.type == type)
        return;
    Store(slot, gain, freq, q, type);
    s.Compute();
    // A band at 0 dB is exactly flat too, and a look costs far less than adding it.
    CurveReplaced(slot,
                  std::all_of(s.curve.begin(), s.curve.end(), [](double v) { return v == 0.0; }));
    // Must follow CurveReplaced, which has just cleared this flag.
    computed_[size_t(slot)] = true;
}

void Plot::SetSection(int slot, double gain, double freq, double q, SectionType type, float c0,
                      float c1) {
    if (!ValidSlot(slot)) return;
    ResponseSection& s = sections[size_t(slot)];
    if (s.c0 != c0 || s.c1 != c1) computed_[size_t(slot)] = false;
    s.c0 = c0;
    s.c1 = c1;
    SetSection(slot, gain, freq, q, type);
}

void Plot::UpdateTotal() {
    if (totalCurrent_) return;
    totalCurrent_ = true;
    // Flat curves add exact zeros and are left out; the others are added in slot order, as
    // always, a stretch of the grid at a time so the running sum stays in the nearest cache.
    std::array<const double*, kTotalSlot> terms{};
    int n = 0;
    for (int s = 0; s < kTotalSlot; ++s)
        if (!flat_[size_t(s)]) terms[size_t(n++)] = sections[size_t(s)].curve.data();
    double* total = sections[kTotalSlot].curve.data();
    if (n == 0) {
        std::fill_n(total, kGridPoints, 0.0);
        return;
    }
    // The grid size must stay a multiple of the stretch, since only full stretches are copied:
    // 4096 / 512 gives 8 passes with no remainder.
    constexpr int kStretch = 512;
    for (int first = 0; first < kGridPoints; first += kStretch) {
        double* t = total + first;
        std::copy_n(terms[0] + first, kStretch, t);
        for (int k = 1; k < n; ++k) {
            const double* c = terms[size_t(k)] + first;
            for (int i = 0; i < kStretch; ++i)
                t[i] += c[i];
        }
    }
}

void Plot::DrawTotal(int channel) {
    UpdateTotal();
    const uint32_t colour = TotalColours[size_t(channel) % TotalColours.size()];
    if (draw) draw->FFTDraw(sections[kTotalSlot].curve.data(), kGridPoints, kTotalSlot, colour, 0);
}

void Plot::DrawSection(int slot, uint32_t colour) {
    if (ValidSlot(slot) && draw)
        draw->FFTDraw(sections[size_t(slot)].curve.data(), kGridPoints, slot, colour, 0);
}

// The gain argument only sets the marker's height; the values reported to the sink come from the
// stored section.
void Plot::DrawBandMarker(int slot, double gain, BlockKind kind) {
    if (!ValidSlot(slot) || !draw) return;
    const ResponseSection& s = sections[size_t(slot)];
    const double y = double(float(gain));
    draw->DrawBlock(y, ResponseGrid::Position(s.freq),
                    BandColours[size_t(slot) % BandColours.size()], slot, false, kind);
    draw->SetBlockParameter(slot, s.freq, s.gain, s.q, int(s.type));
}

void Plot::ShowBandOverlay(int typeIndex, int slot, double gain, double q) {
    if (slot < 0) slot = 0;
    if (!ValidSlot(slot) || !draw) return;
    const ResponseSection& s = sections[size_t(slot)];
    draw->DrawParam(typeIndex, gain, ResponseGrid::Position(s.freq), float(s.freq), q, 0x00FFFF);
    draw->DrawCurveFill(typeIndex, s.curve.data(), kGridPoints);
    draw->SetCurveDisplay(true);
    draw->SetOverlaySlot(slot);
}

void Plot::HideBandOverlay() {
    if (!draw) return;
    draw->SetCurveDisplay(false);
    draw->SetOverlaySlot(-1);
}

void Plot::BuildCutCurve(bool highPass, int slopeCode, double cornerHz) {
    constexpr double kStageQ = 0.05;
    const int target = highPass ? kLowCutSlot : kHighCutSlot;
    const CutDesign* design = CutDesignOf(slopeCode);
    // Both cut filters build in the same stage slots, so building one takes ownership from the
    // other, and the next call for the first rebuilds its cascade even at unchanged settings.
    CutKey& key = cutKeys_[size_t(target - kLowCutSlot)];
    if (design && key.valid && key.slopeCode == slopeCode && key.cornerHz == cornerHz &&
        stageOwner_ == target) {
        // The same cascade, its stages untouched since: the curve stands.
    } else if (!design) {
        // Off, the direct first-order slope, or a code no list offers (shown as off).
        const bool direct = slopeCode == 1;
        const SectionType type =
            direct ? StageSectionType(StageOrder::First, highPass) : SectionType::Flat;
        SetSection(target, 0.0, cornerHz, kStageQ, type, direct ? 1.0f : 0.0f, 0.0f);
    } else {
        // A design needs at least one stage that is not None, because last is dereferenced below.
        const CutStage* last = nullptr;
        for (int k = 0; k < kCutStages; ++k) {
            const int slot = kCutStageSlot + k;
            const CutStage& stage = design->stages[size_t(k)];
            if (stage.order != StageOrder::None) {
                SetSection(slot, 0.0, cornerHz, kStageQ, StageSectionType(stage.order, highPass),
                           stage.c0, stage.c1);
                last = &stage;
            } else if (!(design->linkwitzRiley && k == 4)) {
                // Linkwitz-Riley designs leave the last stage as it is; it is always flat.
                SetSection(slot, 0.0, 1000.0, kStageQ, SectionType::Flat);
            }
        }
        // The target carries the corner and the last stage's design; its curve is the cascade.
        ResponseSection& t = sections[size_t(target)];
        Store(target, 0.0, cornerHz, kStageQ, StageSectionType(last->order, highPass));
        t.c0 = last->c0;
        t.c1 = last->c1;
        // Adding stage curves in dB multiplies their magnitudes: two stages at -3 dB put -6 dB in
        // the target. Unused stages hold zeros.
        t.curve = sections[kCutStageSlot].curve;
        for (int k = 1; k < kCutStages; ++k) {
            const ResponseGrid::Column& c = sections[size_t(kCutStageSlot + k)].curve;
            for (int i = 0; i < kGridPoints; ++i)
                t.curve[i] += c[i];
        }
        // The target's curve is now a sum of stages, not the curve of its stored parameters, so
        // computed_ has to stay false. The key is written after this call, which would invalidate
        // it, and stageOwner_ after the stage updates for the same reason.
        CurveReplaced(target, false);
        key = CutKey{true, slopeCode, cornerHz};
        stageOwner_ = target;
    }
    DrawBandMarker(target, 0.0, highPass ? BlockKind::HighPass : BlockKind::LowPass);
}

void Plot::CopyTotalFrom(const Plot& source) {
    // Total() does not re-sum, so the source needs UpdateTotal or DrawTotal first. Slot 0 keeps
    // its old parameters; with computed_ cleared, the next SetSection on it recomputes even if
    // they match.
    sections[0].curve = source.Total();
    CurveReplaced(0, false);
}

BlockKind BandMarkerKind(int channel, int band) {
    int first = -1; // first of the three lettered bands
    if (channel == 0 || channel == 1) first = 17;
    if (channel == 2) first = 7;
    // On channel 0, band 18 gives Low + 18 - 17, which is Mid; on channel 2 the lettered bands are
    // 7 to 9.
    if (first >= 0 && band >= first && band < first + 3)
        return BlockKind(int(BlockKind::Low) + band - first);
    return BlockKind::NumberedCircle;
}

} // namespace kv90
