/*
 * Builds the table that describes each parameter by a dotted path, a range, a display form and the
 * functions that read and write it in a model. The constructor fills a Builder group by group and
 * takes over its rows. Nothing here changes them afterwards, so the row pointers handed out stay
 * valid. Rows with an equal key make up one parameter; RowsOf gathers them for the active output
 * set. Lookups that return several rows keep the order in which the rows were added, and the echo
 * code in ParamSetters depends on that order.
 */
#include "model/ParamTable.h"

#include "model/ChannelCaps.h"
#include "model/LUnitControl.h"
#include "model/ValueScales.h"

#include <algorithm>
#include <unordered_map>

namespace kv90 {

namespace {

using F = ParamFamily;
using D = Display;
using K = ParamKind;

// Two overloads let one store lambda serve words and bytes alike. Neither checks the range: 300
// written to a byte would become 44. SetParam compares with the row's limits before it stores.
void Assign(Le16& word, int v) {
    word = unsigned(v);
}
void Assign(uint8_t& byte, int v) {
    byte = uint8_t(v);
}

// Idx(2) gives "[2]", so a field name reads like the C++ expression, as in "inputs[2].gain".
std::string Idx(int i) {
    return "[" + std::to_string(i) + "]";
}

// Indexed by channel number. Entries 7 and 8 carry the names of the effects instead of Out5 and
// Out6. The names become part of the paths, so changing one changes what users have to type.
const char* const kChannelName[kChannelCount] = {"InA",  "InB",  "InC",  "Out1",  "Out2",
                                                 "Out3", "Out4", "echo", "reverb"};
// In the order of the Mix key's index.
const char* const kMixName[4] = {"mic", "music", "echo", "reverb"};

// Collects the rows while the functions below add their groups. Word and Bit fill in the field
// name and the two access functions; Add alone leaves the field empty, and HeldByBox takes an
// empty field to mean that the box does not keep the value.
class Builder {
  public:
    std::vector<ParamRow> rows;

    // The returned reference points into the vector, so it is good only until the next Add, which
    // may move the rows.
    ParamRow& Add(std::string path, ParamKey key, K kind, D display, int min, int max) {
        ParamRow r;
        r.path = std::move(path);
        r.key = key;
        r.kind = kind;
        r.display = display;
        r.min = min;
        r.max = max;
        rows.push_back(std::move(r));
        return rows.back();
    }

    // A word or byte of the image; `at` is a generic lambda returning it from an image.
    template <class At>
    ParamRow& Word(std::string path, ParamKey key, K kind, D display, int min, int max,
                   std::string field, At at) {
        ParamRow& r = Add(std::move(path), key, kind, display, min, max);
        r.field = std::move(field);
        // The same `at` runs on a const image here and on a writable one in store, which is why it
        // has to be generic and return a reference. Both functions keep a copy of it and run long
        // after the builder is gone, so whatever it captures must be captured by value.
        r.read = [at](const LUnitControl& m) { return int(at(m.image)); };
        r.store = [at](LUnitControl& m, int v) { Assign(at(m.image), v); };
        return r;
    }

    // One bit of a flag word.
    template <class At>
    ParamRow& Bit(std::string path, ParamKey key, std::string field, int bit, At at) {
        ParamRow& r = Add(std::move(path), key, K::Switch, D::OnOff, 0, 1);
        r.field = std::move(field);
        r.bit = bit;
        // The shift is done before the mask, so the result is 0 or 1 whatever the other bits hold.
        r.read = [at, bit](const LUnitControl& m) { return int(uint16_t(at(m.image)) >> bit & 1); };
        r.store = [at, bit](LUnitControl& m, int v) {
            // The other flags share this word and must survive. With 0x09 stored, clearing bit 3
            // leaves 0x01 and setting bit 4 gives 0x19.
            const unsigned w = uint16_t(at(m.image));
            at(m.image) = v ? (w | 1u << bit) : (w & ~(1u << bit));
        };
        return r;
    }

