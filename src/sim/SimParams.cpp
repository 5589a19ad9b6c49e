/*
 * Carries parameter commands into the working image. Apply first turns away codes that are not
 * parameter commands and payloads shorter than MinPayload, which is what lets the code after it
 * index the payload directly. Cases that test a channel, slot or mode number skip the command when
 * it does not fit. The rest goes to a model setter or to one of four helpers, which merge with the
 * old value or write image fields themselves. The chosen test signal goes to testSignal_, not to
 * the image.
 */
#include "SimParams.h"

#include <algorithm>

namespace kv90 {

namespace {

bool IsInput(int ch) {
    return ch >= 0 && ch <= 2;
}
bool IsOutput(int ch) {
    return ch >= 3 && ch <= 6;
}

// Channels 0 to 2 are inputs, 3 to 6 outputs, 7 and 8 effects. Any other number gives 0, so the
// slot test in Apply fails for it whatever slot is asked for.
int SlotCount(int channel) {
    if (IsInput(channel)) return kInputSlots;
    if (IsOutput(channel)) return kOutputSlots;
    if (channel == 7 || channel == 8) return kEffectSlots;
    return 0;
}

// Smallest payload of each parameter command.
size_t MinPayload(uint8_t code) {
    // Each size covers the highest index its case reads: Comp reads words at 1, 3, 5 and 7, so its
    // last byte is 8 and it needs 9. A case that starts to read further needs a larger size here,
    // because span indexing is not checked.
    switch (code) {
    case Code::Comp:
        return 9;
    case Code::Peq:
        return 8;
    case Code::Echo:
        return 10;
    case Code::Echo2:
        return 6;
    case Code::BbeXover:
        return 5;
    case Code::LowPass:
    case Code::HighPass:
        return 4;
    case Code::Gain:
    case Code::Delay:
    case Code::Bal:
        return 3;
    case Code::Mute:
    case Code::Polarity:
    case Code::Limit:
    case Code::WorkMode:
    case Code::AutoMute:
    case Code::VolPercent:
    case Code::Fbt:
    case Code::PreGain:
    case Code::MicExciter:
    case Cmd::ChannelEqBypass:
        return 2;
    case Code::DspThousand:
    case Code::WriteDspDir:
    case Code::EchoFbEq:
        return 0; // acknowledged, nothing of the image
    default:
        return 1;
    }
}

} // namespace

// host_ is declared before model_, so it already exists when the model is constructed with its
// address.
SimParams::SimParams() : model_(&host_) {}

bool SimParams::IsParameterCode(uint8_t code) {
    switch (code) {
    case Code::DspThousand:
    case Code::WriteDspDir:
    case Code::InSel:
    case Code::Echo2:
    case Code::EchoFbEq:
    case Cmd::HiMode:
    case Cmd::MicEqBypass:
    case Cmd::MicRouting:
    case Cmd::EchoStereo:
    case Cmd::EchoType:
    case Cmd::ChannelEqBypass:
    case Code::RvbPreDelay:
    case Code::RvbTime:
    case Code::VolPercent:
    case Code::Fbt:
    case Code::RvbStereo:
    case Code::RvbExciter:
    case Code::RvbReflect:
    case Code::PreGain:
    case Code::Bbe:
    case Code::MicExciter:
    case Code::BbeXover:
        return true;
    default:
        // The range holds four numbers that are not parameter commands. A code accepted here
        // without a case in Apply reaches its default and changes nothing.
        return code >= Code::Comp && code <= Code::AutoMute && code != 58 && code != 64 &&
               code != 65 && code != 66;
    }
}

void SimParams::Apply(uint8_t code, std::span<const uint8_t> p) {
    if (!IsParameterCode(code) || p.size() < MinPayload(code)) return;
    // Only codes with a minimum of 0 can arrive here empty, and they end in the default case, so
    // -1 never selects a channel.
    const int ch = p.empty() ? -1 : p[0];
    switch (code) {
    case Code::InSel:
        if (p[0] <= 4) model_.SetMusicSource(p[0]);
        break;
    case Code::Comp:
        if (IsOutput(ch))
            model_.SetComp(ChannelIndex(ch), PayloadWord(p, 1), PayloadWord(p, 3), PayloadWord(p, 5), PayloadWord(p, 7));
        break;
    case Code::LowPass:
    case Code::HighPass:
        ApplyCut(code, p);
        break;
    case Code::Peq:
        // The low word of the band value comes from bytes 2 and 3, the high word from bytes 4 and
        // 5: 2C 01 E8 03 gives 0x012C and 0x03E8, joined as 0x03E8012C. Bytes 6 and 7 join the
        // same way, low byte first.
        if (p[1] < SlotCount(ch))
            model_.SetBand(ChannelIndex(ch), p[1], PayloadWord(p, 2) | (uint32_t(PayloadWord(p, 4)) << 16),
                           uint16_t(p[6] | (p[7] << 8)), false, false);
        break;
    case Code::Gain:
        if (IsInput(ch)) model_.SetGain(ChannelIndex(ch), PayloadWord(p, 1));
        break;
    case Code::Mute:
        model_.SetMute(MuteTarget(p[0]), p[1] != 0);
        break;
    case Code::Polarity:
        if (ch <= 8) model_.SetPolarity(ChannelIndex(ch), p[1] != 0 ? 1 : 0);
        break;
    case Code::Limit:
        if (ch <= 2 || ch == 7) model_.SetLimit(ChannelIndex(ch), p[1]);
        break;
    case Code::Delay:
        model_.SetDelay(DelayLine(p[0]), PayloadWord(p, 1));
        break;
    case Code::WorkMode:
        // The command needs two payload bytes though just the first is read; a value above 3 keeps
        // the current signal.
        if (p[0] <= 3) testSignal_ = p[0];
        break;
    case Code::Echo:
    case Code::Echo2:
    case Cmd::EchoStereo:
    case Cmd::EchoType:
        ApplyEcho(code, p);
        break;
    case Code::Rvb:
        model_.SetReverbLevel(p[0]);
        break;
    case Code::Agc:
        model_.SetAgc(p[0]);
        break;
    case Code::KeyShift:
        if (p[0] <= 10) model_.SetKeyShift(p[0]);
        break;
    case Code::Bal:
        if (IsOutput(ch) && p[1] < 4) model_.SetMix(ChannelIndex(ch), p[1], p[2]);
        break;
    case Code::AutoMute:
        if (IsInput(ch)) model_.SetGate(ChannelIndex(ch), p[1]);
        break;
    case Code::RvbPreDelay:
        model_.SetReverbPreDelay(p[0]);
        break;
    case Code::RvbTime:
        model_.SetReverbTime(p[0]);
        break;
    case Code::VolPercent:
        if (p[0] == 0 || p[0] == 7) model_.SetVolume(ChannelIndex(p[0]), p[1]);
        break;
    case Code::Fbt:
        if (ch <= 1) model_.SetFbt(ChannelIndex(ch), p[1]);
        break;
    case Code::RvbStereo:
        model_.SetReverbSpace(p[0]);
        break;
    case Code::RvbExciter:
        model_.SetReverbExciter(p[0]);
        break;
    case Code::RvbReflect:
        model_.SetReverbReflect(p[0]);
        break;
    case Code::PreGain:
        if (p[0] <= 1) model_.SetPreGain(p[0], p[1]);
        break;
    case Code::Bbe:
        if (p[0] <= 2) model_.SetBbeMode(p[0]);
        break;
    case Code::MicExciter:
        if (ch <= 1) model_.SetMicExciter(ChannelIndex(ch), p[1]);
        break;
    case Code::BbeXover:
        ApplyExciterBand(p);
        break;
    case Cmd::HiMode:
    case Cmd::MicEqBypass:
    case Cmd::MicRouting:
    case Cmd::ChannelEqBypass:
        ApplySystem(code, p);
        break;
    default:
        break; // direct DSP writes and the echo feedback filters live outside the image
    }
}

// The cut commands carry only frequency and slope; the slot's gain and q bytes stay.
void SimParams::ApplyCut(uint8_t code, std::span<const uint8_t> p) {
    const int ch = p[0];
    const unsigned freq = PayloadWord(p, 1);
    const uint8_t slope = p[3];
    // The names cross over: a high-pass command sets the low cut and a low-pass command the high
    // cut.
    if (code == Code::HighPass) {
        if (!(IsInput(ch) || ch == 5)) return; // only these channels have a low cut
        const BandValue old = model_.GetLowCut(ChannelIndex(ch));
        // Frequency takes the high half and gain keeps the low half: an old 0x0064012C with a new
        // frequency of 80 becomes 0x0050012C. In qType the slope takes the high byte, so q byte
        // 0x0A and slope 2 give 0x020A.
        model_.SetLowCut(ChannelIndex(ch), (old.gainFreq & 0xFFFF) | (uint32_t(freq) << 16),
                         uint16_t((old.qType & 0xFF) | (slope << 8)), false);
    } else {
        if (ch != 5) return; // Out3 alone has a high cut
        const BandValue old = model_.GetHighCut(ChannelIndex(ch));
        model_.SetHighCut(ChannelIndex(ch), (old.gainFreq & 0xFFFF) | (uint32_t(freq) << 16),
                          uint16_t((old.qType & 0xFF) | (slope << 8)));
    }
}

void SimParams::ApplyEcho(uint8_t code, std::span<const uint8_t> p) {
    EffectRecord& e = model_.image.effects;
    switch (code) {
    case Code::Echo:
        e.echoPreDelay = PayloadWord(p, 0);
        e.echoDelayA = PayloadWord(p, 2);
        e.echoRepeatA = PayloadWord(p, 4);
        e.echoLevel = PayloadWord(p, 6);
        e.echoDirect = PayloadWord(p, 8);
        break;
    case Code::Echo2:
        e.echoDelayB = PayloadWord(p, 0);
        e.echoRepeatB = PayloadWord(p, 2);
        e.echoStereo = PayloadWord(p, 4);
        break;
    case Cmd::EchoStereo:
        // A new mode starts from the box's own repeats and delays for it.
        e.echoStereo = p[0];
        // Delays and repeats sent before the mode are lost here, so they have to follow it. Mode 0
        // gets delays of 200, any other 178; pre-delay, level and direct stay.
        e.echoRepeatA = e.echoRepeatB = 60;
        e.echoDelayA = e.echoDelayB = p[0] != 0 ? 178 : 200;
        break;
    case Cmd::EchoType:
        e.echoType = p[0];
        break;
    default:
        break;
    }
}

void SimParams::ApplyExciterBand(std::span<const uint8_t> p) {
    const int ch = p[0];
    const int gain = int8_t(p[1]); // the image keeps the signed byte widened to a word
    const unsigned freq = PayloadWord(p, 2);
    const int band = p[4]; // payload: channel, gain, freq (2 bytes), band
    // Band numbers become slot numbers: for channels 0 and 1, bands 2 and 3 give 0 and 1; for
    // channel 2, band 4 gives 0 and band 1 gives 1. Other pairs are dropped.
    if (ch <= 1 && (band == 2 || band == 3))
        model_.StoreExciterBand(ChannelIndex(ch), band - 2, gain, freq);
    if (ch == 2 && (band == 4 || band == 1)) model_.StoreBbeBand(band == 4 ? 0 : 1, gain, freq);
}

void SimParams::ApplySystem(uint8_t code, std::span<const uint8_t> p) {
    SystemRecord& s = model_.image.system;
    switch (code) {
    case Cmd::HiMode:
        if (p[0] <= 2) model_.SetHiMode(p[0]);
        break;
    case Cmd::MicEqBypass:
        model_.SetMicEqBypass(p[0] != 0 ? 1 : 0);
        break;
    case Cmd::MicRouting:
        // 0..2 copy one microphone over the other; 3 and 4 only separate or link them.
        if (p[0] <= 2)
            model_.CopyMic(p[0]);
        else if (p[0] == 3)
            s.micLink = 0;
        else if (p[0] == 4)
            s.micLink = 1;
        break;
    case Cmd::ChannelEqBypass:
        if (p[0] < kChannelCount) {
            const unsigned bit = 1u << p[0];
            const unsigned mask = s.eqBypassMask;
            // Changes one channel's bit and keeps the others: mask 0101 with channel 1 on becomes
            // 0111, and channel 2 off then gives 0011.
            s.eqBypassMask = p[1] != 0 ? (mask | bit) : (mask & ~bit);
        }
        break;
    default:
        break;
    }
}

} // namespace kv90
