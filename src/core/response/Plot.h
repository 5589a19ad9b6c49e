// The response curves of one plot control: 49 cached sections and their total.
//
// Each band and cut filter keeps its own curve, so editing one band recomputes one section
// and re-sums; the total is the sum in dB, which is the response of the cascade. A section
// set to the parameters it has keeps its curve, and the total is summed again only after a
// curve changed: a refresh that rewrites every band of an unchanged channel costs no curve.
#pragma once

#include "response/PlotSink.h"
#include "response/ResponseSection.h"

#include <array>
#include <cstdint>

namespace kv90 {

inline constexpr int kPlotSlots = 49;
inline constexpr int kBandSlots = 32;    // 0..31: equaliser bands
inline constexpr int kLowCutSlot = 32;   // high-pass curve
inline constexpr int kHighCutSlot = 33;  // low-pass curve
inline constexpr int kTotalSlot = 34;    // sum of slots 0..33
inline constexpr int kCutStageSlot = 35; // 35..39: scratch stages of a cut cascade

// Type index of the band overlay for the two cut filters.
inline constexpr int kOverlayLowCut = 5;
inline constexpr int kOverlayHighCut = 6;

class Plot {
  public:
    // Every section starts as a flat high shelf (1000 Hz, 0 dB, Q 0.4). draw may be null.
    explicit Plot(PlotSink* draw = nullptr);

    const int count = kPlotSlots;
    PlotSink* draw = nullptr; // not owned
    // Read freely; changed only through the members below, which keep the caches right.
    std::array<ResponseSection, kPlotSlots> sections;

    // Stores the parameters and recomputes the slot's curve. The first form keeps c0/c1.
    void SetSection(int slot, double gain, double freq, double q, SectionType type);
    void SetSection(int slot, double gain, double freq, double q, SectionType type, float c0,
                    float c1);

    // Slot 34 := sum of slots 0..33, without drawing.
    void UpdateTotal();
    // UpdateTotal, then hands the total to the control as plot 34.
    void DrawTotal(int channel);
    void DrawSection(int slot, uint32_t colour);
    void DrawBandMarker(int slot, double gain, BlockKind kind);
    void ShowBandOverlay(int typeIndex, int slot, double gain, double q);
    void HideBandOverlay();

    // The high-pass (slot 32) or low-pass (slot 33) curve for a slope code at cornerHz,
    // and its marker on the 0 dB line. Unknown slope codes give a flat curve.
    void BuildCutCurve(bool highPass, int slopeCode, double cornerHz);

    // Mirror: slot 0 := the total of another plot.
    void CopyTotalFrom(const Plot& source);

    const ResponseGrid::Column& Total() const { return sections[kTotalSlot].curve; }

  private:
    static bool ValidSlot(int slot) { return slot >= 0 && slot < kPlotSlots; }
    void Store(int slot, double gain, double freq, double q, SectionType type);
    // A slot's curve was replaced by something other than its own parameters' curve.
    void CurveReplaced(int slot, bool flat);

    // computed_[s]: the curve of slot s is what its parameters give, so setting the same
    // parameters again changes nothing. flat_[s]: the curve is all zeros (adds nothing).
    std::array<bool, kPlotSlots> computed_{};
    std::array<bool, kPlotSlots> flat_{};
    bool totalCurrent_ = false;
    // The cascade a cut slot holds and whether the stage slots still hold its stages (both
    // cut filters share them).
    struct CutKey {
        bool valid = false;
        int slopeCode = 0;
        double cornerHz = 0;
    };
    std::array<CutKey, 2> cutKeys_{};
    int stageOwner_ = -1;
};

// Marker kind of band `band` of a channel: the last three bands of the microphones and of
// the music channel are the "L", "M", "H" circles, every other band a numbered circle.
BlockKind BandMarkerKind(int channel, int band);

} // namespace kv90
