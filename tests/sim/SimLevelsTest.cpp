// The level reply follows the box's settings: gains, mutes, compressors, key shift, inputs.
#include "sim/SimBox.h"
#include "support/WireClient.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

namespace {

constexpr uint8_t kBox = 1;

// Reading k as the editor decodes it.
double Reading(const Wire& p, int k) {
    const uint8_t b0 = p[9 + 3 * k], b1 = p[10 + 3 * k], b2 = p[11 + 3 * k];
    if (b0 == 0xFF && b1 == 0xFF && b2 == 0xFF) return 0.0;
    return std::bit_cast<float>(uint32_t(b1) << 24 | uint32_t(b0) << 16 | uint32_t(b2) << 8);
}

class Levels : public ::testing::Test {
  protected:
    Wire Send(const Wire& w) { return box.Feed(w); }
    void Set(const Wire& w) {
        auto r = Ask([this](const Wire& x) { return box.Feed(x); }, w);
        ASSERT_TRUE(r && r->code == 1);
    }
    Wire LevelPayload() {
        auto r = Ask([this](const Wire& x) { return box.Feed(x); }, Frame(kBox, 64));
        EXPECT_TRUE(r && r->code == 64);
        return r ? r->payload : Wire{};
    }
    // Music and the microphones on every output.
    void Loud() {
        Set(Frame(kBox, 52, {2, 80, 0})); // music gain
        Set(Frame(kBox, 98, {0, 80}));    // mic volume
    }
    SimBox box;
};

} // namespace

TEST_F(Levels, ReplyLayout) {
    const Wire p = LevelPayload();
    ASSERT_EQ(p.size(), 44u);
    EXPECT_EQ(p[40], 6);           // VOD and BGM both carry signal
    EXPECT_EQ(p[41], 5);           // key shift "Normal"
    EXPECT_EQ(p[42], 1);           // network module
    EXPECT_EQ(p[43], 0);           // factory default allowed
    EXPECT_GT(Reading(p, 0), 0.0); // mic A at gain 80
    EXPECT_EQ(Reading(p, 2), 0.0); // music gain 0 by default
    Set(Frame(kBox, 62, {9}));
    EXPECT_EQ(LevelPayload()[41], 9);
}

TEST_F(Levels, OutputsFollowGainsAndMutes) {
    Loud();
    Wire p = LevelPayload();
    for (int k = 2; k < 10; ++k)
        EXPECT_GT(Reading(p, k), 0.0) << k;
    const double out2 = Reading(p, 6);

    Set(Frame(kBox, 53, {4, 1})); // Out2 muted
    p = LevelPayload();
    EXPECT_EQ(Reading(p, 6), 0.0);
    EXPECT_GT(Reading(p, 4), 0.0);

    Set(Frame(kBox, 53, {4, 0}));
    Set(Frame(kBox, 52, {2, 20, 0})); // quieter music
    Set(Frame(kBox, 98, {0, 0}));
    box.Levels().SetSource(LevelSource::MicA, 0); // no singer either
    box.Levels().SetSource(LevelSource::MicB, 0);
    p = LevelPayload();
    EXPECT_LT(Reading(p, 6), out2);
    EXPECT_EQ(Reading(p, 0), 0.0);

    Set(Frame(kBox, 53, {13, 1})); // all mute: every output silent, inputs still show
    p = LevelPayload();
    for (int k = 4; k < 10; ++k)
        EXPECT_EQ(Reading(p, k), 0.0) << k;
    EXPECT_GT(Reading(p, 2), 0.0);
}

TEST_F(Levels, MetersMoveBetweenRequests) {
    Loud();
    const double a = Reading(LevelPayload(), 0);
    const double b = Reading(LevelPayload(), 0);
    const double c = Reading(LevelPayload(), 0);
    EXPECT_FALSE(a == b && b == c);
}

TEST_F(Levels, CompressorActivityAboveThreshold) {
    Loud();
    EXPECT_EQ(LevelPayload()[39], 0); // default threshold far above any level
    // Out2 at -40 dB threshold with ratio 7; Out4 the same but ratio 0 (off).
    Set(Frame(kBox, 48, {4, 7, 0, 49, 0, 0xF3, 1, 0, 0}));
    Set(Frame(kBox, 48, {6, 0, 0, 49, 0, 0xF3, 1, 0, 0}));
    const Wire p = LevelPayload();
    EXPECT_EQ(p[39], 0b0010);
    auto r = Ask([this](const Wire& x) { return box.Feed(x); }, Frame(kBox, 15));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 65);
    EXPECT_EQ(r->payload, Wire{0b0010});
}

TEST_F(Levels, InputFlagsFollowTheSources) {
    box.Levels().SetSource(LevelSource::Vod, 0);
    auto r = Ask([this](const Wire& x) { return box.Feed(x); }, Frame(kBox, 18));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, 66);
    EXPECT_EQ(r->payload, Wire{4});
    EXPECT_EQ(LevelPayload()[40], 4);
}

TEST_F(Levels, SilenceIsThreeFFBytes) {
    EXPECT_EQ(SimLevels::EncodeLevel(0.0), (std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}));
    // 1.0f is 0x3F800000: upper bytes 3F 80 00, sent as 80 3F 00.
    EXPECT_EQ(SimLevels::EncodeLevel(1.0), (std::array<uint8_t, 3>{0x80, 0x3F, 0x00}));
}
