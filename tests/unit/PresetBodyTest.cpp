// Whole-image moves: preset bodies out and in, uploads, preset records, templates.
#include "model/LUnitControl.h"
#include "model/Templates.h"
#include "support/RecordingHost.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace kv90;
using kv90::test::RecordingHost;

namespace {

Bytes Block(int number, uint8_t fill, size_t n = kUploadBlockSize) {
    Bytes b(n + 1, fill);
    b[0] = uint8_t(number);
    return b;
}

// A model that differs from the defaults in every record, to see values travel.
LUnitControl EditedModel() {
    LUnitControl m;
    m.image.inputs[0].gain = 61;
    m.image.inputs[2].musicSource = 3;
    m.image.voiceOutputs[0].delayB = 1234;
    m.image.voiceOutputs[2].agc = 40;
    m.image.danceOutputs[1].mix[2] = 17;
    m.image.effects.reverbTime = 150;
    m.image.system.micVolume = 44;
    m.image.system.hiMode = 0;
    m.image.system.muteFlags = 0x0188; // Out1 left, Out1 right, Out4 right
    std::memcpy(m.image.presetName, "Party 1", 7);
    return m;
}

} // namespace

TEST(PresetBody, IsTheImageWithBypassedBandsFlattened) {
    LUnitControl m;
    m.image.inputs[0].slots[3].Set(150u | 90u << 16, 12 | 2 << 8);
    m.bandBypass[0][3] = 1;
    m.danceBandBypass[2][6] = 1; // the Out3 dance low cut
    const Bytes body = m.BuildPresetBody();
    ASSERT_EQ(body.size(), kPresetBodySize);
    EXPECT_EQ(body[25], 120);
    EXPECT_EQ(body[26], 0);
    EXPECT_EQ(body[27], 90); // freq and q as stored
    EXPECT_EQ(body[29], 12);
    EXPECT_EQ(body[30], 0);
    EXPECT_EQ(body[1424 - 1], 120);
    EXPECT_EQ(body[1430 - 1 + 5], 10); // the next slot is untouched
    // The model keeps its values; the rest of the body is the image byte for byte.
    EXPECT_EQ(uint16_t(m.image.inputs[0].slots[3].gain), 150);
    Bytes expected(m.image.Bytes().begin() + 1, m.image.Bytes().begin() + 1566);
    for (size_t i : {25u, 26u, 30u, 1423u, 1424u, 1428u})
        expected[i] = body[i];
    EXPECT_EQ(body, expected);
}

TEST(PresetBody, NeverCarriesAllMuteAndClearsItInTheModel) {
    LUnitControl m;
    m.image.system.muteFlags = 0x0009;
    const Bytes body = m.BuildPresetBody();
    EXPECT_EQ(body[1548 - 1], 0x08);
    EXPECT_EQ(uint16_t(m.image.system.muteFlags), 0x0008);
}

TEST(PresetBody, ApplyingFillsTheModelAndKeepsItsSystemTail) {
    LUnitControl source = EditedModel();
    const Bytes body = source.BuildPresetBody();

    RecordingHost host;
    LUnitControl m(&host);
    m.image.system.workingStatus = 2;
    m.image.system.eqBypassMask = 0x1F;
    m.bandBypass[1][1] = 1;
    ASSERT_TRUE(m.ApplyPresetBody(body));

    EXPECT_EQ(std::memcmp(m.image.Bytes().data() + 1, source.image.Bytes().data() + 1, 1559), 0);
    EXPECT_EQ(m.image.system.workingStatus, 2);
    EXPECT_EQ(m.image.system.eqBypassMask, 0x1F);
    EXPECT_EQ(m.image.system.hiMode, 0);
    EXPECT_EQ(m.bandBypass[1][1], 0);
    EXPECT_FALSE(m.GetMute(MuteTarget::All));
}

