/*
 * Simulates the meters by running source amplitudes through the working image: gains shape the
 * input readings, the microphones feed a bus and its effects, and each output mixes these with the
 * music before it is capped, compressed and muted. Readings depends only on its arguments and the
 * source strengths, with the step standing in for time. LevelReply packs the result and advances
 * step_; CompressorMask runs the same calculation without advancing it.
 */
#include "SimLevels.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kv90 {

namespace {

constexpr double kClip = 2.0; // +6 dBFS, the most a summing output can show

double Percent(unsigned v) {
    return std::min(v, 100u) / 100.0;
}

bool MuteBit(const UnitImage& im, int bit) {
    return (uint16_t(im.system.muteFlags) >> bit) & 1;
}

// Compressor of one output: above the threshold the excess is divided by a ratio that grows
// with the ratio index; 15 is a limiter.
double Compress(double level, const OutputRecord& out, bool* active) {
    const unsigned ratio = out.compRatio;
    // Leaving here for silence also keeps zero away from log10.
    if (ratio == 0 || level <= 0) return level;
    const double thresholdDb = (int(uint16_t(out.compThreshold)) - 80) * 0.5;
    const double db = 20.0 * std::log10(level);
    if (db <= thresholdDb) return level;
    *active = true;
    // At ratio 1 and a stored threshold of 60, the threshold is -10 dB and the factor 2, so a 0 dB
    // level comes out at -5 dB, about 0.56. With 15 the excess all but vanishes.
    const double factor = ratio >= 15 ? 1e9 : 1.0 + ratio;
    return std::pow(10.0, (thresholdDb + (db - thresholdDb) / factor) / 20.0);
}

} // namespace

SimLevels::SimLevels() {
    SetSource(LevelSource::MicA, 0.5);
    SetSource(LevelSource::MicB, 0.35);
    SetSource(LevelSource::Vod, 0.6);
    SetSource(LevelSource::Bgm, 0.45);
}

void SimLevels::SetSource(LevelSource source, double amplitude) {
    if (source == LevelSource::Count) return;
    sources_[size_t(source)] = std::clamp(amplitude, 0.0, kClip);
}

std::array<double, 10> SimLevels::Readings(const UnitImage& im, int testSignal, bool* compActive,
                                           unsigned step) const {
    const double t = step;
    // Voices come and go; music holds steadier.
    const double voiceA = 0.55 + 0.45 * std::sin(t * 0.9);
    // Both voices swing between 0.1 and 1.0; a different rate and phase keep them from moving
    // together.
    const double voiceB = 0.55 + 0.45 * std::sin(t * 0.7 + 1.3);
    const double musicEnv = 0.85 + 0.15 * std::sin(t * 0.37);

    std::array<double, 10> r{};
    const InputRecord* in = im.inputs;
    double micA = 0, micB = 0, music = 0;
    if (testSignal == 0) {
        micA = Source(LevelSource::MicA) * voiceA * Percent(in[0].gain);
        micB = Source(LevelSource::MicB) * voiceB * Percent(in[1].gain);
        const double vod = Source(LevelSource::Vod) * Percent(in[2].dvdGain);
        const double bgm = Source(LevelSource::Bgm) * Percent(in[2].bgmGain);
        double src = 0;
        switch (uint16_t(in[2].musicSource)) {
        case 0:
            // The choice looks at the source's strength, not its gain: VOD with a signal but gain
            // 0 still wins, and the music is silent.
            src = Source(LevelSource::Vod) > 0 ? vod : bgm;
            break;
        case 1:
            src = vod;
            break;
        case 2:
            src = bgm;
            break;
        case 3:
            src = Source(LevelSource::Optical);
            break;
        case 4:
            src = Source(LevelSource::Coax);
            break;
        default:
            break;
        }
        music = src * musicEnv * Percent(in[2].gain);
    }
    r[0] = micA;
    r[1] = micB;
    r[2] = music;
    r[3] = music * 0.92;

    const double micBus = (micA + micB) * Percent(im.system.micVolume);
    const double effect = micBus * Percent(im.effects.effectVolume);
    const double echo = effect * Percent(im.effects.echoLevel);
    const double reverb = effect * Percent(im.effects.reverbLevel);
    const bool voice = uint16_t(im.system.hiMode) == uint16_t(HiMode::Voice);
    const bool allMute = MuteBit(im, 0);
    // Mute bit of each reading of the outputs: Out1 L/R, Out2, Out3, Out4 L/R.
    constexpr int kMuteBit[6] = {3, 7, 4, 5, 6, 8};
    // Index into the image's outputs for each reading; both sides of Out1 and Out4 share one
    // record, and so one compressor flag.
    constexpr int kOutput[6] = {0, 0, 1, 2, 3, 3};
    bool active[4] = {};
    for (int k = 0; k < 6; ++k) {
        const int o = kOutput[k];
        const Le16* mix = voice ? im.voiceOutputs[o].mix : im.danceOutputs[o].mix;
        const double musicSide = (k == 1 || k == 5) ? r[3] : r[2];
        double level = micBus * Percent(mix[0]) + musicSide * Percent(mix[1]) +
                       echo * Percent(mix[2]) + reverb * Percent(mix[3]);
        // A test signal replaces the mix: 3 is a steady 0.5, the others drift between 0.20 and
        // 0.30.
        if (testSignal != 0) level = testSignal == 3 ? 0.5 : 0.25 + 0.05 * std::sin(t * 3.1);
        level = Compress(std::min(level, kClip), im.voiceOutputs[o], &active[o]);
        // Muting comes after the compressor, so a muted output can still report its compressor as
        // active.
        if (allMute || MuteBit(im, kMuteBit[k])) level = 0;
        r[4 + k] = level;
    }
    if (compActive)
        for (int o = 0; o < 4; ++o)
            compActive[o] = active[o];
    return r;
}

