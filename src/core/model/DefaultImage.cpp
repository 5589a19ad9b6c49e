// The built-in default image, built at compile time from the box's factory values.
#include "UnitImage.h"

namespace kv90 {
namespace {

constexpr void SetPeak(FilterSlot& s, unsigned freq, uint8_t q) {
    s.gain = 120;
    s.freq = freq;
    s.q = q;
    s.type = 0;
}

constexpr void SetSlot(FilterSlot& s, unsigned gain, unsigned freq, uint8_t q, uint8_t type) {
    s.gain = gain;
    s.freq = freq;
    s.q = q;
    s.type = type;
}

// N comes from the length of the array, so adding a frequency fills one more slot. The caller must
// see that slots has room and that the next slot it sets by hand still follows on.
template <size_t N>
constexpr void SetPeaks(FilterSlot* slots, const unsigned (&freqs)[N], uint8_t q) {
    for (size_t i = 0; i < N; ++i)
        SetPeak(slots[i], freqs[i], q);
}

// Takes bare pointers so that one function serves both the voice and the dance records, which are
// different types. out counts from 0, so 2 is Out3, the subwoofer.
constexpr void SetOutputEq(FilterSlot* slots, Le16* mix, int out) {
    constexpr unsigned out1[] = {11, 48, 88, 130, 170, 200, 230, 260, 290};
    constexpr unsigned out24[] = {19, 71, 118, 170, 230, 290};
    constexpr unsigned out3[] = {12, 24, 37, 49, 61};
    switch (out) {
    case 0:
        SetPeaks(slots, out1, 25);
        SetSlot(slots[9], 120, 0, 0, 0);
        break;
    case 1:
    case 3:
        SetPeaks(slots, out24, 25);
        SetSlot(slots[6], 120, 0, 0, 0);
        break;
    case 2:
        // The frequencies are indexes, not Hz. The highest band here is 61 and the high cut 71,
        // within the subwoofer's limits of 118 and 140 in ChannelCaps.h.
        SetPeaks(slots, out3, 40);
        SetSlot(slots[5], 120, 0, 0, 0);
        SetSlot(slots[kOut3LowCutSlot], 0, 0, 0, 10);
        SetSlot(slots[kOut3HighCutSlot], 0, 71, 0, 10);
        break;
    }
    // The subwoofer takes only the second mix entry; the other outputs take all four at 90.
    const bool sub = out == 2;
    mix[0] = sub ? 0 : 90;
    mix[1] = 90;
    mix[2] = sub ? 0 : 90;
    mix[3] = sub ? 0 : 90;
}

constexpr UnitImage BuildDefaultImage() {
    // The braces give every field a value. Fields not assigned below keep it, and a constant
    // expression could not copy them out uninitialised.
    UnitImage im{};
    const char name[7] = {'K', 'T', 'V', '1', ' ', ' ', ' '};
    // Spaces pad the name to its full seven characters; no terminating zero is copied.
    for (int i = 0; i < 7; ++i)
        im.presetName[i] = name[i];

    constexpr unsigned micBands[] = {18,  26,  37,  61,  70,  85,  100, 118, 130,
                                     140, 155, 170, 185, 218, 230, 248, 266};
    constexpr unsigned micShelves[] = {48, 200, 278};
    for (int ch = 0; ch < 2; ++ch) {
        InputRecord& in = im.inputs[ch];
        // The 17 bands fill slots 0 to 16, the three shelves 17 to 19, and slot 20 is set on its
        // own. A change in the number of bands must move the offsets after it.
        SetPeaks(in.slots, micBands, 40);
        SetPeaks(in.slots + 17, micShelves, 7);
        SetSlot(in.slots[20], 120, 0, 0, 0);
        SetSlot(in.slots[kMicLowCutSlot], 112, 45, 0, 3);
        in.exciterLowGain = 2;
        in.exciterLowFreq = 70;
        in.exciterHighGain = 2;
        in.exciterHighFreq = 225;
        in.gain = 80;
        in.limit = 100;
        in.fbtLevel = 2;
    }

    InputRecord& music = im.inputs[2];
    constexpr unsigned musicBands[] = {20, 80, 110, 140, 170, 230, 255};
    // Same layout with seven bands: slots 0 to 6, then the microphones' shelf frequencies in 7 to
    // 9, then slot 10.
    SetPeaks(music.slots, musicBands, 22);
    SetPeaks(music.slots + 7, micShelves, 7);
    SetSlot(music.slots[10], 120, 0, 0, 0);
    music.exciterLowGain = 10;
    music.exciterLowFreq = 57;
    music.exciterHighGain = 14;
    music.exciterHighFreq = 242;
    music.limit = 100;
    music.keyShift = 5;
    music.dvdGain = 100;
    music.bgmGain = 100;

    for (int out = 0; out < 4; ++out) {
        OutputRecord& v = im.voiceOutputs[out];
        // Voice and dance start with the same EQ and mix; only the voice record is given
        // compressor values.
        SetOutputEq(v.slots, v.mix, out);
        v.compRatio = 7;
        v.compAttack = 49;
        v.compRelease = 499;
        v.compThreshold = 220;
        v.reserved = 90;
        OutputEqRecord& d = im.danceOutputs[out];
        SetOutputEq(d.slots, d.mix, out);
    }

    EffectRecord& fx = im.effects;
    SetSlot(fx.echoSlots[0], 120, 55, 0, 3);
    SetSlot(fx.echoSlots[1], 120, 80, 0, 0);
    SetSlot(fx.echoSlots[2], 120, 165, 0, 0);
    SetSlot(fx.echoSlots[3], 120, 200, 0, 0);
    SetSlot(fx.echoSlots[4], 120, 267, 4, 4);
    SetSlot(fx.echoSlots[5], 120, 0, 0, 0);
    fx.echoPreDelay = 5;
    fx.echoDelayA = 210;
    fx.echoDelayB = 210;
    fx.echoRepeatA = 50;
    fx.echoRepeatB = 50;
    fx.echoLevel = 75;
    fx.echoDirect = 65;
    SetSlot(fx.reverbSlots[0], 120, 61, 2, 3);
    SetSlot(fx.reverbSlots[1], 120, 165, 9, 0);
    SetSlot(fx.reverbSlots[2], 120, 200, 0, 0);
    SetSlot(fx.reverbSlots[3], 120, 245, 0, 0);
    SetSlot(fx.reverbSlots[4], 120, 287, 0, 4);
    SetSlot(fx.reverbSlots[5], 120, 0, 0, 0);
    fx.reverbPreDelay = 25;
    fx.reverbExciter = 36;
    fx.reverbReflect = 15;
    fx.reverbLevel = 20;
    fx.reverbTime = 121;
    fx.effectVolume = 50;
    fx.effectLimit = 100;

    SystemRecord& sys = im.system;
    sys.hiMode = 1;
    sys.micLink = 1;
    sys.micLimit = 100;
    return im;
}

} // namespace

// Being constexpr, this forces the image to be built by the compiler. kDefaultImage is copied from
// it as a constant, so it is ready before any start-up code that reads it.
constexpr UnitImage kDefaultImageValue = BuildDefaultImage();
const UnitImage kDefaultImage = kDefaultImageValue;

} // namespace kv90