TEST(PresetBody, ApplyingSendsInTheBoxsOrder) {
    LUnitControl source = EditedModel();
    const Bytes body = source.BuildPresetBody();
    RecordingHost host;
    LUnitControl m(&host);
    ASSERT_TRUE(m.ApplyPresetBody(body));
    const auto& sent = host.sent;
    ASSERT_GT(sent.size(), 10u);

    // All mute brackets the set; only those two may be replaced by a later send.
    EXPECT_EQ(sent.front().code(), Code::Mute);
    EXPECT_EQ(sent.front().payload(), (Bytes{13, 1}));
    EXPECT_FALSE(sent.front().append);
    EXPECT_EQ(sent.back().payload(), (Bytes{13, 0}));
    EXPECT_FALSE(sent.back().append);
    for (size_t i = 1; i + 1 < sent.size(); ++i)
        EXPECT_TRUE(sent[i].append) << i;

    // The name goes out with the 7 bytes that followed it in the model before the apply.
    EXPECT_EQ(sent[1].code(), Code::PresetName);
    Bytes name(sent[1].payload().begin(), sent[1].payload().begin() + 7);
    EXPECT_EQ(name, (Bytes{'P', 'a', 'r', 't', 'y', ' ', '1'}));
    EXPECT_EQ(Bytes(sent[1].payload().begin() + 7, sent[1].payload().end()),
              Bytes(kDefaultImage.Bytes().begin() + 8, kDefaultImage.Bytes().begin() + 15));

    // The output set is switched to voice, to dance, then back to the stored value.
    std::vector<Bytes> hiModes;
    for (const auto* s : host.WithCode(Cmd::HiMode))
        hiModes.push_back(s->payload());
    EXPECT_EQ(hiModes, (std::vector<Bytes>{{1}, {2}, {0}}));

    // Mutes: every code with its bit value as it stands in the flags word.
    std::vector<Bytes> mutes;
    for (const auto* s : host.WithCode(Code::Mute))
        mutes.push_back(s->payload());
    EXPECT_EQ(mutes,
              (std::vector<Bytes>{
                  {13, 1}, {13, 0}, {3, 8}, {4, 0}, {5, 0}, {6, 0}, {10, 128}, {12, 1}, {13, 0}}));

    // Per channel: band counts and the cut filters that the box knows about.
    std::array<int, 9> bands{};
    for (const auto* s : host.WithCode(Code::Peq))
        ++bands[s->payload()[0]];
    EXPECT_EQ(bands, (std::array<int, 9>{20, 20, 10, 18, 12, 10, 12, 5, 5}));
    EXPECT_EQ(host.WithCode(Code::HighPass).size(), 5u); // InA, InB, InC, Out3 twice
    EXPECT_EQ(host.WithCode(Code::LowPass).size(), 2u);
    EXPECT_EQ(host.WithCode(Code::Bal).size(), 32u);

    std::vector<Bytes> delays;
    for (const auto* s : host.WithCode(Code::Delay))
        delays.push_back(s->payload());
    EXPECT_EQ(delays,
              (std::vector<Bytes>{
                  {9, 0, 0}, {10, 0xD2, 0x04}, {4, 0, 0}, {5, 0, 0}, {11, 0, 0}, {12, 0, 0}}));
    EXPECT_EQ(host.WithCode(Cmd::MicRouting).at(0)->payload(), Bytes{4}); // linked, no copy
    EXPECT_EQ(host.WithCode(Code::KeyShift).size(), 0u);                  // stored, not sent
    EXPECT_EQ(host.WithCode(Code::Agc).at(0)->payload(), Bytes{40});
    // Reverb: pre-delay, time, level, exciter, polarity, space, reflect.
    std::vector<uint8_t> reverb;
    for (const auto& s : sent)
        if (s.code() == Code::RvbPreDelay || s.code() == Code::RvbTime || s.code() == Code::Rvb ||
            s.code() == Code::RvbExciter || (s.code() == Code::Polarity && s.payload()[0] == 8) ||
            s.code() == Code::RvbStereo || s.code() == Code::RvbReflect)
            reverb.push_back(s.code());
    EXPECT_EQ(reverb, (std::vector<uint8_t>{96, 97, 60, 102, 54, 101, 103}));
}

TEST(PresetBody, DefaultBodySwitchesOutputSetThreeTimes) {
    LUnitControl defaults;
    RecordingHost host;
    LUnitControl m(&host);
    ASSERT_TRUE(m.ApplyPresetBody(defaults.BuildPresetBody()));
    std::vector<Bytes> hiModes;
    for (const auto* s : host.WithCode(Cmd::HiMode))
        hiModes.push_back(s->payload());
    EXPECT_EQ(hiModes, (std::vector<Bytes>{{1}, {2}, {1}}));
    EXPECT_EQ(std::memcmp(m.image.Bytes().data(), kDefaultImage.Bytes().data(), kImageSize), 0);
}

TEST(PresetBody, ShortBodyIsRefusedWithoutChange) {
    RecordingHost host;
    LUnitControl m(&host);
    EXPECT_FALSE(m.ApplyPresetBody(Bytes(kPresetBodySize - 1, 7)));
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(std::memcmp(m.image.Bytes().data(), kDefaultImage.Bytes().data(), kImageSize), 0);
}

