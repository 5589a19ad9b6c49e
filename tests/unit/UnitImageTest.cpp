// The built-in default image against the box's factory values, byte for byte where it matters.
#include "model/UnitImage.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace kv90;

namespace {
// Image words are little-endian, low byte first. The default compRelease at 704 + 84 is stored as
// 0xF3 0x01 and reads back as 243 + 256 = 499. Two bytes are read, so offset + 1 must still lie
// within the image.
uint16_t Word(size_t offset) {
    const auto b = kDefaultImage.Bytes();
    return uint16_t(b[offset] | b[offset + 1] << 8);
}
} // namespace

// The offsets are literals, a block start plus a place within the block, and don't come from the
// struct's members. A member that moves therefore shows up as a wrong value here. Inputs start 232
// bytes apart (8, 240, 472), voice outputs 98 apart (704, 802, 900, 998).
TEST(DefaultImage, WordsAtTheirImageOffsets) {
    struct Case {
        size_t offset;
        uint16_t value;
        const char* what;
    };
    const Case cases[] = {
        {8 + 204, 0, "InA gate"},
        {8 + 206, 2, "InA exciterLowGain"},
        {8 + 208, 70, "InA exciterLowFreq"},
        {8 + 212, 225, "InA exciterHighFreq"},
        {8 + 216, 80, "InA gain"},
        {240 + 216, 80, "InB gain"},
        {240 + 222, 2, "InB fbtLevel"},
        {472 + 206, 10, "InC exciterLowGain"},
        {472 + 208, 57, "InC exciterLowFreq"},
        {472 + 210, 14, "InC exciterHighGain"},
        {472 + 212, 242, "InC exciterHighFreq"},
        {472 + 216, 0, "InC gain"},
        {472 + 218, 100, "InC limit"},
        {472 + 224, 5, "InC keyShift"},
        {472 + 228, 100, "InC dvdGain"},
        {472 + 230, 100, "InC bgmGain"},
        {704 + 72, 90, "Out1 mix mic"},
        {900 + 72, 0, "Out3 mix mic"},
        {900 + 74, 90, "Out3 mix music"},
        {900 + 78, 0, "Out3 mix reverb"},
        {704 + 80, 7, "compRatio"},
        {704 + 82, 49, "compAttack"},
        {704 + 84, 499, "compRelease"},
        {998 + 86, 220, "compThreshold"},
        {998 + 88, 90, "reserved"},
        {1144, 5, "echoPreDelay"},
        {1146, 210, "echoDelayA"},
        {1148, 210, "echoDelayB"},
        {1150, 50, "echoRepeatA"},
        {1154, 75, "echoLevel"},
        {1156, 65, "echoDirect"},
        {1210, 25, "reverbPreDelay"},
        {1214, 36, "reverbExciter"},
        {1216, 15, "reverbReflect"},
        {1218, 20, "reverbLevel"},
        {1220, 121, "reverbTime"},
        {1224, 50, "effectVolume"},
        {1226, 100, "effectLimit"},
        {1388 + 72, 0, "Out3 dance mix mic"},
        {1228 + 78, 90, "Out1 dance mix reverb"},
        {1548, 0, "muteFlags"},
        {1550, 1, "hiMode"},
        {1554, 1, "micLink"},
        {1558, 100, "micLimit"},
        {1566, 0, "eqBypassMask"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Word(c.offset), c.value) << c.what;
    // The name starts at image byte 1 and fills seven bytes up to the first slot at byte 8. memcmp
    // takes in the three trailing spaces and expects no terminating zero.
    EXPECT_EQ(kDefaultImage.Bytes()[0], 0);
    EXPECT_EQ(std::memcmp(kDefaultImage.presetName, "KTV1   ", 7), 0);
}

// A slot takes six bytes: gain word, frequency word, q byte, type byte. Slot n of a block starts
// at block + 6 * n, so the bare 134 is InA slot 21 (8 + 126) and 942 is Out3 slot 7 (900 + 42).
TEST(DefaultImage, FilterSlotsAtTheirImageOffsets) {
    struct Case {
        size_t offset;
        uint16_t gain, freq;
        uint8_t q, type;
        const char* what;
    };
    // Idle slots are not alike: InA slot 20 holds gain 120, which is 0 dB on the gain scale, while
    // slot 22 is zero throughout. Both patterns are part of the default image and must stay as
    // they are.
    const Case cases[] = {
        {8, 120, 18, 40, 0, "InA band 1"},
        {8 + 6 * 16, 120, 266, 40, 0, "InA band 17"},
        {8 + 6 * 17, 120, 48, 7, 0, "InA band 18"},
        {8 + 6 * 19, 120, 278, 7, 0, "InA band 20"},
        {8 + 6 * 20, 120, 0, 0, 0, "InA slot 20"},
        {134, 112, 45, 0, 3, "InA low cut"},
        {366, 112, 45, 0, 3, "InB low cut"},
        {8 + 6 * 22, 0, 0, 0, 0, "InA slot 22"},
        {472 + 6 * 6, 120, 255, 22, 0, "InC band 7"},
        {472 + 6 * 9, 120, 278, 7, 0, "InC band 10"},
        {472 + 6 * 10, 120, 0, 0, 0, "InC slot 10"},
        {538, 0, 0, 0, 0, "InC low cut off"},
        {704 + 6 * 8, 120, 290, 25, 0, "Out1 band 9"},
        {704 + 6 * 9, 120, 0, 0, 0, "Out1 slot 9"},
        {802 + 6 * 5, 120, 290, 25, 0, "Out2 band 6"},
        {998 + 6 * 6, 120, 0, 0, 0, "Out4 slot 6"},
        {900 + 6 * 4, 120, 61, 40, 0, "Out3 band 5"},
        {936, 0, 0, 0, 10, "Out3 low cut"},
        {942, 0, 71, 0, 10, "Out3 high cut"},
        {1424, 0, 0, 0, 10, "Out3 dance low cut"},
        {1430, 0, 71, 0, 10, "Out3 dance high cut"},
        {1228 + 6 * 4, 120, 170, 25, 0, "Out1 dance band 5"},
        {1096, 120, 55, 0, 3, "echo slot 0"},
        {1096 + 6 * 4, 120, 267, 4, 4, "echo slot 4"},
        {1096 + 6 * 6, 0, 0, 0, 0, "echo slot 6"},
        {1162, 120, 61, 2, 3, "reverb slot 0"},
        {1162 + 6, 120, 165, 9, 0, "reverb slot 1"},
        {1162 + 6 * 4, 120, 287, 0, 4, "reverb slot 4"},
        {1162 + 6 * 5, 120, 0, 0, 0, "reverb slot 5"},
    };
    const auto b = kDefaultImage.Bytes();
    for (const auto& c : cases) {
        EXPECT_EQ(Word(c.offset), c.gain) << c.what;
        EXPECT_EQ(Word(c.offset + 2), c.freq) << c.what;
        EXPECT_EQ(b[c.offset + 4], c.q) << c.what;
        EXPECT_EQ(b[c.offset + 5], c.type) << c.what;
    }
}

TEST(FilterSlot, HalvesAsTheBandEditorsHandThemOver) {
    FilterSlot s{};
    // Gain travels in the low half of the first argument and frequency in the high half: 150 + 200
    // * 65536 = 13107350. The second holds q in its low byte and type in its high byte: 35 + 256 =
    // 291. The getters must join the fields back into the same two numbers.
    s.Set(150u | 200u << 16, uint16_t(35 | 1 << 8));
    EXPECT_EQ(uint16_t(s.gain), 150);
    EXPECT_EQ(uint16_t(s.freq), 200);
    EXPECT_EQ(s.q, 35);
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.GainFreq(), 150u | 200u << 16);
    EXPECT_EQ(s.QType(), 35 | 1 << 8);
}
