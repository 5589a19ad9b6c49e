// Filters read from a measurement or system-equaliser program, snapped to what one channel of
// the box can do, with the cost of the snapping in numbers and curves.
//
// Placement: a Butterworth high-pass (HP, no Q) or a first-order one (HP1) goes to the
// channel's low cut, a low-pass (LP, LP1) to its high cut, where the channel has one and no
// earlier line took it; every other filter takes the next band, in the order of the text
// (Filter 1 -> band 1, None entries skipped). Bands the text does not fill are set flat: a
// 0 dB peak at the band's default frequency and Q. Cut filters the text does not mention stay
// as they are.
#pragma once

#include "eqfile/EqFilter.h"
#include "model/LUnitControl.h"
#include "model/UnitImage.h"
#include "model/ValueScales.h"
#include "response/ResponseGrid.h"

#include <optional>
#include <vector>

namespace kv90 {

enum class EqSlot { Band, LowCut, HighCut };

// Slope codes an import writes into a cut slot.
inline constexpr SlopeCode kSlopeOff = 0;
inline constexpr SlopeCode kSlopeBw6 = 1;
inline constexpr SlopeCode kSlopeBw12 = 3;

struct EqSnappedFilter {
    EqFilter requested;
    EqSlot slot = EqSlot::Band;
    int band = -1; // 0-based, for EqSlot::Band

    // The box's values.
    int freqIndex = 0;
    int gainIndex = kGainIndexZeroDb;
    int qIndex = 0;
    BandType type = BandType::Peak; // bands
    SlopeCode slope = kSlopeOff;    // cut slots

    // Requested and snapped values side by side. The requested frequency is the one the box's
    // filter is set by: for a shelf given by its midpoint (LSC, HSC) that is its corner.
    double requestedFreqHz = 0, snappedFreqHz = 0;
    double requestedGainDb = 0, snappedGainDb = 0;
    double requestedQ = 0, snappedQ = 0;
    bool freqClamped = false, gainClamped = false, qClamped = false;

    bool HasGain() const {
        return requested.kind != EqFilterKind::HighPass && requested.kind != EqFilterKind::LowPass;
    }
    bool HasQ() const { return slot == EqSlot::Band; }
    double FreqErrorPercent() const { return (snappedFreqHz / requestedFreqHz - 1) * 100; }
    double GainErrorDb() const { return snappedGainDb - requestedGainDb; }
    double QErrorPercent() const { return (snappedQ / requestedQ - 1) * 100; }
    // The band's gainFreq/qType words (EqSlot::Band).
    BandValue Words() const;
};

// A cut slot the import writes: its frequency index and slope; gain and Q keep their values.
struct EqCutValue {
    int freqIndex = 0;
    SlopeCode slope = kSlopeOff;
};

struct EqImport {
    int channel = 0;
    std::vector<EqLineError> errors;      // line 0: the whole text
    std::vector<EqSnappedFilter> filters; // in the order of the text
    // Every band of the channel after the import, with its bypass flag (OFF filters).
    std::vector<BandValue> bands;
    std::vector<bool> bypass;
    std::vector<int> flatBands; // bands the text did not fill
    std::optional<EqCutValue> lowCut, highCut;
    // The filters as requested (exact values) and as the box will run them, summed on the
    // response grid; OFF filters count as flat in both.
    ResponseGrid::Column requestedCurve{}, snappedCurve{};
    // Largest |requested - snapped| between 20 Hz and 20 kHz, and where it is.
    double maxDifferenceDb = 0;
    double maxDifferenceHz = 0;

    bool ok() const { return errors.empty(); }
};

// Inclusive frequency-index ranges of a channel's band controls and cut-filter controls.
struct IndexRange {
    int lo = 0, hi = 0;
};
IndexRange BandFreqRange(int channel);
IndexRange CutFreqRange(int channel);

// The box's nearest values: frequency index (an exact half rounds down), Q index by ratio
// within 0..maxIndex, gain in 0.1 dB steps. Out-of-range requests land on the nearest end.
int NearestFreqIndex(double hertz, IndexRange range);
int NearestQIndex(double q, int maxIndex);
int NearestGainIndex(double dB);

// The frequency the box's shelf is set by (its corner) for a shelf given by its midpoint.
double ShelfCornerOfCentre(EqFilterKind kind, double centreHz, double gainDb);

EqImport SnapEqFilters(const std::vector<EqFilter>& filters, int channel);

// Writes an import into the model through its setters (outputs: the set hiMode selects), so
// an attached box receives every band; append as for bulk sends.
void ApplyEqImport(LUnitControl& model, const EqImport& import, bool append = true);

} // namespace kv90