    // The bands of one channel (of one output set): gain, frequency, Q, type, bypass.
    template <class SlotAt, class FlagAt>
    void Bands(const std::string& place, int ch, OutputSet set, const std::string& record,
               SlotAt slotAt, FlagAt flagAt) {
        // The frequency limit depends on the channel, so it is asked for once and used for all its
        // bands.
        const int freqMax = BandFreqIndexMax(ChannelIndex(ch));
        for (int b = 0; b < kBandCount[ch]; ++b) {
            // Paths count bands from 1, keys and fields from 0: "Out1.voice.band.1.gain" has key
            // index 0 and the field "voiceOutputs[0].slots[0].gain".
            const std::string p = place + ".band." + std::to_string(b + 1) + ".";
            const std::string f = record + Idx(b) + ".";
            // The five rows of a band share this key, because SetBand takes the band as a whole.
            const ParamKey key{F::Band, ch, b};
            // Captures by value, since b changes with the loop and the stored functions outlive
            // it.
            auto slot = [ slotAt, b ](auto& image) -> auto& {
                return slotAt(image, b);
            };
            // Word returns the row it has just added, so the output set is put on it before the
            // next row is appended.
            Word(
                p + "gain", key, K::Number, D::BandGain, 0, kGainIndexMax,
                f + "gain", [slot](auto& i) -> auto& { return slot(i).gain; })
                .set = set;
            Word(
                p + "freq", key, K::Number, D::Freq, kFreqIndexMin, freqMax,
                f + "freq", [slot](auto& i) -> auto& { return slot(i).freq; })
                .set = set;
            Word(
                p + "q", key, K::Number, D::Q, 0, kQIndexMax,
                f + "q", [slot](auto& i) -> auto& { return slot(i).q; })
                .set = set;
            Word(
                p + "type", key, K::Choice, D::BandType, 0, int(BandType::Allpass2),
                f + "type", [slot](auto& i) -> auto& { return slot(i).type; })
                .set = set;
            // Added without a field name: the flag lives in the model beside the image. Hence
            // flagAt is given the model itself, where slotAt is given the image.
            ParamRow& bypass = Add(p + "bypass", key, K::Switch, D::OnOff, 0, 1);
            bypass.set = set;
            bypass.read = [flagAt, b](const LUnitControl& m) { return int(flagAt(m, b)); };
            // Any nonzero value is stored as 1.
            bypass.store = [flagAt, b](LUnitControl& m, int v) { flagAt(m, b) = v ? 1 : 0; };
        }
    }

