// The send queue: while a reply is awaited, a frame sent without append overwrites the
// queued frame that sets the same parameter (so a slider drag ends with its last value, and
// edits of other channels or bands are all kept), frames sent with append are never dropped
// or overtaken, and the queue drains one frame per reply, in order.
#include "support/LinkRig.h"

#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

namespace {

Bytes Gain(int channel, int value) {
    return EncodeFrame(CM_MCS_GAIN(1, channel, unsigned(value)), FrameMode::Framed);
}
Bytes Mute(int code, int on) {
    return EncodeFrame(CM_MCS_MUTE(1, code, on), FrameMode::Framed);
}

struct Step {
    Bytes frame;
    bool append;
};
struct QueueCase {
    const char* name;
    std::vector<Step> sent; // after the first frame, while its reply is awaited
    std::vector<Bytes> queued;
};

class ReplaceRule : public ::testing::TestWithParam<QueueCase> {};

TEST_P(ReplaceRule, QueueWhileAReplyIsAwaited) {
    const QueueCase& c = GetParam();
    LinkRig rig(Kind::Usb, true);
    ASSERT_TRUE(rig.Open());
    rig.Hid()->SetHoldReplies(true);
    const Bytes first = EncodeFrame(CM_MCS_CMD(1, 16), FrameMode::Framed);
    rig.Link().Send(first, false);
    ASSERT_TRUE(rig.Link().IsBusy());
    for (const Step& s : c.sent)
        rig.Link().Send(s.frame, s.append);
    EXPECT_EQ(rig.Link().QueuedFrames(), c.queued);

    // Each reply lets exactly the next queued frame out, in order.
    std::vector<Bytes> expected{first};
    expected.insert(expected.end(), c.queued.begin(), c.queued.end());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(WaitFor([&] { return rig.Hid()->Writes().size() == i + 1; }, 2000));
        PumpFor(10);
        ASSERT_EQ(rig.Hid()->Writes().size(), i + 1) << "more than one frame in flight";
        EXPECT_EQ(rig.Hid()->Writes()[i].frame, expected[i]);
        rig.Hid()->ReleaseHeld();
    }
    ASSERT_TRUE(WaitFor([&] { return rig.owner.frames.size() == expected.size(); }, 2000));
    EXPECT_TRUE(WaitFor([&] { return !rig.Link().IsBusy(); }, 2000));
    EXPECT_TRUE(rig.Link().QueuedFrames().empty());
}