std::array<uint8_t, 3> SimLevels::EncodeLevel(double linear) {
    // Written as a negation so that NaN also counts as silence.
    if (!(linear > 0)) return {0xFF, 0xFF, 0xFF};
    // For example, 0.75 is 0x3F400000 and goes out as 40 3F 00.
    const uint32_t bits = std::bit_cast<uint32_t>(float(linear));
    // The reading is the float's upper three bytes, sent as byte 2, byte 3, byte 1.
    return {uint8_t(bits >> 16), uint8_t(bits >> 24), uint8_t(bits >> 8)};
}

Bytes SimLevels::LevelReply(const UnitImage& image, int testSignal) {
    bool active[4] = {};
    const auto readings = Readings(image, testSignal, active, step_++);
    Bytes p(kReplySize, 0);
    for (size_t k = 0; k < readings.size(); ++k) {
        const auto b = EncodeLevel(readings[k]);
        // Ten readings of three bytes fill bytes 9 to 38, just ahead of the compressor mask in
        // byte 39.
        std::copy(b.begin(), b.end(), p.begin() + 9 + 3 * k);
    }
    for (int o = 0; o < 4; ++o)
        if (active[o]) p[39] |= uint8_t(1u << o);
    p[40] = InputFlags();
    p[41] = uint8_t(uint16_t(image.inputs[2].keyShift));
    p[42] = networkModule_ ? 1 : 0;
    p[43] = factoryLocked_ ? 1 : 0;
    return p;
}

uint8_t SimLevels::CompressorMask(const UnitImage& image, int testSignal) const {
    bool active[4] = {};
    // step_ already stands for the next level reply, so the mask goes with that one rather than
    // the last.
    Readings(image, testSignal, active, step_);
    uint8_t mask = 0;
    for (int o = 0; o < 4; ++o)
        if (active[o]) mask |= uint8_t(1u << o);
    return mask;
}

uint8_t SimLevels::InputFlags() const {
    uint8_t flags = 0;
    if (Source(LevelSource::Vod) > 0) flags |= 2;
    if (Source(LevelSource::Bgm) > 0) flags |= 4;
    return flags;
}

} // namespace kv90