TEST(Upload, ImageIsTakenOnlyWithTheLastBlock) {
    RecordingHost host;
    LUnitControl m(&host);
    for (int b = 0; b < 31; ++b)
        m.ParseUploadedImage(Block(b, uint8_t(b + 1)));
    EXPECT_EQ(std::memcmp(m.image.Bytes().data(), kDefaultImage.Bytes().data(), kImageSize), 0);
    m.ParseUploadedImage(Block(31, 32));
    EXPECT_EQ(m.image.Bytes()[0], 0); // byte 0 is never taken
    EXPECT_EQ(m.image.Bytes()[1], 1);
    EXPECT_EQ(m.image.Bytes()[50], 2);
    EXPECT_EQ(m.image.Bytes()[1567], 32);
    EXPECT_TRUE(host.sent.empty());
}

TEST(Upload, BlocksOutsideTheBufferAreDroppedSafely) {
    LUnitControl m;
    m.StoreUploadBlock(Block(31, 9, 200)); // overlong: cut at the end of the buffer
    EXPECT_EQ(m.uploadBuffer.back(), 9);
    m.StoreUploadBlock(Block(255, 9));
    m.StoreUploadBlock(Bytes{});
    m.ParseUploadedImage(Block(32, 5)); // past the buffer: nothing placed, image taken as is
    EXPECT_EQ(m.image.Bytes()[1567], 9);
}

TEST(Upload, PresetRecordsOverlapTheirNeighboursLastByte) {
    LUnitControl m;
    for (int n : {1, 2}) {
        for (int b = 0; b < 32; ++b)
            m.StorePresetRecord(n, Block(b, uint8_t(n * 10 + (b == 31))));
    }
    const auto r1 = m.PresetRecord(1);
    const auto r2 = m.PresetRecord(2);
    EXPECT_EQ(r1[0], 1);
    EXPECT_EQ(r1[1], 10);
    EXPECT_EQ(r1[1571], 11); // raw byte 1570, from the last block
    EXPECT_EQ(r2[0], 2);     // overwrote raw byte 1571 of record 1
    EXPECT_EQ(r2[1571], 21);
    m.StorePresetRecord(18, Block(31, 1)); // no such record: nothing happens
    m.StoreSystemBlock(Bytes(25, 0xAB));   // longer than the block: cut
    EXPECT_EQ(m.systemBlock[18], 0xAB);
}

TEST(Templates, TableMatchesTheMenu) {
    EXPECT_EQ(std::memcmp(&kTemplates[0], &kDefaultImage.effects, sizeof(EffectRecord)), 0);
    EXPECT_EQ(kTemplates[3].echoLevel, 0);
    EXPECT_EQ(kTemplates[3].reverbLevel, 45);
    EXPECT_EQ(kTemplates[2].reverbLevel, 0);
    EXPECT_EQ(kTemplates[2].echoDelayA, 186);
    EXPECT_EQ(kTemplates[2].echoDelayB, 210);
    EXPECT_EQ(kTemplates[5].reverbPreDelay, 36);
    for (const auto& t : kTemplates)
        EXPECT_EQ(std::memcmp(t.echoSlots, kDefaultImage.effects.echoSlots, sizeof t.echoSlots), 0);
}

TEST(Templates, ApplySendsEffectsInOrderIgnoringRefreshAndBypass) {
    RecordingHost host;
    host.refreshing = true;
    LUnitControl m(&host);
    m.image.effects.reverbPolarity = 1;
    m.effectBandBypass[0][1] = 1;
    m.image.inputs[0].gain = 3;
    m.ApplyTemplate(4);
    EXPECT_EQ(m.image.effects.echoLevel, 80);
    EXPECT_EQ(m.image.effects.reverbPolarity, 0);
    EXPECT_EQ(m.effectBandBypass[0][1], 1);
    EXPECT_EQ(m.image.inputs[0].gain, 3);

    std::vector<uint8_t> codes;
    for (const auto& s : host.sent) {
        codes.push_back(s.code());
        EXPECT_TRUE(s.append);
    }
    const std::vector<uint8_t> expected = {51, 51, 51, 51, 51, 51, 51, 51,  51,  51, 98,
                                           55, 74, 68, 59, 96, 97, 60, 102, 101, 103};
    EXPECT_EQ(codes, expected);
    // The bypassed echo band goes out with its stored gain.
    EXPECT_EQ(host.sent[1].payload(), (Bytes{7, 1, 120, 0, 80, 0, 0, 0}));
    EXPECT_EQ(host.sent[13].payload(), (Bytes{165, 0, 56, 0, 1, 0}));

    const Bytes before(m.image.Bytes().begin(), m.image.Bytes().end());
    m.ApplyTemplate(6); // no such template
    EXPECT_EQ(Bytes(m.image.Bytes().begin(), m.image.Bytes().end()), before);
}
