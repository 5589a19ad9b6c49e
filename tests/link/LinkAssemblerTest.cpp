// The receive side: the frame assembler on its own (table of byte streams), and the same
// rules end to end through each transport, where one read may carry several frames, a frame
// may be split over reads, and bytes arrive before the first send.
#include "protocol/LFrameAssembler.h"
#include "support/LinkRig.h"

#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

namespace {

const Bytes kA = ReplyFrame(20, {3});
const Bytes kB = ReplyFrame(34, {0xFF, 0x10, 0x02, 0x10, 0x03, 0}); // markers inside payload
const Bytes kLong =
    ReplyFrame(36, {5,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31});

Bytes Slice(const Bytes& b, size_t from, size_t to) {
    return Bytes(b.begin() + from, b.begin() + std::min(to, b.size()));
}

struct StreamCase {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<Bytes> frames;
};

class AssemblerStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(AssemblerStream, CutsFramesByLength) {
    const StreamCase& c = GetParam();
    LFrameAssembler assembler;
    std::vector<Bytes> got;
    for (const Bytes& chunk : c.chunks)
        for (Bytes& f : assembler.Feed(chunk))
            got.push_back(std::move(f));
    EXPECT_EQ(got, c.frames);
}

Bytes Filler(size_t n) {
    return Bytes(n, 0x55);
}

// A start whose length byte was damaged to 0: no frame is that short, so the run is given
// up at once and a good frame right behind it still comes out.
const Bytes kDeadStart = {0x10, 0x02, 0x01, 0x00, 0x00};

// kA with one byte damaged: its check, its code, its length (now claiming 200 bytes).
Bytes Damaged(const Bytes& frame, size_t at, uint8_t value) {
    Bytes d = frame;
    d[at] = value;
    return d;
}
const Bytes kBadCheck = Damaged(kA, kA.size() - 1, uint8_t(kA.back() ^ 0x40));
const Bytes kBadCode = Damaged(kA, 5, 21);
const Bytes kLongLength = Damaged(kA, 4, 200);

INSTANTIATE_TEST_SUITE_P(
    Streams, AssemblerStream,
    ::testing::Values(
        StreamCase{"GarbageBeforeStart", {Concat({{0xAA, 0x03, 0x02}, kA})}, {kA}},
        StreamCase{"StrayByteAfterDle", {Concat({{0x10, 0x77}, Slice(kA, 1, 99)})}, {kA}},
        StreamCase{"TwoFramesInOneChunk", {Concat({kA, kB})}, {kA, kB}},
        StreamCase{"SplitEverywhere",
                   {Slice(kB, 0, 1), Slice(kB, 1, 5), Slice(kB, 5, 13), Slice(kB, 13, 99), kA},
                   {kB, kA}},
        StreamCase{"GarbageBetweenFrames", {Concat({kA, {0x00, 0x03, 0x99}, kLong})}, {kA, kLong}},
        StreamCase{"DeadLengthGivenUpAtOnce", {Concat({kDeadStart, kA}), kB}, {kA, kB}},
        // Damaged replies never come out; what follows them does.
        StreamCase{"BadCheckByteDropped", {Concat({kBadCheck, kB})}, {kB}},
        StreamCase{"BadCodeCaughtByTheCheck", {Concat({kBadCode, kA})}, {kA}},
        StreamCase{"BadEndMarkersDropped", {Concat({Damaged(kB, kB.size() - 2, 0x13), kA})}, {kA}},
        // A length damaged upwards would swallow the next replies; the good one inside the
        // long run is taken as soon as it is complete.
        StreamCase{"LongLengthDoesNotHoldBackTheNextReply",
                   {kLongLength, Slice(kLong, 0, 20), Slice(kLong, 20, 99)},
                   {kLong}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Assembler, RawModeCollects64ByteChunks) {
    LFrameAssembler assembler;
    assembler.SetRawMode(true);
    const Bytes in = Concat({kA, Filler(60)}); // 70 bytes
    const auto out = assembler.Feed(in);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], Slice(in, 0, 64));
    EXPECT_EQ(assembler.Pending(), 6u);
}

// --- Through the transports, against a raw peer ------------------------------------------

class ReceivePath : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        rig = std::make_unique<LinkRig>(GetParam(), false);
        ASSERT_TRUE(rig->Open());
    }
    void SendPresence() {
        rig->Link().Send(EncodeFrame(CM_MCS_CMD(1, 16), FrameMode::Framed), true);
        ASSERT_TRUE(WaitFor([&] { return !rig->Written().empty(); }, 2000));
    }
    std::unique_ptr<LinkRig> rig;
};

TEST_P(ReceivePath, TwoFramesInOneReadArriveInOrder) {
    SendPresence();
    rig->Inject(Concat({kA, kB}));
    ASSERT_TRUE(WaitFor([&] { return rig->owner.frames.size() >= 2; }, 2000));
    PumpFor(20);
    ASSERT_EQ(rig->owner.frames.size(), 2u);
    EXPECT_EQ(rig->owner.frames[0].bytes, kA);
    EXPECT_EQ(rig->owner.frames[1].bytes, kB);
    EXPECT_FALSE(rig->Link().IsBusy());
}