Bytes Band(int channel, int band, int gain) {
    return EncodeFrame(CM_MCS_PEQ(1, channel, band, 0x00AA0000u | unsigned(gain), 0x0032),
                       FrameMode::Framed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceRule,
    ::testing::Values(
        QueueCase{"ThreeGainsLeaveTheLast",
                  {{Gain(2, 10), false}, {Gain(2, 20), false}, {Gain(2, 30), false}},
                  {Gain(2, 30)}},
        // Another channel is another parameter: both values reach the box.
        QueueCase{"OtherChannelIsKept",
                  {{Gain(1, 10), false}, {Gain(2, 20), false}},
                  {Gain(1, 10), Gain(2, 20)}},
        // Two parameters edited in turn shrink to one frame each.
        QueueCase{"InterleavedParametersShrinkEach",
                  {{Band(0, 1, 10), false},
                   {Band(0, 2, 20), false},
                   {Band(0, 1, 11), false},
                   {Band(0, 2, 21), false},
                   {Band(0, 1, 12), false}},
                  {Band(0, 1, 12), Band(0, 2, 21)}},
        QueueCase{"AppendsAreNeverDropped",
                  {{Gain(2, 10), true}, {Gain(2, 20), true}, {Gain(2, 30), true}},
                  {Gain(2, 10), Gain(2, 20), Gain(2, 30)}},
        // The box must end with the last value: a replaceable frame never overwrites one
        // that stands before an appended frame of the same parameter.
        QueueCase{"AppendOfTheSameParameterKeepsOrder",
                  {{Gain(2, 10), false}, {Gain(2, 20), true}, {Gain(2, 30), false}},
                  {Gain(2, 10), Gain(2, 20), Gain(2, 30)}},
        // Nor does it overtake an appended frame of another parameter (a routing copy, a
        // store) by writing itself into a slot before it.
        QueueCase{"AppendedFramesAreNotOvertaken",
                  {{Gain(2, 10), false}, {Mute(13, 1), true}, {Gain(2, 30), false}},
                  {Gain(2, 10), Mute(13, 1), Gain(2, 30)}},
        QueueCase{"AppendedOtherCodeDoesNotOverwriteTheTarget",
                  {{Gain(2, 10), false}, {Mute(13, 1), true}, {Mute(13, 0), false}},
                  {Gain(2, 10), Mute(13, 1), Mute(13, 0)}},
        // Behind the last appended frame, another code in between does not stop the
        // newer gain from taking the queued gain's place.
        QueueCase{"OtherCodeInBetweenStillReplaces",
                  {{Gain(2, 10), false}, {Mute(13, 1), false}, {Gain(2, 30), false}},
                  {Gain(2, 30), Mute(13, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the replaceable gain has gone out, a newer mute does not overwrite the appended one
// still queued; the one after it shrinks into it.
TEST(ReplaceRuleTarget, ClearedWhenTheTargetIsSent) {
    LinkRig rig(Kind::Usb, true);
    ASSERT_TRUE(rig.Open());
    rig.Hid()->SetHoldReplies(true);
    rig.Link().Send(EncodeFrame(CM_MCS_CMD(1, 16), FrameMode::Framed), false);
    rig.Link().Send(Gain(2, 10), false);
    rig.Link().Send(Mute(13, 1), true);
    ASSERT_TRUE(WaitFor([&] { return rig.Hid()->Writes().size() == 1; }, 2000));
    rig.Hid()->ReleaseHeld(); // the gain goes out; the mute stays queued
    ASSERT_TRUE(WaitFor([&] { return rig.Hid()->Writes().size() == 2; }, 2000));
    rig.Link().Send(Mute(13, 0), false); // lastCode is the mute, but the target is gone
    EXPECT_EQ(rig.Link().QueuedFrames(), (std::vector<Bytes>{Mute(13, 1), Mute(13, 0)}));
    rig.Link().Send(Mute(13, 1), false);
    EXPECT_EQ(rig.Link().QueuedFrames(), (std::vector<Bytes>{Mute(13, 1), Mute(13, 1)}));
}

// The same over the real channels against the simulator: a drag of three gain values sent
// while the presence reply is late reaches the box as one frame with the last value.
class DragEndToEnd : public ::testing::TestWithParam<Kind> {};

TEST_P(DragEndToEnd, BoxSeesOnlyTheLastValue) {
    SimFaultOptions faults;
    faults.delayMs = 150;
    LinkRig rig(GetParam(), true, faults);
    ASSERT_TRUE(rig.Open());
    rig.Link().SetReplyTimeout(2000);
    // Send marks the link busy at once, so the three values queue behind the presence query.
    rig.Link().Send(EncodeFrame(CM_MCS_CMD(1, 16), FrameMode::Framed), false);
    for (int v : {10, 20, 30})
        rig.Link().Send(Gain(2, v), false);
    ASSERT_TRUE(WaitFor([&] { return rig.owner.frames.size() == 2; }, 3000));
    PumpFor(50);
    EXPECT_EQ(rig.owner.Codes(), (std::vector<uint8_t>{Reply::Presence, Reply::Ack}));
    EXPECT_EQ(rig.Box()->FramesHandled(), 2u);
    EXPECT_EQ(uint16_t(rig.Box()->Image().inputs[2].gain), 30);
}

INSTANTIATE_TEST_SUITE_P(Transports, DragEndToEnd,
                         ::testing::Values(Kind::Usb, Kind::Tcp, Kind::Pty),
                         [](const auto& info) { return KindName(info.param); });

// Edits of several bands, gains and delays interleaved with appended frames, all sent while
// replies are slow to come: the box ends holding exactly what a box that took every frame
// one by one holds.
class InterleavedEdits : public ::testing::TestWithParam<Kind> {};

TEST_P(InterleavedEdits, BoxEndsWithEveryLastValue) {
    SimFaultOptions faults;
    faults.delayMs = 40;
    LinkRig rig(GetParam(), true, faults);
    ASSERT_TRUE(rig.Open());
    rig.Link().SetReplyTimeout(2000);
    const bool usb = GetParam() == Kind::Usb;
    if (usb) rig.Hid()->SetHoldReplies(true);

    std::vector<std::pair<Bytes, bool>> sent;
    auto send = [&](const Bytes& frame, bool append) {
        sent.emplace_back(frame, append);
        rig.Link().Send(frame, append);
    };
    send(EncodeFrame(CM_MCS_CMD(1, Cmd::Presence), FrameMode::Framed), true);
    for (int step = 0; step < 12; ++step) {
        for (int band = 0; band < 4; ++band)
            send(Band(band % 2, band, 100 + step * 4 + band), false);
        send(Gain(step % 3, 50 + step), false);
        send(Gain(3 + step % 2, 60 + step), false);
        send(EncodeFrame(CM_MCS_DELAY(1, step % 2 ? 9 : 12, unsigned(10 * step)), FrameMode::Framed),
             false);
        if (step % 4 == 3) send(Mute(step % 8, step & 1), true);
        if (step % 5 == 4) send(Band(1, 7, 200 + step), true);
        if (usb && step % 3 == 0) rig.Hid()->ReleaseHeld();
        PumpFor(15);
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            if (usb) rig.Hid()->ReleaseHeld();
            return !rig.Link().IsBusy();
        },
        10000));

    SimBox reference;
    for (const auto& [frame, append] : sent)
        reference.HandleFrame(frame);
    const auto expected = reference.Image().Bytes();
    const auto got = rig.Box()->Image().Bytes();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin()));
}

INSTANTIATE_TEST_SUITE_P(Transports, InterleavedEdits,
                         ::testing::Values(Kind::Usb, Kind::Tcp, Kind::Pty),
                         [](const auto& info) { return KindName(info.param); });

} // namespace