    // A cut filter: frequency and slope (slope "Off" switches it off).
    template <class SlotAt>
    void Cut(const std::string& place, ParamKey key, OutputSet set, const std::string& field,
             SlotAt slotAt) {
        // A cut filter uses only the frequency and type words of its slot; the slope is the type
        // word, and the slot's gain and Q get no row.
        const int freqMax = CutFreqIndexMax(ChannelIndex(key.channel));
        Word(
            place + ".freq", key, K::Number, D::Freq, kFreqIndexMin, freqMax,
            field + ".freq", [slotAt](auto& i) -> auto& { return slotAt(i).freq; })
            .set = set;
        Word(
            place + ".slope", key, K::Choice, D::Slope, 0, kSlopeCodeMax,
            field + ".type", [slotAt](auto& i) -> auto& { return slotAt(i).type; })
            .set = set;
    }
};

// Adds the rows of channels 0 to 2, whose number is also their index in the image's inputs. The
// first two are microphones and the third is music, which swaps some rows for others.
void Inputs(Builder& b) {
    for (int ch = 0; ch < 3; ++ch) {
        const std::string in = kChannelName[ch];
        const std::string rec = "inputs" + Idx(ch);
        const bool music = ch == 2;
        b.Bands(
            in, ch, OutputSet::None,
            rec + ".slots", [ch](auto& i, int s) -> auto& { return i.inputs[ch].slots[s]; },
            [ch](auto& m, int s) -> auto& { return m.bandBypass[ch][s]; });
        // The low cut sits in the same slots array as the bands, at the index LowCutSlotOf gives
        // for the channel.
        const int cut = LowCutSlotOf(ChannelIndex(ch));
        b.Cut(
            in + ".lowcut", {F::LowCut, ch}, OutputSet::None, rec + ".slots" + Idx(cut),
            [ ch, cut ](auto& i) -> auto& { return i.inputs[ch].slots[cut]; });
        b.Word(
            in + ".gate", {F::Gate, ch}, K::Switch, D::OnOff, 0, 1,
            rec + ".gate", [ch](auto& i) -> auto& { return i.inputs[ch].gate; });
        b.Word(
            in + ".gain", {F::Gain, ch}, K::Number, D::Plain, 0, 100,
            rec + ".gain", [ch](auto& i) -> auto& { return i.inputs[ch].gain; });
        // The microphones' exciter, the music's BBE: a low and a high band and a mode.
        const std::string ex = in + (music ? ".bbe" : ".exciter");
        // These limits are stored frequency indices, not hertz. The music's low band runs from 25
        // to 73, a microphone's from 55 to 96.
        const int lowMin = music ? 25 : 55, lowMax = music ? 73 : 96;
        const int highMin = music ? 208 : 160, highMax = music ? 288 : 270;
        // Gain and frequency of a band share a key, index 0 for low and 1 for high, because
        // SetExciterBand takes both together.
        b.Word(
            ex + ".low.gain", {F::ExciterBand, ch, 0}, K::Number, D::ExciterGain, 0, 20,
            rec + ".exciterLowGain", [ch](auto& i) -> auto& {
                return i.inputs[ch].exciterLowGain;
            });
        b.Word(
            ex + ".low.freq", {F::ExciterBand, ch, 0}, K::Number, D::Freq, lowMin, lowMax,
            rec + ".exciterLowFreq", [ch](auto& i) -> auto& {
                return i.inputs[ch].exciterLowFreq;
            });
        b.Word(
            ex + ".high.gain", {F::ExciterBand, ch, 1}, K::Number, D::ExciterGain, 0, 20,
            rec + ".exciterHighGain", [ch](auto& i) -> auto& {
                return i.inputs[ch].exciterHighGain;
            });
        b.Word(
            ex + ".high.freq", {F::ExciterBand, ch, 1}, K::Number, D::Freq, highMin, highMax,
            rec + ".exciterHighFreq", [ch](auto& i) -> auto& {
                return i.inputs[ch].exciterHighFreq;
            });
        // Both kinds use the exciterMode field, but the music has three modes where a microphone
        // has on and off. The music's key names no channel, and Commit reads inputs[2] for it.
        if (music)
            b.Word(
                ex + ".mode", {F::BbeMode}, K::Choice, D::BbeMode, 0, 2, rec + ".exciterMode",
                [](auto& i) -> auto& { return i.inputs[2].exciterMode; });
        else
            b.Word(
                ex + ".mode", {F::MicExciter, ch}, K::Switch, D::OnOff, 0, 1,
                rec + ".exciterMode", [ch](auto& i) -> auto& { return i.inputs[ch].exciterMode; });
        // That row is added by AddSystem under the key {Limit, 0}. A second row with this key here
        // would tie two different fields to one parameter.
        if (ch != 0) // mic A's limit is both microphones' (mic.limit)
            b.Word(
                in + ".limit", {F::Limit, ch}, K::Number, D::Plain, 0, 100,
                rec + ".limit", [ch](auto& i) -> auto& { return i.inputs[ch].limit; });
        if (music) {
            // The lambdas of the music rows can name inputs[2] outright, as this branch runs for
            // channel 2 alone.
            b.Word(
                in + ".keyshift", {F::KeyShift}, K::Choice, D::KeyShift, 0, 10, rec + ".keyShift",
                [](auto& i) -> auto& { return i.inputs[2].keyShift; });
            b.Word(
                in + ".source", {F::MusicSource}, K::Choice, D::MusicSource, 0, 4,
                rec + ".musicSource", [](auto& i) -> auto& { return i.inputs[2].musicSource; });
            // The key's index tells the two pre-gains apart, 0 for DVD and 1 for BGM; Commit hands
            // it on to SetPreGain.
            b.Word(
                in + ".pregain.dvd", {F::PreGain, -1, 0}, K::Number, D::Plain, 0, 100,
                rec + ".dvdGain", [](auto& i) -> auto& { return i.inputs[2].dvdGain; });
            b.Word(
                in + ".pregain.bgm", {F::PreGain, -1, 1}, K::Number, D::Plain, 0, 100,
                rec + ".bgmGain", [](auto& i) -> auto& { return i.inputs[2].bgmGain; });
        } else {
            b.Word(
                in + ".polarity", {F::Polarity, ch}, K::Choice, D::Polarity, 0, 1,
                rec + ".polarity", [ch](auto& i) -> auto& { return i.inputs[ch].polarity; });
            b.Word(
                in + ".feedback", {F::Fbt, ch}, K::Number, D::Feedback, 0, 6,
                rec + ".fbtLevel", [ch](auto& i) -> auto& { return i.inputs[ch].fbtLevel; });
        }
    }
}

// The delay lines of the outputs: which record word each one is.
struct DelayRow {
    // Index of the output record, 0 for Out1; the channel number is 3 higher.
    int out;
    DelayLine line;
    // Chooses the record word: delayB when true, delayA when false.
    bool second;
    // Appended to the output's name to make the path.
    const char* suffix;
};
// Out1 and Out4 have a left and a right line, Out2 and Out3 one each. The second entry becomes
// "Out1.delay.right" with key index 10 and the field "voiceOutputs[0].delayB".
constexpr DelayRow kDelays[] = {
    {0, DelayLine::Out1Left, false, ".delay.left"}, {0, DelayLine::Out1Right, true, ".delay.right"},
    {1, DelayLine::Out2, false, ".delay"},          {2, DelayLine::Out3, false, ".delay"},
    {3, DelayLine::Out4Left, false, ".delay.left"}, {3, DelayLine::Out4Right, true, ".delay.right"},
};

// Adds the rows of Out1 to Out4. Bands, cuts and mix exist once for each output set and are marked
// with it; the compressor, polarity, delays and AGC exist once for each output that has them.
void Outputs(Builder& b) {
    for (int o = 0; o < 4; ++o) {
        // o indexes the output records and ch is the channel number: Out3 is record 2 and channel
        // 5.
        const int ch = 3 + o;
        const std::string out = kChannelName[ch];
        // The voice and dance rows of a parameter have equal keys and differ in path, field and
        // set. RowsOf tells them apart by the set, so a row that misses its set would show up
        // under both.
        for (OutputSet set : {OutputSet::Voice, OutputSet::Dance}) {
            const bool voice = set == OutputSet::Voice;
            const std::string place = out + (voice ? ".voice" : ".dance");
            const std::string rec = (voice ? "voiceOutputs" : "danceOutputs") + Idx(o);
            // Both branches name an object of the same type, so the conditional yields the slot
            // itself and a store reaches the image.
            auto slots = [ o, voice ](auto& i, int s) -> auto& {
                return voice ? i.voiceOutputs[o].slots[s] : i.danceOutputs[o].slots[s];
            };
            b.Bands(
                place, ch, set, rec + ".slots", slots, [ o, voice ](auto& m, int s) -> auto& {
                    // The two arrays are indexed differently: bandBypass by channel number,
                    // danceBandBypass by output record. Out2's flags are bandBypass[4] for voice
                    // and danceBandBypass[1] for dance.
                    return voice ? m.bandBypass[3 + o][s] : m.danceBandBypass[o][s];
                });
            // No other output gets cut filters. Like an input's low cut, they are entries of the
            // slots array at fixed indices.
            if (ChannelIndex(ch) == kSubwoofer) {
                const int lo = kOut3LowCutSlot, hi = kOut3HighCutSlot;
                b.Cut(
                    place + ".lowcut", {F::LowCut, ch}, set, rec + ".slots" + Idx(lo),
                    [ slots, lo ](auto& i) -> auto& { return slots(i, lo); });
                b.Cut(
                    place + ".highcut", {F::HighCut, ch}, set, rec + ".slots" + Idx(hi),
                    [ slots, hi ](auto& i) -> auto& { return slots(i, hi); });
            }
            // k serves as name index, key index and index into the record's mix array, so the
            // three must keep one order.
            for (int k = 0; k < 4; ++k)
                b.Word(
                     place + ".mix." + kMixName[k], {F::Mix, ch, k}, K::Number, D::Plain, 0, 100,
                     rec + ".mix" + Idx(k), [ o, voice, k ](auto& i) -> auto& {
                         return voice ? i.voiceOutputs[o].mix[k] : i.danceOutputs[o].mix[k];
                     })
                    .set = set;
        }
        // From here on the words come from voiceOutputs whichever set is active, and the rows are
        // given no set, so SetParam accepts them at any time.
        const std::string rec = "voiceOutputs" + Idx(o);
        // Shared by the four compressor rows, which SetComp sends together.
        const ParamKey comp{F::Comp, ch};
        b.Word(
            out + ".comp.ratio", comp, K::Number, D::CompRatio, 0, kCompRatioLimitIndex,
            rec + ".compRatio", [o](auto& i) -> auto& { return i.voiceOutputs[o].compRatio; });
        b.Word(
            out + ".comp.attack", comp, K::Number, D::CompTime, 0, 199,
            rec + ".compAttack", [o](auto& i) -> auto& { return i.voiceOutputs[o].compAttack; });
        b.Word(
            out + ".comp.release", comp, K::Number, D::CompTime, 0, 998,
            rec + ".compRelease", [o](auto& i) -> auto& { return i.voiceOutputs[o].compRelease; });
        // The slider covers 0..120; the box's own default, 220, is its range.
        b.Word(
            out + ".comp.threshold", comp, K::Number, D::CompThreshold, 0, 220,
            rec + ".compThreshold", [o](auto& i) -> auto& {
                return i.voiceOutputs[o].compThreshold;
            });
        b.Word(
            out + ".polarity", {F::Polarity, ch}, K::Choice, D::Polarity, 0, 1,
            rec + ".polarity", [o](auto& i) -> auto& { return i.voiceOutputs[o].polarity; });
        for (const DelayRow& d : kDelays) {
            if (d.out != o) continue;
            const bool second = d.second;
            // The key holds the delay line's command number and no channel; Commit casts the index
            // back to a DelayLine.
            b.Word(
                out + d.suffix, {F::Delay, -1, ToInt(d.line)}, K::Number, D::Delay, 0,
                kDelayIndexMax, rec + (second ? ".delayB" : ".delayA"),
                [ o, second ](auto& i) -> auto& {
                    return second ? i.voiceOutputs[o].delayB : i.voiceOutputs[o].delayA;
                });
        }
        // There is one AGC, so its key has neither channel nor index, and Commit reads it from
        // record 2 as the lambda does.
        if (ChannelIndex(ch) == kSubwoofer)
            b.Word(
                out + ".agc", {F::Agc}, K::Number, D::Agc, 0, 120, rec + ".agc",
                [](auto& i) -> auto& { return i.voiceOutputs[2].agc; });
    }
}

// Adds the rows of the echo, the reverb and the volume and limit of both. The effects count as
// channels 7 and 8 in the keys, while their bypass flags are entries 0 and 1 of effectBandBypass.
void AddEffects(Builder& b) {
    b.Bands(
        "echo", 7, OutputSet::None, "effects.echoSlots",
        [](auto& i, int s) -> auto& { return i.effects.echoSlots[s]; },
        [](auto& m, int s) -> auto& { return m.effectBandBypass[0][s]; });
    // All echo words share this one key, so a restore compares and sends the echo as a whole.
    const ParamKey echo{F::Echo};
    struct EchoRowDef {
        const char* path;
        const char* field;
        D display;
        int max;
        // A pointer to member lets a single lambda in the loop serve all the entries.
        Le16 EffectRecord::*word;
    };
    using E = EffectRecord;
    // The mode and stereo entries must stay last, in this order: Commit looks for them in the last
    // two values of the key. A new word goes before them. SetParam also picks the B side by
    // comparing with the paths "echo.delay.b" and "echo.repeat.b".
    const EchoRowDef echoRows[] = {
        {"echo.predelay", "echoPreDelay", D::EchoTime, 250, &E::echoPreDelay},
        {"echo.delay.a", "echoDelayA", D::EchoTime, 400, &E::echoDelayA},
        {"echo.delay.b", "echoDelayB", D::EchoTime, 400, &E::echoDelayB},
        {"echo.repeat.a", "echoRepeatA", D::Percent, 100, &E::echoRepeatA},
        {"echo.repeat.b", "echoRepeatB", D::Percent, 100, &E::echoRepeatB},
        {"echo.level", "echoLevel", D::Plain, 100, &E::echoLevel},
        {"echo.direct", "echoDirect", D::Percent, 100, &E::echoDirect},
        {"echo.mode", "echoType", D::EchoType, 1, &E::echoType},
        {"echo.stereo", "echoStereo", D::EchoStereo, 1, &E::echoStereo},
    };
    for (const EchoRowDef& e : echoRows) {
        // Copied so that the lambda holds the member pointer itself; the array is gone once this
        // function returns.
        const auto word = e.word;
        const K kind =
            e.display == D::EchoType || e.display == D::EchoStereo ? K::Choice : K::Number;
        b.Word(
            e.path, echo, kind, e.display, 0, e.max,
            std::string("effects.") + e.field, [word](auto& i) -> auto& {
                return i.effects.*word;
            });
    }

    b.Bands(
        "reverb", 8, OutputSet::None, "effects.reverbSlots",
        [](auto& i, int s) -> auto& { return i.effects.reverbSlots[s]; },
        [](auto& m, int s) -> auto& { return m.effectBandBypass[1][s]; });
    struct ReverbRowDef {
        const char* path;
        const char* field;
        D display;
        int max;
        // Becomes the key's index, from which Commit recovers the word to send.
        ReverbWord which;
        Le16 EffectRecord::*word;
    };
    // Unlike the echo words, each of these has a key of its own, so one changed word is restored
    // and sent without the others. The order of the entries carries no meaning for the setters.
    const ReverbRowDef reverbRows[] = {
        {"reverb.predelay", "reverbPreDelay", D::EchoTime, 250, ReverbWord::PreDelay,
         &E::reverbPreDelay},
        {"reverb.space", "reverbSpace", D::ReverbSpace, 50, ReverbWord::Space, &E::reverbSpace},
        {"reverb.exciter", "reverbExciter", D::Plain, 70, ReverbWord::Exciter, &E::reverbExciter},
        {"reverb.reflect", "reverbReflect", D::Plain, 30, ReverbWord::Reflect, &E::reverbReflect},
        {"reverb.level", "reverbLevel", D::Plain, 100, ReverbWord::Level, &E::reverbLevel},
        {"reverb.time", "reverbTime", D::ReverbTime, 199, ReverbWord::Time, &E::reverbTime},
    };
    for (const ReverbRowDef& r : reverbRows) {
        const auto word = r.word;
        b.Word(
            r.path, {F::Reverb, -1, int(r.which)}, K::Number, r.display, 0, r.max,
            std::string("effects.") + r.field, [word](auto& i) -> auto& {
                return i.effects.*word;
            });
    }
    // The polarity family covers microphones, outputs and the reverb; channel 8 marks this one.
    b.Word(
        "reverb.polarity", {F::Polarity, 8}, K::Choice, D::Polarity, 0, 1, "effects.reverbPolarity",
        [](auto& i) -> auto& { return i.effects.reverbPolarity; });
    // Volume and limit of the effects go under channel 7, although their paths start with "effect"
    // and not with "echo".
    b.Word(
        "effect.volume", {F::Volume, 7}, K::Number, D::Plain, 0, 100, "effects.effectVolume",
        [](auto& i) -> auto& { return i.effects.effectVolume; });
    b.Word(
        "effect.limit", {F::Limit, 7}, K::Number, D::Plain, 0, 100, "effects.effectLimit",
        [](auto& i) -> auto& { return i.effects.effectLimit; });
}

// The mutes: the muteFlags bit of each mute code the window has a button for.
struct MuteRow {
    const char* path;
    MuteTarget target;
    // Position in muteFlags, which is not always the mute's command number.
    int bit;
};
// Number and bit agree for 3 to 6 and differ elsewhere: Out1Right is 10 with bit 7, Out4Right is
// 12 with bit 8, and All is 13 with bit 0. Both have to be given for each entry.
constexpr MuteRow kMutes[] = {
    {"mute.all", MuteTarget::All, 0},
    {"Out1.mute.left", MuteTarget::Out1Left, 3},
    {"Out1.mute.right", MuteTarget::Out1Right, 7},
    {"Out2.mute", MuteTarget::Out2, 4},
    {"Out3.mute", MuteTarget::Out3, 5},
    {"Out4.mute.left", MuteTarget::Out4Left, 6},
    {"Out4.mute.right", MuteTarget::Out4Right, 8},
};

// Adds what lives in the image's system record, though some of the paths start with an output or a
// microphone name.
void AddSystem(Builder& b) {
    auto mutes = [](auto& i) -> auto& {
        return i.system.muteFlags;
    };
    // The key takes the command number, which SetMute needs, and the row takes the flag bit.
    for (const MuteRow& m : kMutes)
        b.Bit(m.path, {F::Mute, -1, ToInt(m.target)}, "system.muteFlags", m.bit, mutes);
    // This value decides which output rows SetParam accepts, so it carries no set itself and can
    // be changed from either.
    b.Word(
        "system.outputset", {F::HiMode}, K::Choice, D::HiMode, 0, 2, "system.hiMode",
        [](auto& i) -> auto& { return i.system.hiMode; });
    b.Word(
        "mic.eqbypass", {F::MicEqBypass}, K::Switch, D::OnOff, 0, 1, "system.micEqBypass",
        [](auto& i) -> auto& { return i.system.micEqBypass; });
    // Volume and limit of both microphones are single values, filed under channel 0.
    b.Word(
        "mic.volume", {F::Volume, 0}, K::Number, D::Plain, 0, 100, "system.micVolume",
        [](auto& i) -> auto& { return i.system.micVolume; });
    b.Word(
        "mic.limit", {F::Limit, 0}, K::Number, D::Plain, 0, 100, "system.micLimit",
        [](auto& i) -> auto& { return i.system.micLimit; });
    auto mask = [](auto& i) -> auto& {
        return i.system.eqBypassMask;
    };
    // The channel number is also the bit number, which Commit relies on when it shifts the mask by
    // key.channel.
    for (int ch = 0; ch < kEqBypassChannels; ++ch)
        b.Bit(std::string(kChannelName[ch]) + ".eqbypass", {F::EqBypass, ch}, "system.eqBypassMask",
              ch, mask);
}

} // namespace

int ParamRow::Default() const {
    // A default-constructed model supplies the defaults. It is built at the first call and then
    // shared by all rows.
    static const LUnitControl fresh;
    return read(fresh);
}

const ParamTable& ParamTable::Get() {
    // Built at first use; handing out a reference keeps the rows at one address, so callers can
    // compare and store row pointers.
    static const ParamTable table;
    return table;
}

ParamTable::ParamTable() {
    Builder b;
    // The order of these calls is the order in which Match lists the parameters.
    Inputs(b);
    Outputs(b);
    AddEffects(b);
    AddSystem(b);
    rows_ = std::move(b.rows);
}

const ParamRow* ParamTable::Find(std::string_view path) const {
    // Built once, at the first lookup, from the object of that call, which suits the single table
    // Get returns. The keys are views into the rows' paths, so the rows must not change
    // afterwards. If two rows had the same path, the first would be found.
    static const std::unordered_map<std::string_view, const ParamRow*> index = [this] {
        std::unordered_map<std::string_view, const ParamRow*> m;
        for (const ParamRow& r : rows_)
            m.emplace(r.path, &r);
        return m;
    }();
    const auto it = index.find(path);
    return it == index.end() ? nullptr : it->second;
}

bool PathMatches(std::string_view pattern, std::string_view path) {
    // Glob within segments: '*' never crosses a dot.
    size_t p = 0, s = 0, starP = std::string_view::npos, starS = 0;
    while (s < path.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // A star first matches nothing. For "Out*.mute" and "Out2.mute" it starts empty at
            // '2', the '.' fails there, the star takes the '2', and the rest fits.
            starP = p++;
            starS = s;
        } else if (p < pattern.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
        } else if (starP != std::string_view::npos && path[starS] != '.') {
            // Let the star take one more character and resume behind it. It may not take a dot:
            // "Out*.mute" fails on "Out1.mute.left", because after "mute" the star would have to
            // go past the first dot.
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing, so "mic.volume*" fits "mic.volume".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    // Pattern and path must both be used up; a pattern that is only the start of a path does not
    // match.
    return p == pattern.size();
}

std::vector<const ParamRow*> ParamTable::Match(std::string_view pattern) const {
    std::vector<const ParamRow*> out;
    // A plain scan; upper and lower case count as different, and no match gives an empty list.
    for (const ParamRow& r : rows_)
        if (PathMatches(pattern, r.path)) out.push_back(&r);
    return out;
}

OutputSet ActiveSet(const LUnitControl& model) {
    // Any value other than Voice counts as the dance set, though hiMode itself can take three
    // values.
    return model.image.system.hiMode == uint16_t(HiMode::Voice) ? OutputSet::Voice
                                                                : OutputSet::Dance;
}

std::vector<const ParamRow*> ParamTable::RowsOf(const ParamKey& key,
                                                const LUnitControl& model) const {
    const OutputSet active = ActiveSet(model);
    std::vector<const ParamRow*> out;
    // An Out1 band key fits ten rows, five for each set, and five are returned: gain, frequency,
    // Q, type, bypass. A key without rows gives an empty list.
    for (const ParamRow& r : rows_)
        if (r.key == key && (r.set == OutputSet::None || r.set == active)) out.push_back(&r);
    return out;
}

} // namespace kv90
