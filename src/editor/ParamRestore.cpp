/*
 * Compares one parameter in two models and, where they differ, replays the wanted value as an
 * edit. ParamValues flattens the parameter into a list of integers, and RestoreParam reads that
 * list back by position, so the order of values in a case of the first switch must match the
 * arguments in the same case of the second. Most families go through a setter of the model.
 * Exciter bands, echo and channel EQ bypass instead store the value and send the command here.
 */
#include "editor/ParamRestore.h"

#include "editor/dialogs/BandPairDialog.h"
#include "link/LinkManager.h"
#include "model/LUnitControl.h"
#include "model/ReverbWords.h"
#include "protocol/LCmd.h"

namespace kv90 {

namespace {

ChannelIndex Ch(const ParamKey& key) {
    return ChannelIndex(key.channel);
}

// Guards the inputs array, which the callers index with the channel of the key.
bool IsMicOrMusic(int channel) {
    return channel >= 0 && channel <= 2;
}

// This order matters for comparing alone: RestoreParam copies the echo fields from the record and
// not from the list.
std::vector<int64_t> Echo(const EffectRecord& e) {
    return {e.echoPreDelay, e.echoDelayA, e.echoDelayB, e.echoRepeatA, e.echoRepeatB,
            e.echoLevel,    e.echoDirect, e.echoType,   e.echoStereo};
}

// Band 0 is the low one and any other number the high one, the same split RestoreParam makes when
// it picks the command code.
std::vector<int64_t> ExciterBand(const InputRecord& in, int band) {
    if (band == 0) return {in.exciterLowGain, in.exciterLowFreq};
    return {in.exciterHighGain, in.exciterHighFreq};
}

} // namespace

bool RestoresByKey(ParamFamily family) {
    return family != ParamFamily::MicRouting && family != ParamFamily::PresetName &&
           family != ParamFamily::PresetTable;
}

std::vector<int64_t> ParamValues(const LUnitControl& m, const ParamKey& key) {
    const UnitImage& i = m.image;
    const int ch = key.channel;
    switch (key.family) {
    case ParamFamily::Band: {
        const BandValue v = m.GetBand(Ch(key), key.index);
        // The bypass state travels as a third number, which RestoreParam turns back into a bool.
        return {v.gainFreq, v.qType, m.GetBandBypass(Ch(key), key.index)};
    }
    case ParamFamily::LowCut: {
        const BandValue v = m.GetLowCut(Ch(key));
        return {v.gainFreq, v.qType};
    }
    case ParamFamily::HighCut: {
        const BandValue v = m.GetHighCut(Ch(key));
        return {v.gainFreq, v.qType};
    }
    case ParamFamily::Gain:
        return {m.GetGain(Ch(key))};
    case ParamFamily::Limit:
        return {m.GetLimit(Ch(key))};
    case ParamFamily::Volume:
        return {m.GetVolume(Ch(key))};
    case ParamFamily::PreGain:
        return {m.GetPreGain(key.index)};
    case ParamFamily::Mix:
        return {m.GetMix(Ch(key), key.index)};
    case ParamFamily::Comp: {
        const CompValues c = m.GetComp(Ch(key));
        // Ratio, attack, release, threshold: SetComp is given them in this order.
        return {c.ratio, c.attack, c.release, c.threshold};
    }
    case ParamFamily::Delay:
        return {m.GetDelay(DelayLine(key.index))};
    case ParamFamily::Polarity:
        return {m.GetPolarity(Ch(key))};
    case ParamFamily::Agc:
        // Read from one fixed output; the channel of the key plays no part.
        return {i.voiceOutputs[2].agc};
    case ParamFamily::Gate:
        return {m.GetGate(Ch(key))};
    case ParamFamily::Fbt:
        // A channel outside 0 to 2 reads as 0 in both models, so RestoreParam finds them equal and
        // sends nothing.
        return {IsMicOrMusic(ch) ? int(i.inputs[ch].fbtLevel) : 0};
    case ParamFamily::MicExciter:
        return {IsMicOrMusic(ch) ? int(i.inputs[ch].exciterMode) : 0};
    case ParamFamily::ExciterBand:
        // Here an unfit channel gives an empty list, which RestoreParam also takes as nothing to
        // do.
        return IsMicOrMusic(ch) ? ExciterBand(i.inputs[ch], key.index) : std::vector<int64_t>{};
    case ParamFamily::BbeMode:
        return {i.inputs[2].exciterMode};
    case ParamFamily::KeyShift:
        return {i.inputs[2].keyShift};
    case ParamFamily::MusicSource:
        return {i.inputs[2].musicSource};
    case ParamFamily::Reverb:
        return {ReverbWordValue(i.effects, ReverbWord(key.index))};
    case ParamFamily::Echo:
        return Echo(i.effects);
    case ParamFamily::Mute:
        return {m.GetMute(MuteTarget(key.index))};
    case ParamFamily::HiMode:
        return {i.system.hiMode};
    case ParamFamily::MicEqBypass:
        return {i.system.micEqBypass};
    case ParamFamily::EqBypass:
        // One bit per channel: a mask of 5 gives 1 for channel 2 and 0 for channel 1.
        return {(i.system.eqBypassMask >> ch) & 1};
    case ParamFamily::MicRouting:
    case ParamFamily::PresetName:
    case ParamFamily::PresetTable:
        break;
    }
    return {};
}

void RestoreParam(LUnitControl& m, LinkManager& link, const LUnitControl& from,
                  const ParamKey& key) {
    if (!RestoresByKey(key.family)) return;
    const std::vector<int64_t> v = ParamValues(from, key);
    // The empty test must come before v[0] is read below. The equality test keeps a restore from
    // sending what the model already holds.
    if (v.empty() || v == ParamValues(m, key)) return;
    const int ch = key.channel;
    const int first = int(v[0]);
    const uint8_t address = link.DeviceAddress();
    switch (key.family) {
    case ParamFamily::Band:
        return m.SetBand(Ch(key), key.index, uint32_t(v[0]), uint16_t(v[1]), v[2] != 0, false);
    case ParamFamily::LowCut:
        return m.SetLowCut(Ch(key), uint32_t(v[0]), uint16_t(v[1]), false);
    case ParamFamily::HighCut:
        return m.SetHighCut(Ch(key), uint32_t(v[0]), uint16_t(v[1]));
    case ParamFamily::Gain:
        return m.SetGain(Ch(key), first);
    case ParamFamily::Limit:
        return m.SetLimit(Ch(key), first);
    case ParamFamily::Volume:
        return m.SetVolume(Ch(key), first);
    case ParamFamily::PreGain:
        return m.SetPreGain(key.index, first);
    case ParamFamily::Mix:
        return m.SetMix(Ch(key), key.index, first);
    case ParamFamily::Comp:
        return m.SetComp(Ch(key), first, int(v[1]), int(v[2]), int(v[3]));
    case ParamFamily::Delay:
        return m.SetDelay(DelayLine(key.index), first);
    case ParamFamily::Polarity:
        return m.SetPolarity(Ch(key), first);
    case ParamFamily::Agc:
        return m.SetAgc(first);
    case ParamFamily::Gate:
        return m.SetGate(Ch(key), first);
    case ParamFamily::Fbt:
        return m.SetFbt(Ch(key), first);
    case ParamFamily::MicExciter:
        return m.SetMicExciter(Ch(key), first);
    case ParamFamily::ExciterBand: {
        // The index is reduced to 0 or 1 to stay inside the two-way choice of codes; channel 2
        // takes its codes from a table of its own.
        const int code =
            ch == 2 ? kBbeBandCodes[key.index != 0] : kExciterBandCodes[key.index != 0];
        // Stored first, then sent with the same gain and frequency, so model and command agree.
        m.StoreExciterBand(Ch(key), key.index, first, int(v[1]));
        link.SendCommand(CM_MCS_BBE_XOVER(address, ch, first, unsigned(v[1]), code), true);
        return;
    }
    case ParamFamily::BbeMode:
        return m.SetBbeMode(first);
    case ParamFamily::KeyShift:
        return m.SetKeyShift(first);
    case ParamFamily::MusicSource:
        return m.SetMusicSource(first);
    case ParamFamily::Reverb:
        return SetReverbWord(m, ReverbWord(key.index), first);
    case ParamFamily::Echo: {
        EffectRecord& e = m.image.effects;
        const EffectRecord& f = from.image.effects;
        // The box resets its repeats and delays on a new mode: the words go after it.
        const bool stereo = e.echoStereo != f.echoStereo;
        // Both differences must be noted before the loop below, which makes the two records equal.
        const bool type = e.echoType != f.echoType;
        for (auto field :
             {&EffectRecord::echoPreDelay, &EffectRecord::echoDelayA, &EffectRecord::echoDelayB,
              &EffectRecord::echoRepeatA, &EffectRecord::echoRepeatB, &EffectRecord::echoLevel,
              &EffectRecord::echoDirect, &EffectRecord::echoType, &EffectRecord::echoStereo})
            e.*field = f.*field;
        // Announced after all nine fields are copied, so whoever reads the model on this notice
        // finds a complete echo record.
        m.Announce(key);
        if (type) link.SendCommand(CM_MCS_CMD(address, Cmd::EchoType, e.echoType), true);
        if (stereo) link.SendCommand(CM_MCS_CMD(address, Cmd::EchoStereo, e.echoStereo), true);
        // The echo words are split over two commands, and both go out even if a single field
        // differed. If only the level changed, neither mode command is sent but these two still
        // are.
        link.SendCommand(CM_MCS_ECHO2(address, e.echoDelayB, e.echoRepeatB, e.echoStereo), true);
        link.SendCommand(CM_MCS_ECHO(address, e.echoPreDelay, e.echoDelayA, e.echoRepeatA,
                                     e.echoLevel, e.echoDirect),
                         true);
        return;
    }
    case ParamFamily::Mute:
        return m.SetMute(MuteTarget(key.index), first != 0);
    case ParamFamily::HiMode:
        return m.SetHiMode(first);
    case ParamFamily::MicEqBypass:
        return m.SetMicEqBypass(first);
    case ParamFamily::EqBypass: {
        const unsigned bit = 1u << ch;
        const unsigned mask = m.image.system.eqBypassMask;
        // Changes one bit and keeps those of the other channels: with a mask of 1 and channel 3, a
        // first of 1 gives 9, and a first of 0 leaves 1.
        m.image.system.eqBypassMask = uint16_t(first ? (mask | bit) : (mask & ~bit));
        m.Announce(key);
        // Carries the channel and its new state, not the whole mask.
        link.SendCommand(CM_MCS_CMD(address, Cmd::ChannelEqBypass, ch, first), false);
        return;
    }
    case ParamFamily::MicRouting:
    case ParamFamily::PresetName:
    case ParamFamily::PresetTable:
        break;
    }
}

} // namespace kv90
