// The send queue: while a reply is awaited, a frame sent without append overwrites the
// queued frame of the same command code (so a slider drag ends with its last value), frames
// sent with append are never dropped, and the queue drains one frame per reply, in order.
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

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceRule,
    ::testing::Values(
        QueueCase{"ThreeGainsLeaveTheLast",
                  {{Gain(2, 10), false}, {Gain(2, 20), false}, {Gain(2, 30), false}},
                  {Gain(2, 30)}},
        // Only the code is compared, not the channel.
        QueueCase{"OtherChannelStillReplaces",
                  {{Gain(1, 10), false}, {Gain(2, 20), false}},
                  {Gain(2, 20)}},
        QueueCase{"AppendsAreNeverDropped",
                  {{Gain(2, 10), true}, {Gain(2, 20), true}, {Gain(2, 30), true}},
                  {Gain(2, 10), Gain(2, 20), Gain(2, 30)}},
        // An append in between does not stop the next replaceable frame from overwriting
        // the earlier one.
        QueueCase{"AppendBetweenKeepsTheTarget",
                  {{Gain(2, 10), false}, {Gain(2, 20), true}, {Gain(2, 30), false}},
                  {Gain(2, 30), Gain(2, 20)}},
        // A frame of another code appended in between does not let the next frame of that
        // code overwrite the queued gain: only a target of the same code is replaced.
        QueueCase{"AppendedOtherCodeDoesNotOverwriteTheTarget",
                  {{Gain(2, 10), false}, {Mute(13, 1), true}, {Mute(13, 0), false}},
                  {Gain(2, 10), Mute(13, 1), Mute(13, 0)}},
        // Another code in between starts a new target.
        QueueCase{"OtherCodeBreaksTheRun",
                  {{Gain(2, 10), false}, {Mute(13, 1), false}, {Gain(2, 30), false}},
                  {Gain(2, 10), Mute(13, 1), Gain(2, 30)}}),
    [](const auto& info) { return std::string(info.param.name); });

// After the queued target has gone out, a new frame of the same code queues anew instead of
// writing over a frame that is no longer the target.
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

} // namespace
