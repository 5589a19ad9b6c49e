/*
 * Stores parameter changes in an in-memory image, tells the registered observers, then hands a
 * protocol command to the host. Slot and BypassFlag turn a channel number (0..2 inputs, 3..6
 * outputs, 7 echo, 8 reverb) into a field. For outputs they pick the voice or dance set from
 * hiMode, so a change of hiMode redirects later band reads and writes. Data arriving from the box
 * takes another path: numbered blocks gather in uploadBuffer, and the last one moves them into the
 * image or a preset record.
 */
#include "model/LUnitControl.h"

#include "model/Templates.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kv90 {

namespace {

constexpr uint16_t kFlatGain = 120;

// Mute code <-> bit of muteFlags.
constexpr struct {
    int code;
    int bit;
} kMuteBits[] = {{13, 0}, {0, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {10, 7}, {12, 8}};

// Linear search of the table; code 13 gives bit 0 and code 10 gives bit 7. Codes without an entry,
// such as 1, give -1, which callers must test before shifting by it.
int MuteBit(int code) {
    for (const auto& m : kMuteBits)
        if (m.code == code) return m.bit;
    return -1;
}

bool IsInput(int ch) {
    return ch >= 0 && ch <= 2;
}
bool IsMic(int ch) {
    return ch == 0 || ch == 1;
}
bool IsOutput(int ch) {
    return ch >= 3 && ch <= 6;
}

// Keeps the q in the low byte and clears the type: 0x0205 becomes 0x0005.
uint16_t Flattened(uint16_t qType) {
    return qType & 0x00FF;
} // type byte 0 (Peak)
// Keeps the frequency in the high half and replaces the gain in the low half: frequency 1000 with
// gain 140, 0x03E8008C, becomes 0x03E80078, gain 120.
uint32_t Flattened(uint32_t gainFreq) {
    return (gainFreq & 0xFFFF0000u) | kFlatGain;
}

} // namespace

std::string PresetKeyText(int number) {
    char key[8];
    // With number 0 the format has no placeholder and the extra argument is ignored; 5 gives
    // "U05". The size limit cuts off text that would not fit in the buffer.
    std::snprintf(key, sizeof key, number == 0 ? "F01" : "U%02d", number);
    return key;
}

LUnitControl::LUnitControl(ModelHost* host) : image(kDefaultImage), host_(host) {}

// Everything but the observers, which belong to this object.
LUnitControl::LUnitControl(const LUnitControl& other)
    : image(other.image), presetSlotUsed(other.presetSlotUsed), systemBlock(other.systemBlock),
      uploadBuffer(other.uploadBuffer), presetRecords(other.presetRecords), host_(other.host_) {
    // Built-in arrays cannot be copied in the initializer list, so the three flag tables are
    // copied here. A new table has to be added both here and in operator=.
    std::memcpy(bandBypass, other.bandBypass, sizeof bandBypass);
    std::memcpy(effectBandBypass, other.effectBandBypass, sizeof effectBandBypass);
    std::memcpy(danceBandBypass, other.danceBandBypass, sizeof danceBandBypass);
}

LUnitControl& LUnitControl::operator=(const LUnitControl& other) {
    // Self-assignment leaves early, so observers are not told of a reset that changed nothing.
    if (this == &other) return *this;
    image = other.image;
    presetSlotUsed = other.presetSlotUsed;
    systemBlock = other.systemBlock;
    uploadBuffer = other.uploadBuffer;
    presetRecords = other.presetRecords;
    std::memcpy(bandBypass, other.bandBypass, sizeof bandBypass);
    std::memcpy(effectBandBypass, other.effectBandBypass, sizeof effectBandBypass);
    std::memcpy(danceBandBypass, other.danceBandBypass, sizeof danceBandBypass);
    // The host comes along with the data: assigning from a model that has none leaves this one
    // silent until SetHost is called.
    host_ = other.host_;
    // Last, so that observers reading the model in ModelReset find all the new state in place.
    AnnounceReset();
    return *this;
}

void LUnitControl::AddObserver(ModelObserver* observer) {
    // Null and already registered observers are ignored, so one observer hears of a change once
    // however often it is added. The pointers are not owned; an observer must be removed before it
    // is destroyed.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void LUnitControl::RemoveObserver(ModelObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Calls the observers in the order they were added. They must not add or remove observers from
// inside the call, because that would invalidate the iterators of this loop.
void LUnitControl::Announce(const ParamKey& key) const {
    for (ModelObserver* o : observers_)
        o->ParamChanged(key);
}

void LUnitControl::AnnounceReset() const {
    for (ModelObserver* o : observers_)
        o->ModelReset();
}

// Drops the command while the host fills its controls from the model; otherwise the values being
// shown would be sent straight back to the box. Without a host, Refreshing is false and SendAlways
// drops the command instead.
void LUnitControl::Send(const LCmd& message, bool append) {
    if (Refreshing()) return;
    SendAlways(message, append);
}

void LUnitControl::SendAlways(const LCmd& message, bool append) {
    if (host_) host_->SendCommand(message, append);
}

// --- slot addressing ----------------------------------------------------------------------

FilterSlot* LUnitControl::Slot(int channel, int slot) {
    // Runs the const lookup and removes the const from its result. That is allowed because this
    // overload is called on a non-const model, and it keeps the addressing rules in one place.
    return const_cast<FilterSlot*>(std::as_const(*this).Slot(channel, slot));
}

// Returns null when the channel or slot does not exist. A negative slot is rejected first, since
// LowCutSlot passes -1 for channels without a low cut.
const FilterSlot* LUnitControl::Slot(int channel, int slot) const {
    if (slot < 0) return nullptr;
    if (IsInput(channel)) return slot < kInputSlots ? &image.inputs[channel].slots[slot] : nullptr;
    if (IsOutput(channel)) {
        if (slot >= kOutputSlots) return nullptr;
        // Output records are numbered from 0, so channel 3 is record 0 and channel 6 is record 3.
        return VoiceSet() ? &image.voiceOutputs[channel - 3].slots[slot]
                          : &image.danceOutputs[channel - 3].slots[slot];
    }
    if (slot >= kEffectSlots) return nullptr;
    if (channel == 7) return &image.effects.echoSlots[slot];
    if (channel == 8) return &image.effects.reverbSlots[slot];
    return nullptr;
}

uint8_t* LUnitControl::BypassFlag(int channel, int slot) {
    return const_cast<uint8_t*>(std::as_const(*this).BypassFlag(channel, slot));
}

// The flags live beside the image, not in it. Inputs and voice outputs share bandBypass, indexed
// by channel 0..6, while dance outputs have a table indexed from 0. Output rows are bounded by
// kInputSlots, the width of the tables, where Slot uses kOutputSlots.
const uint8_t* LUnitControl::BypassFlag(int channel, int slot) const {
    if (slot < 0) return nullptr;
    if (IsInput(channel) || (IsOutput(channel) && VoiceSet()))
        return slot < kInputSlots ? &bandBypass[channel][slot] : nullptr;
    if (IsOutput(channel))
        return slot < kInputSlots ? &danceBandBypass[channel - 3][slot] : nullptr;
    if ((channel == 7 || channel == 8) && slot < kEffectSlots)
        return &effectBandBypass[channel - 7][slot];
    return nullptr;
}

namespace {
// The low cut is kept in an ordinary filter slot whose position depends on the kind of channel.
// Echo and reverb give -1, which Slot turns into null.
int LowCutSlot(int channel) {
    if (IsMic(channel)) return kMicLowCutSlot;
    if (channel == 2) return kMusicLowCutSlot;
    if (IsOutput(channel)) return kOut3LowCutSlot;
    return -1;
}
} // namespace

// --- setters ------------------------------------------------------------------------------

void LUnitControl::SetBand(ChannelIndex id, int band, uint32_t gainFreq, uint16_t qType,
                           bool bypass, bool append) {
    const int channel = ToInt(id);
    // Slot and flag are looked up and tested separately, because their bounds differ. Both are
    // stored before Changed, so an observer that reads the band back sees the new values.
    if (FilterSlot* s = Slot(channel, band)) s->Set(gainFreq, qType);
    uint8_t* flag = BypassFlag(channel, band);
    if (flag) *flag = bypass ? 1 : 0;
    Changed(ParamFamily::Band, channel, band);
    // Observers have been told by now even during a refresh; only the command is held back. With
    // the check done here, SendAlways below acts just like Send.
    if (Refreshing()) return;
    // A bypassed band goes out as a flat peak; its real gain and type stay in the model.
    if (flag && *flag) {
        gainFreq = Flattened(gainFreq);
        qType = Flattened(qType);
    }
    SendAlways(CM_MCS_PEQ(Addr(), channel, band, gainFreq, qType), append);
}

// The command carries only the frequency (high half of gainFreq) and the slope (high byte of
// qType): 0x00500078 sends 80. The gain and q halves are stored but not sent.
void LUnitControl::SetLowCut(ChannelIndex id, uint32_t gainFreq, uint16_t qType, bool append) {
    const int channel = ToInt(id);
    if (FilterSlot* s = Slot(channel, LowCutSlot(channel))) s->Set(gainFreq, qType);
    Changed(ParamFamily::LowCut, channel);
    Send(CM_MCS_HIGH_PASS(Addr(), channel, gainFreq >> 16, qType >> 8), append);
}

void LUnitControl::SetHighCut(ChannelIndex id, uint32_t gainFreq, uint16_t qType) {
    const int channel = ToInt(id);
    // The result is used without a null test, which relies on kOut3HighCutSlot lying below
    // kOutputSlots. Channels other than outputs store nothing but are still announced and sent.
    if (IsOutput(channel)) Slot(channel, kOut3HighCutSlot)->Set(gainFreq, qType);
    Changed(ParamFamily::HighCut, channel);
    Send(CM_MCS_LOW_PASS(Addr(), channel, gainFreq >> 16, qType >> 8), false);
}

void LUnitControl::SetGain(ChannelIndex id, int value) {
    const int channel = ToInt(id);
    // Only input records are written here. For another channel the command still goes out, but
    // GetGain goes on returning 0.
    if (IsInput(channel)) image.inputs[channel].gain = value;
    Changed(ParamFamily::Gain, channel);
    Send(CM_MCS_GAIN(Addr(), channel, value), false);
}

void LUnitControl::SetLimit(ChannelIndex id, int value) {
    const int channel = ToInt(id);
    if (channel == 0)
        image.system.micLimit = value;
    else if (channel == 1 || channel == 2)
        image.inputs[channel].limit = value;
    else if (channel > 2)
        image.effects.effectLimit = value;
    Changed(ParamFamily::Limit, channel);
    Send(CM_MCS_LIMIT(Addr(), channel, value), false);
}

void LUnitControl::SetVolume(ChannelIndex id, int value) {
    const int which = ToInt(id);
    if (which == 0)
        image.system.micVolume = value;
    else
        image.effects.effectVolume = value;
    Changed(ParamFamily::Volume, which);
    Send(CM_MCS_VOL_PERCENT(Addr(), which, value), false);
}

void LUnitControl::SetPreGain(int index, int value) {
    if (index == 0)
        image.inputs[2].dvdGain = value;
    else if (index == 1)
        image.inputs[2].bgmGain = value;
    Changed(ParamFamily::PreGain, -1, index);
    Send(CM_MCS_PRE_GAIN(Addr(), index, value), false);
}

void LUnitControl::SetMix(ChannelIndex id, int index, int value) {
    const int channel = ToInt(id);
    // Both the channel and the index 0..3 must be in range for the store. The set follows hiMode
    // just as in GetMix, so a value written in one mode is not seen in the other.
    if (IsOutput(channel) && index >= 0 && index < 4) {
        Le16* mix =
            VoiceSet() ? image.voiceOutputs[channel - 3].mix : image.danceOutputs[channel - 3].mix;
        mix[index] = value;
    }
    Changed(ParamFamily::Mix, channel, index);
    Send(CM_MCS_BAL(Addr(), channel, index, value), false);
}

void LUnitControl::SetComp(ChannelIndex id, int ratio, int attack, int release, int threshold) {
    const int channel = ToInt(id);
    if (IsOutput(channel)) {
        // Compressor values go to the voice record whatever hiMode says, and GetComp reads them
        // from the same place. Delays and output polarity are handled the same way.
        OutputRecord& o = image.voiceOutputs[channel - 3];
        o.compRatio = ratio;
        o.compAttack = attack;
        o.compRelease = release;
        o.compThreshold = threshold;
    }
    Changed(ParamFamily::Comp, channel);
    Send(CM_MCS_COMP(Addr(), channel, ratio, attack, release, threshold), false);
}

namespace {
// Delay code -> (output record, second delay?)
struct DelayTarget {
    int code, out;
    bool b;
};
constexpr DelayTarget kDelayTargets[] = {{9, 0, false}, {10, 0, true},  {4, 1, false},
                                         {5, 2, false}, {11, 3, false}, {12, 3, true}};
// Delay codes do not follow channel order, hence the table. Code 10 gives record 0 with b set, so
// delayB of channel 3; code 4 gives record 1, delayA of channel 4. Unknown codes give null.
const DelayTarget* FindDelay(int code) {
    for (const auto& d : kDelayTargets)
        if (d.code == code) return &d;
    return nullptr;
}
} // namespace

void LUnitControl::SetDelay(DelayLine line, int value) {
    const int delayCode = ToInt(line);
    if (const DelayTarget* d = FindDelay(delayCode)) {
        OutputRecord& o = image.voiceOutputs[d->out];
        (d->b ? o.delayB : o.delayA) = value;
    }
    Changed(ParamFamily::Delay, -1, delayCode);
    Send(CM_MCS_DELAY(Addr(), delayCode, value), false);
}

void LUnitControl::SetPolarity(ChannelIndex id, int value) {
    const int channel = ToInt(id);
    if (IsInput(channel))
        image.inputs[channel].polarity = value;
    else if (IsOutput(channel))
        image.voiceOutputs[channel - 3].polarity = value;
    else if (channel == 8)
        image.effects.reverbPolarity = value;
    Changed(ParamFamily::Polarity, channel);
    Send(CM_MCS_POLARITY(Addr(), channel, value), false);
}

void LUnitControl::SetAgc(int value) {
    // The value has one fixed home, record 2 of the voice outputs (channel 5), in either mode.
    image.voiceOutputs[2].agc = value;
    Changed(ParamFamily::Agc);
    Send(CM_MCS_AGC(Addr(), value), false);
}

void LUnitControl::SetGate(ChannelIndex id, int value) {
    const int channel = ToInt(id);
    if (IsInput(channel)) image.inputs[channel].gate = value;
    Changed(ParamFamily::Gate, channel);
    Send(CM_MCS_AUTO_MUTE(Addr(), channel, value), false);
}

void LUnitControl::SetFbt(ChannelIndex id, int value) {
    const int channel = ToInt(id);
    if (IsMic(channel)) image.inputs[channel].fbtLevel = value;
    Changed(ParamFamily::Fbt, channel);
    Send(CM_MCS_FBT(Addr(), channel, value), false);
}

void LUnitControl::SetMicExciter(ChannelIndex id, int value) {
    const int channel = ToInt(id);
    if (IsMic(channel)) image.inputs[channel].exciterMode = value;
    Changed(ParamFamily::MicExciter, channel);
    Send(CM_MCS_MIC_EXCITER(Addr(), channel, value), false);
}

void LUnitControl::SetBbeMode(int value) {
    image.inputs[2].exciterMode = value;
    Changed(ParamFamily::BbeMode);
    Send(CM_MCS_BBE(Addr(), value), true);
}

void LUnitControl::SetKeyShift(int value) {
    image.inputs[2].keyShift = value;
    Changed(ParamFamily::KeyShift);
    Send(CM_MCS_KEYSHIFT(Addr(), value), false);
}

void LUnitControl::SetMusicSource(int value) {
    image.inputs[2].musicSource = value;
    Changed(ParamFamily::MusicSource);
    Send(CM_MCS_IN_SEL(Addr(), value), false);
}

void LUnitControl::SetReverbLevel(int value) {
    image.effects.reverbLevel = value;
    Changed(ParamFamily::Reverb, -1, int(ReverbWord::Level));
    Send(CM_MCS_RVB(Addr(), value), false);
}

void LUnitControl::SetReverbPreDelay(int value) {
    image.effects.reverbPreDelay = value;
    Changed(ParamFamily::Reverb, -1, int(ReverbWord::PreDelay));
    Send(CM_MCS_RVB_PREDLY(Addr(), value), false);
}

void LUnitControl::SetReverbTime(int value) {
    image.effects.reverbTime = value;
    Changed(ParamFamily::Reverb, -1, int(ReverbWord::Time));
    Send(CM_MCS_RVB_TIME(Addr(), value), false);
}

void LUnitControl::SetReverbSpace(int value) {
    image.effects.reverbSpace = value;
    Changed(ParamFamily::Reverb, -1, int(ReverbWord::Space));
    Send(CM_MCS_RVB_STEREO(Addr(), value), false);
}

void LUnitControl::SetReverbExciter(int value) {
    image.effects.reverbExciter = value;
    Changed(ParamFamily::Reverb, -1, int(ReverbWord::Exciter));
    Send(CM_MCS_RVB_EXCITER(Addr(), value), false);
}

void LUnitControl::SetReverbReflect(int value) {
    image.effects.reverbReflect = value;
    Changed(ParamFamily::Reverb, -1, int(ReverbWord::Reflect));
    Send(CM_MCS_RVB_REFLECT(Addr(), value), false);
}

// Updates one bit of muteFlags and leaves the others: code 3 switched on turns 0x0001 into 0x0009.
// A code without a bit is still announced and sent, but GetMute will report it as off.
void LUnitControl::SetMute(MuteTarget target, bool on) {
    const int muteCode = ToInt(target);
    const int bit = MuteBit(muteCode);
    if (bit >= 0) {
        const unsigned mask = 1u << bit;
        const uint16_t flags = image.system.muteFlags;
        image.system.muteFlags = on ? (flags | mask) : (flags & ~mask);
    }
    Changed(ParamFamily::Mute, -1, muteCode);
    Send(CM_MCS_MUTE(Addr(), muteCode, on ? 1 : 0), false);
}

void LUnitControl::SetHiMode(int value) {
    image.system.hiMode = value;
    Changed(ParamFamily::HiMode);
    Send(CM_MCS_CMD(Addr(), Cmd::HiMode, value), false);
}

void LUnitControl::SetMicEqBypass(int value) {
    image.system.micEqBypass = value;
    Changed(ParamFamily::MicEqBypass);
    Send(CM_MCS_CMD(Addr(), Cmd::MicEqBypass, value), false);
}

// Copies a whole input record, so gain, filters, gate and the rest move together. An unknown kind
// leaves the image alone but is still announced and sent.
void LUnitControl::CopyMic(int kind) {
    // kind 0 and 1 link the microphones, kind 2 separates them; the bypass flags stay.
    InputRecord* in = image.inputs;
    switch (kind) {
    case 0:
        image.system.micLink = 1;
        in[1] = in[0];
        break;
    case 1:
        image.system.micLink = 1;
        in[0] = in[1];
        break;
    case 2:
        // Separating also copies the first microphone over the second, so both start from equal
        // settings and the second loses its own.
        image.system.micLink = 0;
        in[1] = in[0];
        break;
    default:
        break;
    }
    Changed(ParamFamily::MicRouting);
    // Appended because each copy acts on the settings that exist when it runs; if it took the
    // place of an earlier queued message, the order relative to other changes would be lost.
    Send(CM_MCS_CMD(Addr(), Cmd::MicRouting, kind), true);
}

void LUnitControl::SetEqBypass(ChannelIndex id, bool on) {
    const int channel = ToInt(id);
    const unsigned bit = 1u << channel;
    const unsigned mask = image.system.eqBypassMask;
    // One bit per channel number: switching channel 2 off turns 0x0006 into 0x0002. The cast to 16
    // bits means channels up to 15 can be recorded.
    image.system.eqBypassMask = uint16_t(on ? (mask | bit) : (mask & ~bit));
    Changed(ParamFamily::EqBypass, channel);
    SendAlways(CM_MCS_CMD(Addr(), Cmd::ChannelEqBypass, channel, on ? 1 : 0), false);
}

void LUnitControl::SetExciterBand(ChannelIndex id, int band, int gain, int freq, bool append) {
    const int channel = ToInt(id);
    // Rejects bad arguments before anything is stored or sent. The band check also guards the
    // two-element code tables below against an index out of range.
    if (!IsInput(channel) || band < 0 || band > 1) return;
    StoreExciterBand(id, band, gain, freq);
    // The same band has different codes by channel: band 1 is sent as 1 for music and as 3 for a
    // microphone.
    const int code = channel == 2 ? kBbeBandCodes[band] : kExciterBandCodes[band];
    Send(CM_MCS_BBE_XOVER(Addr(), channel, gain, unsigned(freq), code), append);
}

namespace {
// Maps a word to a pointer to member, so reading and storing share one table and cannot drift
// apart. The return after the switch covers values outside the enum.
Le16 EffectRecord::*EchoField(EchoWord w) {
    using E = EffectRecord;
    switch (w) {
    case EchoWord::PreDelay:
        return &E::echoPreDelay;
    case EchoWord::DelayA:
        return &E::echoDelayA;
    case EchoWord::DelayB:
        return &E::echoDelayB;
    case EchoWord::RepeatA:
        return &E::echoRepeatA;
    case EchoWord::RepeatB:
        return &E::echoRepeatB;
    case EchoWord::Level:
        return &E::echoLevel;
    case EchoWord::Direct:
        return &E::echoDirect;
    }
    return &E::echoLevel;
}
} // namespace

int LUnitControl::GetEchoWord(EchoWord word) const {
    return image.effects.*EchoField(word);
}

void LUnitControl::StoreEchoWord(EchoWord word, int value) {
    image.effects.*EchoField(word) = value;
    Changed(ParamFamily::Echo);
}

// The box takes echo words in groups, so changing one sends the whole side that holds it: DelayB
// also sends RepeatB and the stereo flag.
void LUnitControl::SetEchoWord(EchoWord word, int value) {
    StoreEchoWord(word, value);
    SendEchoSide(IsRightEchoWord(word));
}

// Reads the values from the model, so they must be stored before the call. Letting a newer message
// replace a queued one loses nothing, since each carries every word of its side.
void LUnitControl::SendEchoSide(bool right) {
    const EffectRecord& e = image.effects;
    if (right)
        Send(CM_MCS_ECHO2(Addr(), e.echoDelayB, e.echoRepeatB, e.echoStereo), false);
    else
        Send(CM_MCS_ECHO(Addr(), e.echoPreDelay, e.echoDelayA, e.echoRepeatA, e.echoLevel,
                         e.echoDirect),
             false);
}

// Only the type changes in the model; its delays and repeats stay as they were. SendEcho(false,
// false) can then queue them behind this command.
void LUnitControl::SetEchoType(int value) {
    image.effects.echoType = value;
    Changed(ParamFamily::Echo);
    Send(CM_MCS_CMD(Addr(), Cmd::EchoType, value), true);
}

void LUnitControl::SetEchoStereo(int value) {
    EffectRecord& e = image.effects;
    e.echoStereo = value;
    // The model has to take the same values as the box, or the two would disagree after the
    // switch. Stereo (1) gives both sides delay 178 and repeat 60; mono (0) gives 200 and 60.
    const int delay = value ? kEchoStereoDelay : kEchoMonoDelay;
    e.echoRepeatA = kEchoModeRepeat;
    e.echoRepeatB = kEchoModeRepeat;
    e.echoDelayA = delay;
    e.echoDelayB = delay;
    Changed(ParamFamily::Echo);
    Send(CM_MCS_CMD(Addr(), Cmd::EchoStereo, value), true);
}

// The mode commands have to come first: the box resets its delays and repeats on a mode change,
// which would wipe out values sent earlier. Nothing goes out during a refresh.
void LUnitControl::SendEcho(bool withType, bool withStereo) {
    const EffectRecord& e = image.effects;
    if (withType) Send(CM_MCS_CMD(Addr(), Cmd::EchoType, e.echoType), true);
    if (withStereo) Send(CM_MCS_CMD(Addr(), Cmd::EchoStereo, e.echoStereo), true);
    Send(CM_MCS_ECHO2(Addr(), e.echoDelayB, e.echoRepeatB, e.echoStereo), true);
    Send(CM_MCS_ECHO(Addr(), e.echoPreDelay, e.echoDelayA, e.echoRepeatA, e.echoLevel,
                     e.echoDirect),
         true);
}

// These go out as the controls move, whatever the refresh state: no refresh touches them.
void LUnitControl::SendTestSignal(int source, int sineIndex) {
    SendAlways(CM_MCS_WORK_MODE(Addr(), source, sineIndex), true);
}

void LUnitControl::SendEchoFeedbackFilter(int filter, int lowCut, int frequency, int slope) {
    SendAlways(CM_MCS_ECHO_FB_EQ(Addr(), filter, lowCut, unsigned(frequency), slope), false);
}

void LUnitControl::WriteDspWord(uint32_t dspAddress, uint32_t value, bool append) {
    SendAlways(CM_MCS_WRITE_DSP_DIR(Addr(), dspAddress, value), append);
}

void LUnitControl::WriteDspThousandths(uint32_t dspAddress, unsigned thousandths, bool append) {
    SendAlways(CM_MCS_DSP_THOUSAND(Addr(), dspAddress, thousandths), append);
}

void LUnitControl::StoreBbeBand(int band, int gain, int freq) {
    StoreExciterBand(ChannelIndex::InC, band, gain, freq);
}

// Works for the three inputs and ignores other channels. A band other than 0 or 1 stores nothing
// but is still announced.
void LUnitControl::StoreExciterBand(ChannelIndex id, int band, int gain, int freq) {
    const int channel = ToInt(id);
    if (!IsInput(channel)) return;
    InputRecord& in = image.inputs[channel];
    if (band == 0) {
        in.exciterLowGain = gain;
        in.exciterLowFreq = freq;
    } else if (band == 1) {
        in.exciterHighGain = gain;
        in.exciterHighFreq = freq;
    }
    Changed(ParamFamily::ExciterBand, channel, band);
}

// --- getters ------------------------------------------------------------------------------

BandValue LUnitControl::GetBand(ChannelIndex id, int band) const {
    const int channel = ToInt(id);
    const FilterSlot* s = Slot(channel, band);
    return s ? BandValue{s->GainFreq(), s->QType()} : BandValue{};
}

bool LUnitControl::GetBandBypass(ChannelIndex id, int band) const {
    const int channel = ToInt(id);
    const uint8_t* flag = BypassFlag(channel, band);
    return flag && *flag;
}

BandValue LUnitControl::GetLowCut(ChannelIndex id) const {
    const int channel = ToInt(id);
    // For a channel without a low cut the slot is -1, which GetBand answers with zeros.
    return GetBand(id, LowCutSlot(channel));
}

BandValue LUnitControl::GetHighCut(ChannelIndex id) const {
    const int channel = ToInt(id);
    return IsOutput(channel) ? GetBand(id, kOut3HighCutSlot) : BandValue{};
}

int LUnitControl::GetGain(ChannelIndex id) const {
    const int channel = ToInt(id);
    return IsInput(channel) ? image.inputs[channel].gain : 0;
}

int LUnitControl::GetLimit(ChannelIndex id) const {
    const int channel = ToInt(id);
    if (channel == 0) return image.system.micLimit;
    if (channel == 1 || channel == 2) return image.inputs[channel].limit;
    if (channel > 2) return image.effects.effectLimit;
    return 0;
}

int LUnitControl::GetVolume(ChannelIndex id) const {
    const int which = ToInt(id);
    return which == 0 ? image.system.micVolume : image.effects.effectVolume;
}

int LUnitControl::GetPreGain(int index) const {
    if (index == 0) return image.inputs[2].dvdGain;
    if (index == 1) return image.inputs[2].bgmGain;
    return 0;
}

int LUnitControl::GetMix(ChannelIndex id, int index) const {
    const int channel = ToInt(id);
    if (!IsOutput(channel) || index < 0 || index >= 4) return 0;
    return VoiceSet() ? image.voiceOutputs[channel - 3].mix[index]
                      : image.danceOutputs[channel - 3].mix[index];
}

int LUnitControl::GetDelay(DelayLine line) const {
    const int delayCode = ToInt(line);
    const DelayTarget* d = FindDelay(delayCode);
    if (!d) return 0;
    const OutputRecord& o = image.voiceOutputs[d->out];
    return d->b ? o.delayB : o.delayA;
}

CompValues LUnitControl::GetComp(ChannelIndex id) const {
    const int channel = ToInt(id);
    if (!IsOutput(channel)) return {};
    const OutputRecord& o = image.voiceOutputs[channel - 3];
    return {o.compRatio, o.compAttack, o.compRelease, o.compThreshold};
}

bool LUnitControl::GetPolarity(ChannelIndex id) const {
    const int channel = ToInt(id);
    if (IsInput(channel)) return image.inputs[channel].polarity != 0;
    if (IsOutput(channel)) return image.voiceOutputs[channel - 3].polarity != 0;
    if (channel == 8) return image.effects.reverbPolarity != 0;
    return false;
}

bool LUnitControl::GetMute(MuteTarget target) const {
    const int muteCode = ToInt(target);
    const int bit = MuteBit(muteCode);
    // The shift binds tighter than the &, so this moves the wanted bit to position 0 and then
    // tests it: 0x0080 with bit 7 gives 1.
    return bit >= 0 && (image.system.muteFlags >> bit & 1);
}

int LUnitControl::GetGate(ChannelIndex id) const {
    const int channel = ToInt(id);
    return IsInput(channel) ? image.inputs[channel].gate : 0;
}

BandValue LUnitControl::DefaultBand(ChannelIndex id, int band) {
    // Built on the first call and kept for later ones. It has no host, and its outputs come from
    // the voice set even while the live model uses the dance set.
    static const LUnitControl defaults; // default image, voice set
    return defaults.GetBand(id, band);
}

// --- preset table -------------------------------------------------------------------------

void LUnitControl::SetPresetSlotFlags(std::span<const uint8_t> flags) {
    // Only the value 255 marks a slot as used. Slots past the end of a short list are cleared:
    // {255, 0} leaves slot 0 used and the other fifteen free.
    for (size_t i = 0; i < presetSlotUsed.size(); ++i)
        presetSlotUsed[i] = (i < flags.size() && flags[i] == 255) ? 1 : 0;
    Changed(ParamFamily::PresetTable);
}

void LUnitControl::SetPresetName(std::span<const uint8_t> name) {
    // Copies at most seven bytes. A shorter name replaces only the start of the field, and the
    // remaining characters stay as they were.
    std::memcpy(image.presetName, name.data(), std::min<size_t>(name.size(), 7));
    Changed(ParamFamily::PresetName);
}

void LUnitControl::ResetPresetNames() {
    if (!host_) return;
    for (int n = 1; n <= 16; ++n)
        host_->PresetListNameChanged(n, "Default");
}

// Builds a name of exactly seven characters from the bytes after the first. Zero bytes stay
// spaces: {5, 'A', 0, 'B'} gives "A B" followed by four spaces. The name is passed to the host and
// not kept in the model.
void LUnitControl::SetPresetListName(int number, std::span<const uint8_t> payload) {
    std::string name(7, ' ');
    for (size_t i = 0; i < 7 && i + 1 < payload.size(); ++i)
        if (payload[i + 1] != 0) name[i] = char(payload[i + 1]);
    if (host_ && number >= 1 && number <= 16) host_->PresetListNameChanged(number, name);
}

// --- whole-image operations ---------------------------------------------------------------

void LUnitControl::ResetToDefaults() {
    image = kDefaultImage;
    AnnounceReset();
}

// Tells no observer, so a caller that shows these flags has to announce the change itself.
void LUnitControl::ClearBypassFlags() {
    std::memset(bandBypass, 0, sizeof bandBypass);
    std::memset(effectBandBypass, 0, sizeof effectBandBypass);
    std::memset(danceBandBypass, 0, sizeof danceBandBypass);
}

// The first byte is the block number and the rest is data, placed at number times 50. Block 2
// starts at byte 100; block 31 starts at 1550 and fills the buffer to its end at 1600.
void LUnitControl::StoreUploadBlock(std::span<const uint8_t> payload) {
    if (payload.empty()) return;
    const size_t at = size_t(payload[0]) * kUploadBlockSize;
    // This has to come before the subtraction below, which is unsigned and would wrap to a huge
    // length if the start lay past the end.
    if (at >= uploadBuffer.size()) return; // bytes that do not fit are dropped
    const size_t n = std::min(payload.size() - 1, uploadBuffer.size() - at);
    std::memcpy(uploadBuffer.data() + at, payload.data() + 1, n);
}

void LUnitControl::ParseUploadedImage(std::span<const uint8_t> payload) {
    StoreUploadBlock(payload);
    // Block 31 is the last of the 32, so lower numbers are only collected. It must arrive after
    // the others, because the buffer is copied as it stands at that moment.
    if (payload.empty() || payload[0] <= 30) return;
    // Starts at byte 1, so the first byte of the image keeps its present value.
    std::memcpy(image.Bytes().data() + 1, uploadBuffer.data() + 1, kImageSize - 1);
    AnnounceReset();
}

void LUnitControl::StorePresetRecord(int number, std::span<const uint8_t> payload) {
    StoreUploadBlock(payload);
    // A record needs 1572 bytes, and blocks 0 to 30 cover only 1550, so it is complete only with
    // block 31.
    if (payload.empty() || payload[0] <= 30) return;
    if (number < 1 || number > kPresetRecordCount) return;
    const size_t marker = size_t(number - 1) * kPresetRecordSize;
    presetRecords[marker] = uint8_t(number);
    // Record 2 has its number at byte 1572 and its data at 1573..3144, where 3144 is also the
    // place for the number of record 3. Storing records in ascending order therefore leaves every
    // number intact.
    std::memcpy(presetRecords.data() + marker + 1, uploadBuffer.data(), kPresetRecordSize);
}

std::span<const uint8_t, kPresetRecordSize> LUnitControl::PresetRecord(int number) const {
    // A number out of range gives the nearest record, not an error. The result is a view into
    // presetRecords, so it must not outlive the model and changes when the record is stored again.
    const int n = std::clamp(number, 1, kPresetRecordCount);
    return std::span<const uint8_t, kPresetRecordSize>(
        presetRecords.data() + size_t(n - 1) * kPresetRecordSize, kPresetRecordSize);
}

void LUnitControl::StoreSystemBlock(std::span<const uint8_t> payload) {
    // Takes at most the 19 bytes the block holds; a shorter payload leaves the rest unchanged. No
    // observer is told.
    std::memcpy(systemBlock.data(), payload.data(), std::min(payload.size(), systemBlock.size()));
}

// Replaces the whole effect record, then sends its values one by one. SendAlways gets the sequence
// out even during a refresh, and appending keeps the messages in this order. A number outside the
// table does nothing.
void LUnitControl::ApplyTemplate(int number) {
    if (number < 0 || number >= kTemplateCount) return;
    EffectRecord& fx = image.effects;
    fx = kTemplates[number];
    AnnounceReset();
    const uint8_t a = Addr();
    for (int band = 0; band < 5; ++band)
        SendAlways(
            CM_MCS_PEQ(a, 7, band, fx.echoSlots[band].GainFreq(), fx.echoSlots[band].QType()),
            true);
    for (int band = 0; band < 5; ++band)
        SendAlways(
            CM_MCS_PEQ(a, 8, band, fx.reverbSlots[band].GainFreq(), fx.reverbSlots[band].QType()),
            true);
    SendAlways(CM_MCS_VOL_PERCENT(a, 7, fx.effectVolume), true);
    SendAlways(CM_MCS_LIMIT(a, 7, fx.effectLimit), true);
    // Ahead of the two echo messages, because the box resets its echo delays and repeats when it
    // receives a new type.
    SendAlways(CM_MCS_CMD(a, Cmd::EchoType, fx.echoType), true);
    SendAlways(CM_MCS_ECHO2(a, fx.echoDelayB, fx.echoRepeatB, fx.echoStereo), true);
    SendAlways(
        CM_MCS_ECHO(a, fx.echoPreDelay, fx.echoDelayA, fx.echoRepeatA, fx.echoLevel, fx.echoDirect),
        true);
    SendAlways(CM_MCS_RVB_PREDLY(a, fx.reverbPreDelay), true);
    SendAlways(CM_MCS_RVB_TIME(a, fx.reverbTime), true);
    SendAlways(CM_MCS_RVB(a, fx.reverbLevel), true);
    SendAlways(CM_MCS_RVB_EXCITER(a, fx.reverbExciter), true);
    SendAlways(CM_MCS_RVB_STEREO(a, fx.reverbSpace), true);
    SendAlways(CM_MCS_RVB_REFLECT(a, fx.reverbReflect), true);
}

} // namespace kv90
