// What each channel of the box can do beyond its band count (kBandCount in UnitImage.h):
// where its cut filters sit, and the subwoofer's frequency limits.
#pragma once

#include "model/ParamIds.h"
#include "model/UnitImage.h"
#include "model/ValueScales.h"

namespace kv90 {

// The subwoofer output: its bands stop at 300.8 Hz and its cut filters at 500 Hz.
inline constexpr ChannelIndex kSubwoofer = ChannelIndex::Out3;
inline constexpr int kSubwooferBandFreqIndexMax = 118; // 300.76 Hz
inline constexpr double kSubwooferBandFreqMaxHz = 300.8;
inline constexpr int kSubwooferCutFreqIndexMax = 140; // 500 Hz
inline constexpr double kSubwooferCutFreqMaxHz = 500.0;

// Channels with a whole-channel EQ bypass: InA .. Out4.
inline constexpr int kEqBypassChannels = 7;

// The filter slot of a channel's low cut, or -1 when it has none.
constexpr int LowCutSlotOf(ChannelIndex c) {
    switch (c) {
    case ChannelIndex::InA:
    case ChannelIndex::InB:
        return kMicLowCutSlot;
    case ChannelIndex::InC:
        return kMusicLowCutSlot;
    case ChannelIndex::Out3:
        return kOut3LowCutSlot;
    default:
        return -1;
    }
}
// The filter slot of a channel's high cut, or -1 when it has none.
constexpr int HighCutSlotOf(ChannelIndex c) {
    return c == ChannelIndex::Out3 ? kOut3HighCutSlot : -1;
}

// The highest frequency index a band or cut filter of the channel may take.
constexpr int BandFreqIndexMax(ChannelIndex c) {
    return c == kSubwoofer ? kSubwooferBandFreqIndexMax : kFreqIndexMax;
}
constexpr int CutFreqIndexMax(ChannelIndex c) {
    return c == kSubwoofer ? kSubwooferCutFreqIndexMax : kFreqIndexMax;
}

} // namespace kv90
