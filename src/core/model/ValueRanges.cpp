/*
 * Checks a parameter image field by field and describes the first value that is out of range.
 * FindOutOfRange tests the name bytes, then passes one Checker through inputs, voice outputs,
 * effects, dance outputs and system, in layout order. The Checker keeps the first problem and
 * ignores later ones, so the order of the calls decides which one is reported. Fields that a
 * channel does not use are passed over, so odd bytes there do not reject an image.
 */
#include "model/ValueRanges.h"

#include "model/ValueScales.h"

#include <cstdio>

namespace kv90 {

namespace {

constexpr const char* kInputName[3] = {"inputs[0]", "inputs[1]", "inputs[2]"};

// Collects the first value out of range; the field's name is built only then, so a check of
// a whole image costs no strings when all is well.
class Checker {
  public:
    // Both bounds are inclusive. name is a callable that returns the field's path and runs only on
    // a failure, as in "effects.echoLevel is 120; it runs from 0 to 100".
    template <class Name> void Value(unsigned v, unsigned lo, unsigned hi, Name&& name) {
        if (problem_ || (v >= lo && v <= hi)) return;
        problem_ = name() + " is " + std::to_string(v) + "; it runs from " + std::to_string(lo) +
                   " to " + std::to_string(hi);
    }
    std::optional<std::string> Result() const { return problem_; }
    bool Failed() const { return problem_.has_value(); }

