// Moving a whole parameter set between the model, a preset body and the box.
#include "model/LUnitControl.h"

#include <cstring>

namespace kv90 {

namespace {

// Bands sent per output, in the voice set and the dance set alike; the counts match kBandCount for
// channels 3 to 6.
constexpr int kVoiceBands[4] = {9, 6, 5, 6}; // Out1..Out4
// Out1 and Out4 have two delays each, so they need codes of their own, in the order delayA,
// delayB. Out2 and Out3 have one and use their channel numbers 4 and 5.
constexpr int kOut1DelayCodes[2] = {9, 10};
constexpr int kOut4DelayCodes[2] = {11, 12};

// p must point into im. The result counts from image byte 0, so the first voice output gives 704.
size_t OffsetIn(const UnitImage& im, const void* p) {
    return size_t(static_cast<const uint8_t*>(p) - im.Bytes().data());
}

} // namespace

// Copies image bytes 1 to 1565 and then flattens the bypassed bands in that copy only: the body
// stores them without effect while the model keeps their settings.
Bytes LUnitControl::BuildPresetBody() {
    // The body never carries the all-mute state; the model loses it too.
    image.system.muteFlags = image.system.muteFlags & ~1u;

    const auto src = image.Bytes();
    Bytes body(src.begin() + 1, src.begin() + 1 + kPresetBodySize);
    auto flatten = [&](const FilterSlot& slot, uint8_t bypass) {
        if (!bypass) return;
        // The body starts at image byte 1, hence the minus 1: inputs[0].slots[1] lies at image
        // byte 14 and so at body byte 13.
        const size_t at = OffsetIn(image, &slot) - 1;
        // Gain 120 is 0 dB and type 0 (the byte at +5) a peak band, so the band does nothing. Its
        // frequency and q stay as they were.
        body[at] = 120;
        body[at + 1] = 0;
        body[at + 5] = 0;
    };
    for (int ch = 0; ch < 3; ++ch)
        for (int s = 0; s < kInputSlots; ++s)
            flatten(image.inputs[ch].slots[s], bandBypass[ch][s]);
    for (int o = 0; o < 4; ++o)
        for (int s = 0; s < kOutputSlots; ++s) {
            // Rows 0 to 2 of bandBypass belong to the inputs, so the voice outputs start at row 3;
            // the dance set has its own flags, counted from 0.
            flatten(image.voiceOutputs[o].slots[s], bandBypass[3 + o][s]);
            flatten(image.danceOutputs[o].slots[s], danceBandBypass[o][s]);
        }
    for (int s = 0; s < kEffectSlots; ++s) {
        flatten(image.effects.echoSlots[s], effectBandBypass[0][s]);
        flatten(image.effects.reverbSlots[s], effectBandBypass[1][s]);
    }
    return body;
}

// Takes the body into the model and sends it on as commands in a fixed order. A short body returns
// false before anything is changed or sent; bytes past kPresetBodySize are ignored. Values are not
// range checked here: DecodePresetFile does that for files.
bool LUnitControl::ApplyPresetBody(std::span<const uint8_t> body) {
    if (body.size() < kPresetBodySize) return false;
    const uint8_t a = Addr();
    auto send = [&](const LCmd& m) { SendAlways(m, true); };
    auto sendBand = [&](int ch, int band, const FilterSlot& s) {
        send(CM_MCS_PEQ(a, ch, band, s.GainFreq(), s.QType()));
    };
    auto sendOut3Cuts = [&](const FilterSlot* slots) {
        const FilterSlot& lo = slots[kOut3LowCutSlot];
        const FilterSlot& hi = slots[kOut3HighCutSlot];
        send(CM_MCS_HIGH_PASS(a, 5, lo.freq, lo.type));
        send(CM_MCS_LOW_PASS(a, 5, hi.freq, hi.type));
    };

    // 1. All mute on while the set goes over.
    ClearBypassFlags();
    // Done before the copy below, so that the body's muteFlags (image byte 1548) replace whatever
    // this leaves in the model.
    SetMute(MuteTarget::All, true);

    // Image bytes 1..1559 come from the body; workingStatus, the reserved words and
    // eqBypassMask keep their model values. The name goes out with the 7 bytes that follow
    // it in the model as they stood before the body was taken.
    uint8_t nameSource[14];
    std::memcpy(nameSource, body.data(), 7);
    // Image bytes 8 to 14 are slot 0 of inputs[0] and the first byte of slot 1. The next copy
    // overwrites them, so they must be saved first.
    std::memcpy(nameSource + 7, image.Bytes().data() + 8, 7);
    std::memcpy(image.Bytes().data() + 1, body.data(), 1559);
    // Kept aside because the voice and dance steps overwrite the model's hiMode; step 11 puts it
    // back.
    const uint16_t bodyHiMode = image.system.hiMode;

    // 2. Name.
    send(CM_MCS_PRESETNAME(a, std::span<const uint8_t, 14>(nameSource)));

    // 3. Inputs.
    for (int k = 0; k < 3; ++k) {
        const InputRecord& in = image.inputs[k];
        for (int band = 0; band < kBandCount[k]; ++band)
            sendBand(k, band, in.slots[band]);
        // A cut slot uses only its frequency and its type, which is a slope code here, so it goes
        // out as a high pass and not as a band.
        const FilterSlot& cut = in.slots[k == 2 ? kMusicLowCutSlot : kMicLowCutSlot];
        send(CM_MCS_HIGH_PASS(a, k, cut.freq, cut.type));
        send(CM_MCS_AUTO_MUTE(a, k, in.gate));
        if (k < 2) {
            send(CM_MCS_BBE_XOVER(a, k, in.exciterLowGain, in.exciterLowFreq, kExciterBandCodes[0]));
            send(CM_MCS_BBE_XOVER(a, k, in.exciterHighGain, in.exciterHighFreq, kExciterBandCodes[1]));
            send(CM_MCS_MIC_EXCITER(a, k, in.exciterMode));
        } else {
            send(CM_MCS_BBE_XOVER(a, 2, in.exciterLowGain, in.exciterLowFreq, kBbeBandCodes[0]));
            send(CM_MCS_BBE_XOVER(a, 2, in.exciterHighGain, in.exciterHighFreq, kBbeBandCodes[1]));
            send(CM_MCS_BBE(a, in.exciterMode));
        }
        send(CM_MCS_GAIN(a, k, in.gain));
        send(CM_MCS_LIMIT(a, k, in.limit));
        if (k < 2) {
            send(CM_MCS_POLARITY(a, k, in.polarity));
            send(CM_MCS_FBT(a, k, in.fbtLevel));
        } else {
            send(CM_MCS_IN_SEL(a, in.musicSource));
            send(CM_MCS_PRE_GAIN(a, 0, in.dvdGain));
            send(CM_MCS_PRE_GAIN(a, 1, in.bgmGain));
        }
    }

    // 4, 5. Voice set.
    image.system.hiMode = uint16_t(HiMode::Voice);
    // The band and mix commands name a channel but not a set, so the mode sent first is what tells
    // voice from dance. It must stay ahead of the output loop.
    send(CM_MCS_CMD(a, Cmd::HiMode, 1));
    for (int o = 0; o < 4; ++o) {
        const int ch = 3 + o;
        const OutputRecord& out = image.voiceOutputs[o];
        for (int band = 0; band < kVoiceBands[o]; ++band)
            sendBand(ch, band, out.slots[band]);
        if (ch == 5) sendOut3Cuts(out.slots);
        for (int i = 0; i < 4; ++i)
            send(CM_MCS_BAL(a, ch, i, out.mix[i]));
        send(CM_MCS_COMP(a, ch, out.compRatio, out.compAttack, out.compRelease, out.compThreshold));
        send(CM_MCS_POLARITY(a, ch, out.polarity));
        if (o == 0 || o == 3) {
            const int* codes = o == 0 ? kOut1DelayCodes : kOut4DelayCodes;
            send(CM_MCS_DELAY(a, codes[0], out.delayA));
            send(CM_MCS_DELAY(a, codes[1], out.delayB));
        } else {
            send(CM_MCS_DELAY(a, o == 1 ? 4 : 5, out.delayA));
        }
        if (ch == 5) send(CM_MCS_AGC(a, out.agc));
    }

    // 6. Echo.
    const EffectRecord& fx = image.effects;
    // Channels 7 and 8 carry the echo and reverb bands; 5 of the 8 slots in each array are sent.
    for (int band = 0; band < kBandCount[7]; ++band)
        sendBand(7, band, fx.echoSlots[band]);
    send(CM_MCS_ECHO2(a, fx.echoDelayB, fx.echoRepeatB, fx.echoStereo));
    send(CM_MCS_ECHO(a, fx.echoPreDelay, fx.echoDelayA, fx.echoRepeatA, fx.echoLevel,
                     fx.echoDirect));
    send(CM_MCS_CMD(a, Cmd::EchoType, fx.echoType));

    // 7. Reverb and effect return.
    for (int band = 0; band < kBandCount[8]; ++band)
        sendBand(8, band, fx.reverbSlots[band]);
    send(CM_MCS_RVB_PREDLY(a, fx.reverbPreDelay));
    send(CM_MCS_RVB_TIME(a, fx.reverbTime));
    send(CM_MCS_RVB(a, fx.reverbLevel));
    send(CM_MCS_RVB_EXCITER(a, fx.reverbExciter));
    send(CM_MCS_POLARITY(a, 8, fx.reverbPolarity));
    send(CM_MCS_RVB_STEREO(a, fx.reverbSpace));
    send(CM_MCS_RVB_REFLECT(a, fx.reverbReflect));
    send(CM_MCS_VOL_PERCENT(a, 7, fx.effectVolume));
    send(CM_MCS_LIMIT(a, 7, fx.effectLimit));

    // 8, 9. Dance set.
    image.system.hiMode = uint16_t(HiMode::Dance);
    // From here the same commands fill the dance set. Its records hold only slots and mix, so
    // compressor, polarity, delays and AGC went out once, with the voice set.
    send(CM_MCS_CMD(a, Cmd::HiMode, 2));
    for (int o = 0; o < 4; ++o) {
        const int ch = 3 + o;
        const OutputEqRecord& out = image.danceOutputs[o];
        for (int band = 0; band < kVoiceBands[o]; ++band)
            sendBand(ch, band, out.slots[band]);
        if (ch == 5) sendOut3Cuts(out.slots);
        for (int i = 0; i < 4; ++i)
            send(CM_MCS_BAL(a, ch, i, out.mix[i]));
    }

    // 10. Mutes: each code with its bit as it stands in the flags word.
    const SystemRecord& sys = image.system;
    const uint16_t mute = sys.muteFlags;
    send(CM_MCS_MUTE(a, ToInt(MuteTarget::All), mute & 1));
    const int lowCodes[5][2] = {{3, 8}, {4, 16}, {5, 32}, {6, 64}, {10, 128}};
    // The masked bit goes out unshifted, while code 12 gets 0 or 1: flags 0x110 send 16 with code
    // 4 and 1 with code 12.
    for (const auto& [code, mask] : lowCodes)
        send(CM_MCS_MUTE(a, code, mute & mask));
    send(CM_MCS_MUTE(a, 12, (mute >> 8) & 1));

    // 11. System.
    image.system.hiMode = bodyHiMode;
    send(CM_MCS_CMD(a, Cmd::HiMode, bodyHiMode));
    send(CM_MCS_CMD(a, Cmd::MicEqBypass, sys.micEqBypass));
    send(CM_MCS_CMD(a, Cmd::MicRouting, sys.micLink != 0 ? 4 : 3));
    send(CM_MCS_VOL_PERCENT(a, 0, sys.micVolume));
    send(CM_MCS_LIMIT(a, 0, sys.micLimit));

    // 12. All mute off.
    SetMute(MuteTarget::All, false);
    // Comes last, when the model holds the whole new set and hiMode is back to the body's value.
    AnnounceReset();
    return true;
}

} // namespace kv90
