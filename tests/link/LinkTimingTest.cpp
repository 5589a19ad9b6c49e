// Time-outs with the intervals scaled down: a frame that gets no reply is resent at each
// reply time-out until the retries are used up, then the link event follows (after four
// more idle time-outs on USB and TCP, at once on serial). Arrivals are stamped by the peer's
// own thread; every check allows generous lateness and no earliness.
#include "support/LinkRig.h"

#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

namespace {

constexpr double kEarlyMs = 1;  // clock granularity
constexpr double kLateMs = 120; // scheduling on a shared, sanitized machine

struct RetryCase {
    Kind kind;
    int timeoutMs;
    int retryLimit;
    int eventAtMs; // after the first transmission
};

class Retries : public ::testing::TestWithParam<RetryCase> {};

TEST_P(Retries, ResendAtEachTimeoutThenLinkEvent) {
    const RetryCase& c = GetParam();
    LinkRig rig(c.kind, false);
    ASSERT_TRUE(rig.Open());
    rig.Link().SetReplyTimeout(c.timeoutMs);
    rig.Link().SetRetryLimit(c.retryLimit);
    rig.Link().SetKeepAliveInterval(60000);
    const Bytes frame = EncodeFrame(CM_MCS_GAIN(1, 2, 50), FrameMode::Framed);
    // Nothing can go out before Send: the reference for "never early". The first arrival
    // is the reference for lateness.
    const auto sent = Clock::now();
    rig.Link().Send(frame, false);

    ASSERT_TRUE(WaitFor([&] { return rig.owner.EventCount(LinkEvent::RetriesUsed) > 0; },
                        c.eventAtMs + 2000));
    // The peer's reader may still be catching up with the last resend.
    WaitFor([&] { return rig.Written().size() > size_t(c.retryLimit); }, 1000);
    const auto written = rig.Written();
    ASSERT_EQ(written.size(), size_t(c.retryLimit) + 1) << "resends before the event";
    const auto t0 = written[0].at;
    for (size_t k = 1; k < written.size(); ++k) {
        EXPECT_EQ(written[k].bytes, frame);
        EXPECT_GE(MsSince(sent, written[k].at), k * c.timeoutMs - kEarlyMs) << "resend " << k;
        EXPECT_LE(MsSince(t0, written[k].at), k * c.timeoutMs + kLateMs) << "resend " << k;
    }
    const auto& event = rig.owner.events.front();
    EXPECT_EQ(event.code, LinkEvent::RetriesUsed);
    EXPECT_EQ(event.detail, 1) << "destination address of the frame";
    EXPECT_GE(MsSince(sent, event.at), c.eventAtMs - kEarlyMs);
    EXPECT_LE(MsSince(t0, event.at), c.eventAtMs + kLateMs);
    // The frame is abandoned: no more resends, and the link still counts time-outs.
    PumpFor(2 * c.timeoutMs);
    EXPECT_EQ(rig.Written().size(), written.size());
    EXPECT_TRUE(rig.Link().IsBusy());
}

INSTANTIATE_TEST_SUITE_P(
    Transports, Retries,
    ::testing::Values(RetryCase{Kind::Usb, 100, 3, 800}, // the USB connection settings
                      RetryCase{Kind::Tcp, 100, 1, 600}, RetryCase{Kind::Pty, 100, 2, 300},
                      RetryCase{Kind::Pty, 100, 0, 100}),
    [](const auto& info) {
        return KindName(info.param.kind) + "Retry" + std::to_string(info.param.retryLimit);
    });

// --- Keep-alive, against the simulator ----------------------------------------------------

class KeepAlive : public ::testing::TestWithParam<Kind> {};

TEST_P(KeepAlive, StatusRequestsKeepAnIdleLinkFromTimingOut) {
    LinkRig rig(GetParam(), true);
    ASSERT_TRUE(rig.Open());
    LProtocolLink& link = rig.Link();
    link.SetRetryLimit(0);
    link.SetKeepAliveReplyTimeout(200);
    link.SetKeepAliveInterval(60);
    link.Send(EncodeFrame(CM_MCS_CMD(1, 16), FrameMode::Framed), true);
    link.SetReplyTimeout(200);

    PumpFor(1200);
    EXPECT_EQ(link.TimeoutCount(), 0u);
    EXPECT_TRUE(rig.owner.events.empty());
    // Status requests go out one interval after the previous send, never faster.
    const size_t replies = rig.owner.frames.size();
    EXPECT_GE(replies, 6u) << "status requests answered";
    EXPECT_LE(replies, 1u + 1200 / 60 + 1);
    for (size_t i = 1; i < replies; ++i)
        EXPECT_EQ(rig.owner.frames[i].bytes[5], Reply::InputFlags) << "reply " << i;

    // Paused, nothing is sent while idle, so the worker times out and reports the link.
    link.SetPaused(true);
    ASSERT_TRUE(WaitFor([&] { return rig.owner.EventCount(LinkEvent::RetriesUsed) > 0; }, 3000));
    EXPECT_GT(link.TimeoutCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Transports, KeepAlive, ::testing::Values(Kind::Usb, Kind::Tcp, Kind::Pty),
                         [](const auto& info) { return KindName(info.param); });

} // namespace