TEST_P(ReceivePath, GarbageAndSplitFramesOverSeveralReads) {
    SendPresence();
    Bytes payload(90);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7);
    const Bytes big = EncodeReplyFrame(1, 40, payload);
    // Cut into full 64-byte reads: a HID report is padded only after its last frame.
    const Bytes stream = Concat({{0xAA, 0x10, 0x77, 0x03}, big, {0x02, 0x03, 0x00}, kA});
    for (size_t at = 0; at < stream.size(); at += 64) {
        rig->Inject(Slice(stream, at, at + 64));
        PumpFor(30);
    }
    ASSERT_TRUE(WaitFor([&] { return rig->owner.frames.size() >= 2; }, 2000));
    PumpFor(20);
    ASSERT_EQ(rig->owner.frames.size(), 2u);
    EXPECT_EQ(rig->owner.frames[0].bytes, big);
    EXPECT_EQ(rig->owner.frames[1].bytes, kA);
}

// A damaged reply counts as no reply: it is not delivered, the monitor says why, and the
// frame in flight goes out again on its time-out; the good reply then ends the wait.
TEST_P(ReceivePath, DamagedReplyIsResentNotDelivered) {
    rig->Link().SetReplyTimeout(150);
    rig->Link().SetRetryLimit(2);
    SendPresence();
    rig->Inject(kBadCheck);
    ASSERT_TRUE(WaitFor([&] { return rig->Written().size() >= 2; }, 2000));
    EXPECT_TRUE(rig->owner.frames.empty());
    EXPECT_TRUE(rig->Link().IsBusy());
    EXPECT_EQ(rig->Written()[1].bytes, rig->Written()[0].bytes);
    EXPECT_EQ(rig->Link().DamagedFrames(), 1u);
    EXPECT_NE(std::find_if(rig->owner.monitor.begin(), rig->owner.monitor.end(),
                           [](const std::string& l) {
                               return l.find("(damaged: dropped)") != std::string::npos;
                           }),
              rig->owner.monitor.end());
    rig->Inject(kA);
    ASSERT_TRUE(WaitFor([&] { return !rig->owner.frames.empty(); }, 2000));
    EXPECT_EQ(rig->owner.frames[0].bytes, kA);
    // The reply reaches the owner from the transport's thread, which may clear its wait a
    // moment later.
    EXPECT_TRUE(WaitFor([&] { return !rig->Link().IsBusy(); }, 2000));
}

// Before the first send, USB and TCP hand over raw 64-byte chunks; serial assembles frames
// from the start and drops the noise.
TEST_P(ReceivePath, BytesBeforeTheFirstSend) {
    const Bytes noise = Concat({Filler(20), kA, Filler(40)});
    if (GetParam() == Kind::Usb) {
        rig->Hid()->InjectReport(Slice(noise, 0, 64));
    } else {
        rig->Inject(noise);
    }
    if (GetParam() == Kind::Pty) {
        ASSERT_TRUE(WaitFor([&] { return !rig->owner.frames.empty(); }, 2000));
        EXPECT_EQ(rig->owner.frames[0].bytes, kA);
        return;
    }
    ASSERT_TRUE(WaitFor([&] { return !rig->owner.frames.empty(); }, 2000));
    EXPECT_EQ(rig->owner.frames[0].bytes, Slice(noise, 0, 64));
}

INSTANTIATE_TEST_SUITE_P(Transports, ReceivePath,
                         ::testing::Values(Kind::Usb, Kind::Tcp, Kind::Pty),
                         [](const auto& info) { return KindName(info.param); });

// TCP is a byte stream: a reply cut into two reads at any point, even into a first read of
// 100 bytes and a second of a few, is assembled and delivered once, and nothing is resent.
TEST(TcpReceive, ReplySplitAtEveryLengthIsDeliveredWhole) {
    LinkRig rig(Kind::Tcp, false);
    ASSERT_TRUE(rig.Open());
    rig.Link().SetReplyTimeout(5000);
    rig.Link().SetKeepAliveInterval(60000);
    // An identification text of 95 characters makes a reply of 104 bytes.
    const std::string id = "KV-90MIX V010 20150725" + std::string(73, 'x');
    const Bytes reply = EncodeReplyFrame(1, 82, Bytes(id.begin(), id.end()));
    ASSERT_EQ(reply.size(), 104u);
    const Bytes request = EncodeFrame(CM_MCS_CMD(1, 82), FrameMode::Framed);
    for (size_t cut = 1; cut < reply.size(); ++cut) {
        const size_t sent = rig.Written().size();
        rig.Link().Send(request, true);
        ASSERT_TRUE(WaitFor([&] { return rig.Written().size() == sent + 1; }, 2000));
        rig.Inject(Slice(reply, 0, cut));
        PumpFor(3); // a read of its own
        rig.Inject(Slice(reply, cut, reply.size()));
        ASSERT_TRUE(WaitFor([&] { return rig.owner.frames.size() == cut; }, 2000))
            << "cut after " << cut << " bytes";
        EXPECT_EQ(rig.owner.frames.back().bytes, reply) << "cut after " << cut << " bytes";
        ASSERT_TRUE(WaitFor([&] { return !rig.Link().IsBusy(); }, 2000));
    }
    PumpFor(20);
    EXPECT_EQ(rig.Written().size(), reply.size() - 1) << "no request went out twice";
}

} // namespace
