// A channel's curves built from the parameter model the way the editor builds them: the
// model fills the band editor, the editor's values feed the sections, the cut filters come
// from their slots.
#pragma once

#include "response/Plot.h"

namespace kv90 {

class LUnitControl;

// One band as a band editor holds it (positions, see PeqScale.h).
struct PeqBandPositions {
    int freq = 0;   // index - 170
    int q = 0;      // Q table index
    int gain = 0;   // tenths of a dB
    int type = 0;   // type list index 0..4, -1 when the list cannot show the stored type
    int bypass = 0; // 1 = bypassed
};

// What the band editor holds after the window's refresh has filled it from band `band` of
// the model (output channels from the set chosen by hiMode).
PeqBandPositions EditorBandOf(const LUnitControl& model, int channel, int band);

// The section and marker of one band: flat when bypassed (the marker keeps the gain).
void SetBandSection(Plot& plot, int channel, int band, const PeqBandPositions& values);

// Whether a channel has a low cut (slot 32) or a high cut (slot 33).
bool HasLowCut(int channel);
bool HasHighCut(int channel);

// Bands, cut filters and total of a channel from the model (nothing is drawn unless the plot
// has a control). Channels outside 0..8 leave the plot as it is.
void BuildChannelResponse(const LUnitControl& model, int channel, Plot& plot);

} // namespace kv90
