// The box's 1568-byte parameter image, laid out byte for byte as the box keeps it.
//
// Every member has alignment 1 (bytes and little-endian words held as two bytes), so the
// records carry no padding on any host and an image is a plain byte copy of the box's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace kv90 {

// An unsigned 16-bit little-endian word stored as two bytes.
struct Le16 {
    uint8_t lo = 0;
    uint8_t hi = 0;

    constexpr operator uint16_t() const { return uint16_t(lo | (hi << 8)); }
    constexpr Le16& operator=(unsigned v) {
        lo = uint8_t(v & 0xFF);
        hi = uint8_t((v >> 8) & 0xFF);
        return *this;
    }
};

// One equaliser band or cut filter.
struct FilterSlot {
    Le16 gain;    // 120 = 0 dB, 0.1 dB per step; unused in cut slots
    Le16 freq;    // frequency index 0..300
    uint8_t q;    // bandwidth index 0..100; unused in cut slots
    uint8_t type; // BandType in band slots, SlopeCode in cut slots

    // The two halves as the band editors hand them over.
    constexpr uint32_t GainFreq() const {
        return uint32_t(uint16_t(gain)) | uint32_t(uint16_t(freq)) << 16;
    }
    constexpr uint16_t QType() const { return uint16_t(q | (type << 8)); }
    constexpr void Set(uint32_t gainFreq, uint16_t qType) {
        gain = gainFreq & 0xFFFF;
        freq = gainFreq >> 16;
        q = uint8_t(qType & 0xFF);
        type = uint8_t(qType >> 8);
    }
};

enum class BandType : uint8_t { Peak, LowShelf, HighShelf, LowCut, HighCut, Allpass1, Allpass2 };
// 0 = cut filter off; 1..10 = the slope list.
using SlopeCode = uint8_t;
inline constexpr int kSlopeCodeMax = 10;
enum class HiMode : uint16_t { Auto = 0, Voice = 1, Dance = 2 };

inline constexpr int kInputSlots = 34;
inline constexpr int kOutputSlots = 12;
inline constexpr int kEffectSlots = 8;

struct InputRecord {
    FilterSlot slots[kInputSlots];
    Le16 gate;
    Le16 exciterLowGain;
    Le16 exciterLowFreq;
    Le16 exciterHighGain;
    Le16 exciterHighFreq;
    Le16 exciterMode;
    Le16 gain;
    Le16 limit;
    Le16 polarity;
    Le16 fbtLevel;
    Le16 keyShift;
    Le16 musicSource;
    Le16 dvdGain;
    Le16 bgmGain;
};

struct OutputRecord { // voice set
    FilterSlot slots[kOutputSlots];
    Le16 mix[4]; // mic, music, echo, reverb
    Le16 compRatio;
    Le16 compAttack;
    Le16 compRelease;
    Le16 compThreshold;
    Le16 reserved;
    Le16 polarity;
    Le16 delayA;
    Le16 delayB;
    Le16 agc;
};

struct OutputEqRecord { // dance set
    FilterSlot slots[kOutputSlots];
    Le16 mix[4];
};

struct EffectRecord {
    FilterSlot echoSlots[kEffectSlots];
    Le16 echoPreDelay;
    Le16 echoDelayA;
    Le16 echoDelayB;
    Le16 echoRepeatA;
    Le16 echoRepeatB;
    Le16 echoLevel;
    Le16 echoDirect;
    Le16 echoType;
    Le16 echoStereo;
    FilterSlot reverbSlots[kEffectSlots];
    Le16 reverbPreDelay;
    Le16 reverbSpace;
    Le16 reverbExciter;
    Le16 reverbReflect;
    Le16 reverbLevel;
    Le16 reverbTime;
    Le16 reverbPolarity;
    Le16 effectVolume;
    Le16 effectLimit;
};

struct SystemRecord {
    Le16 muteFlags;
    Le16 hiMode;
    Le16 micEqBypass;
    Le16 micLink;
    Le16 micVolume;
    Le16 micLimit;
    Le16 workingStatus;
    Le16 reserved[2];
    Le16 eqBypassMask;
};

struct UnitImage {
    uint8_t first;
    char presetName[7];
    InputRecord inputs[3];
    OutputRecord voiceOutputs[4];
    EffectRecord effects;
    OutputEqRecord danceOutputs[4];
    SystemRecord system;

    std::span<uint8_t, 1568> Bytes() {
        return std::span<uint8_t, 1568>(reinterpret_cast<uint8_t*>(this), 1568);
    }
    std::span<const uint8_t, 1568> Bytes() const {
        return std::span<const uint8_t, 1568>(reinterpret_cast<const uint8_t*>(this), 1568);
    }
};

inline constexpr size_t kImageSize = 1568;

static_assert(sizeof(FilterSlot) == 6);
static_assert(sizeof(InputRecord) == 232);
static_assert(sizeof(OutputRecord) == 98);
static_assert(sizeof(OutputEqRecord) == 80);
static_assert(sizeof(EffectRecord) == 132);
static_assert(sizeof(SystemRecord) == 20);
static_assert(sizeof(UnitImage) == kImageSize);
static_assert(alignof(UnitImage) == 1);
static_assert(std::is_trivially_copyable_v<UnitImage> && std::is_standard_layout_v<UnitImage>);
static_assert(offsetof(UnitImage, presetName) == 1);
static_assert(offsetof(UnitImage, inputs) == 8);
static_assert(offsetof(UnitImage, voiceOutputs) == 704);
static_assert(offsetof(UnitImage, effects) == 1096);
static_assert(offsetof(UnitImage, danceOutputs) == 1228);
static_assert(offsetof(UnitImage, system) == 1548);
static_assert(offsetof(InputRecord, gate) == 204 && offsetof(InputRecord, bgmGain) == 230);
static_assert(offsetof(OutputRecord, mix) == 72 && offsetof(OutputRecord, agc) == 96);
static_assert(offsetof(EffectRecord, echoPreDelay) == 48 &&
              offsetof(EffectRecord, reverbSlots) == 66);
static_assert(offsetof(EffectRecord, effectLimit) == 130);
static_assert(offsetof(SystemRecord, eqBypassMask) == 18);

// The built-in default image: every value the box starts with, every other byte 0.
extern const UnitImage kDefaultImage;

// Channel layout helpers.
inline constexpr int kChannelCount = 9; // InA, InB, InC, Out1..Out6
inline constexpr const char* kChannelSuffix[kChannelCount] = {
    "InA", "InB", "InC", "Out1", "Out2", "Out3", "Out4", "Out5", "Out6"};
// Number of equaliser bands each channel shows.
inline constexpr int kBandCount[kChannelCount] = {20, 20, 10, 9, 6, 5, 6, 5, 5};
inline constexpr int kMicLowCutSlot = 21;
inline constexpr int kMusicLowCutSlot = 11;
inline constexpr int kOut3LowCutSlot = 6;
inline constexpr int kOut3HighCutSlot = 7;

} // namespace kv90