  private:
    std::optional<std::string> problem_;
};

// Gives paths such as "inputs[0].slots[3].gain", the form Flatten uses for the same fields.
std::string Slot(const std::string& record, const char* array, int s, const char* field) {
    return record + "." + array + "[" + std::to_string(s) + "]." + field;
}

// Bands of a channel (0..bands-1) and its cut slots, if any.
void CheckSlots(Checker& c, const FilterSlot* slots, int bands, std::initializer_list<int> cuts,
           const std::string& record, const char* array = "slots") {
    // Slots that are neither bands nor listed cuts are not looked at: for inputs[0], slots 0 to 19
    // and 21 are checked, 20 and 22 to 33 are not.
    for (int s = 0; s < bands; ++s) {
        const FilterSlot& f = slots[s];
        c.Value(f.gain, 0, kGainIndexMax, [&] { return Slot(record, array, s, "gain"); });
        c.Value(f.freq, kFreqIndexMin, kFreqIndexMax,
                [&] { return Slot(record, array, s, "freq"); });
        c.Value(f.q, 0, kQIndexMax, [&] { return Slot(record, array, s, "q"); });
        c.Value(f.type, 0, uint8_t(BandType::Allpass2),
                [&] { return Slot(record, array, s, "type"); });
    }
    // In a cut slot the type is a slope code from 0 (off) to 10, not a BandType, and gain and q
    // are unused, so they may hold anything.
    for (int s : cuts) {
        const FilterSlot& f = slots[s];
        c.Value(f.freq, kFreqIndexMin, kFreqIndexMax,
                [&] { return Slot(record, array, s, "freq"); });
        c.Value(f.type, 0, kSlopeCodeMax, [&] { return Slot(record, array, s, "type"); });
    }
}

void Word(Checker& c, unsigned v, unsigned lo, unsigned hi, const std::string& record,
          const char* field) {
    // An empty record name gives the bare field name, without a leading dot.
    c.Value(v, lo, hi, [&] { return record.empty() ? std::string(field) : record + "." + field; });
}

void CheckInput(Checker& c, const InputRecord& in, int k) {
    const std::string r = kInputName[k];
    // Input 2 is the music channel. It has its own cut slot, frequency limits and fields, so the
    // same record type is judged by two sets of rules.
    const bool music = k == 2;
    CheckSlots(c, in.slots, kBandCount[k], {music ? kMusicLowCutSlot : kMicLowCutSlot}, r);
    Word(c, in.gate, 0, 255, r, "gate"); // 0 off, anything else on; sent as one byte
    Word(c, in.exciterLowGain, 0, 20, r, "exciterLowGain");
    // The limits are frequency indexes and differ by input: 80 passes for a microphone (55 to 96)
    // but fails for music (25 to 73).
    Word(c, in.exciterLowFreq, music ? 25 : 55, music ? 73 : 96, r, "exciterLowFreq");
    Word(c, in.exciterHighGain, 0, 20, r, "exciterHighGain");
    Word(c, in.exciterHighFreq, music ? 208 : 160, music ? 288 : 270, r, "exciterHighFreq");
    Word(c, in.exciterMode, 0, music ? 2 : 1, r, "exciterMode");
    Word(c, in.gain, 0, 100, r, "gain");
    Word(c, in.limit, 0, 100, r, "limit");
    // Each kind of input is checked only for the words it uses; a music record's polarity or a
    // microphone's keyShift is not examined.
    if (music) {
        Word(c, in.keyShift, 0, 10, r, "keyShift");
        Word(c, in.musicSource, 0, 4, r, "musicSource");
        Word(c, in.dvdGain, 0, 100, r, "dvdGain");
        Word(c, in.bgmGain, 0, 100, r, "bgmGain");
    } else {
        Word(c, in.polarity, 0, 1, r, "polarity");
        Word(c, in.fbtLevel, 0, 6, r, "fbtLevel");
    }
}

void CheckMix(Checker& c, const Le16* mix, const std::string& r) {
    for (int i = 0; i < 4; ++i)
        c.Value(mix[i], 0, 100, [&] { return r + ".mix[" + std::to_string(i) + "]"; });
}

void Output(Checker& c, const OutputRecord& o, int index) {
    // Outputs count from 0 but the channel tables start with three inputs, so index 2 becomes
    // channel 5, which is Out3, the one output with cut slots and AGC.
    const int ch = 3 + index;
    const std::string r = "voiceOutputs[" + std::to_string(index) + "]";
    const bool out3 = ch == 5;
    CheckSlots(c, o.slots, kBandCount[ch],
          out3 ? std::initializer_list<int>{kOut3LowCutSlot, kOut3HighCutSlot}
               : std::initializer_list<int>{},
          r);
    CheckMix(c, o.mix, r);
    Word(c, o.compRatio, 0, kCompRatioLimitIndex, r, "compRatio");
    Word(c, o.compAttack, 0, 199, r, "compAttack");
    Word(c, o.compRelease, 0, 998, r, "compRelease");
    // The slider covers 0..120; the box's own default is 220, so that far is the box's range.
    Word(c, o.compThreshold, 0, 220, r, "compThreshold");
    Word(c, o.polarity, 0, 1, r, "polarity");
    Word(c, o.delayA, 0, kDelayIndexMax, r, "delayA");
    // Only Out1 and Out4 have a second delay, the same two for which ApplyPresetBody sends delayB.
    if (ch == 3 || ch == 6) Word(c, o.delayB, 0, kDelayIndexMax, r, "delayB");
    if (out3) Word(c, o.agc, 0, 120, r, "agc");
}

void Dance(Checker& c, const OutputEqRecord& o, int index) {
    const int ch = 3 + index;
    const std::string r = "danceOutputs[" + std::to_string(index) + "]";
    // Band counts and cut slots are those of the voice output with the same index, since both sets
    // describe the same channels.
    CheckSlots(c, o.slots, kBandCount[ch],
          ch == 5 ? std::initializer_list<int>{kOut3LowCutSlot, kOut3HighCutSlot}
                  : std::initializer_list<int>{},
          r);
    CheckMix(c, o.mix, r);
}

void CheckEffects(Checker& c, const EffectRecord& fx) {
    const std::string r = "effects";
    // Channels 7 and 8 give the band counts for echo and reverb: 5 of the 8 slots in each array
    // are checked.
    CheckSlots(c, fx.echoSlots, kBandCount[7], {}, r, "echoSlots");
    Word(c, fx.echoPreDelay, 0, 250, r, "echoPreDelay");
    Word(c, fx.echoDelayA, 0, 400, r, "echoDelayA");
    Word(c, fx.echoDelayB, 0, 400, r, "echoDelayB");
    Word(c, fx.echoRepeatA, 0, 100, r, "echoRepeatA");
    Word(c, fx.echoRepeatB, 0, 100, r, "echoRepeatB");
    Word(c, fx.echoLevel, 0, 100, r, "echoLevel");
    Word(c, fx.echoDirect, 0, 100, r, "echoDirect");
    Word(c, fx.echoType, 0, 1, r, "echoType");
    Word(c, fx.echoStereo, 0, 1, r, "echoStereo");
    CheckSlots(c, fx.reverbSlots, kBandCount[8], {}, r, "reverbSlots");
    Word(c, fx.reverbPreDelay, 0, 250, r, "reverbPreDelay");
    Word(c, fx.reverbSpace, 0, 50, r, "reverbSpace");
    Word(c, fx.reverbExciter, 0, 70, r, "reverbExciter");
    Word(c, fx.reverbReflect, 0, 30, r, "reverbReflect");
    Word(c, fx.reverbLevel, 0, 100, r, "reverbLevel");
    Word(c, fx.reverbTime, 0, 199, r, "reverbTime");
    Word(c, fx.reverbPolarity, 0, 1, r, "reverbPolarity");
    Word(c, fx.effectVolume, 0, 100, r, "effectVolume");
    Word(c, fx.effectLimit, 0, 100, r, "effectLimit");
}

void CheckSystem(Checker& c, const SystemRecord& sys, ImageSpan span) {
    const std::string r = "system";
    // Nine bits, 0 to 8: a word of 511 passes and 512 fails.
    constexpr unsigned kAllBits = 0x1FF; // the mute bits, one per channel bit of the mask
    Word(c, sys.muteFlags, 0, kAllBits, r, "muteFlags");
    Word(c, sys.hiMode, 0, 2, r, "hiMode");
    Word(c, sys.micEqBypass, 0, 1, r, "micEqBypass");
    Word(c, sys.micLink, 0, 1, r, "micLink");
    Word(c, sys.micVolume, 0, 100, r, "micVolume");
    Word(c, sys.micLimit, 0, 100, r, "micLimit");
    Word(c, sys.workingStatus, 0, 2, r, "workingStatus");
    // A preset body ends just before eqBypassMask, so with ImageSpan::PresetBody that word did not
    // come from the file and is not judged.
    if (span == ImageSpan::Whole) Word(c, sys.eqBypassMask, 0, kAllBits, r, "eqBypassMask");
}

} // namespace

std::optional<std::string> PresetNameBytesProblem(std::span<const uint8_t> name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const uint8_t b = name[i];
        // Zero is accepted at any position, not only as padding at the end; 0x7F and everything
        // above it is refused.
        if (b == 0 || (b >= 0x20 && b < 0x7F)) continue;
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", b);
        // The position counts from 0 within the name, so a tab as the third character reads
        // "presetName holds byte 0x09 at 2".
        return "presetName holds byte " + std::string(hex) + " at " + std::to_string(i) +
               "; the box keeps printable ASCII";
    }
    return std::nullopt;
}

std::optional<std::string> FindOutOfRange(const UnitImage& image, ImageSpan span) {
    // The name is bytes rather than a range of numbers, so it is tested apart from the Checker and
    // returns at once when bad.
    if (auto bad = PresetNameBytesProblem(
            {reinterpret_cast<const uint8_t*>(image.presetName), sizeof image.presetName}))
        return bad;
    Checker c;
    // The loops stop after a failure to spare building more record names. The effects and system
    // checks run regardless, which cannot change the result because the first problem is kept.
    for (int k = 0; k < 3 && !c.Failed(); ++k)
        CheckInput(c, image.inputs[k], k);
    for (int o = 0; o < 4 && !c.Failed(); ++o)
        Output(c, image.voiceOutputs[o], o);
    CheckEffects(c, image.effects);
    for (int o = 0; o < 4 && !c.Failed(); ++o)
        Dance(c, image.danceOutputs[o], o);
    CheckSystem(c, image.system, span);
    return c.Result();
}

} // namespace kv90
