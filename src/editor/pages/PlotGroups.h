// The upper halves of the pages: each channel's response plot with its title, key help, EQ
// buttons and level meter; the effect page's two plots; the gain page's three small plots.
#pragma once

#include <QFrame>

class QHBoxLayout;

namespace kv90 {

class Texts;

// rzgFft<suffix> of channels 0..6. `floatSlot` receives the header row where the floating
// buttons of the page go.
QFrame* BuildChannelPlotGroup(int channel, Texts& texts, QHBoxLayout** floatSlot);
// rzgFftOut5: echo (fftDrawOut5) and reverb (fftDrawOut6) side by side.
QFrame* BuildEffectPlotGroup(Texts& texts, QHBoxLayout** floatSlot);
// rzgFftGain: music, microphone and effect plots with their toggles.
QFrame* BuildGainPlotGroup(Texts& texts, QHBoxLayout** floatSlot);

} // namespace kv90
