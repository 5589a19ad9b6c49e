// Each transport against the simulator: the unit read's requests queued at once come back
// as replies in the same order, one request on the wire at a time; the elapsed time handed
// with a frame is measured from its request; monitor lines show both directions.
#include "support/LinkRig.h"

#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

namespace {

// Runs the same checks over USB, TCP and a pseudo-terminal, with a rig that joins the link to a
// simulated box and records the frames and monitor lines handed to the owner. Each test opens the
// rig, sends, then waits until those records are long enough before it reads them. Where counts
// matter it pumps a little longer, so that a surplus frame or line has time to show.
class SimLink : public ::testing::TestWithParam<Kind> {};

TEST_P(SimLink, QueuedRequestsAnsweredInOrder) {
    LinkRig rig(GetParam(), true);
    ASSERT_TRUE(rig.Open());
    LProtocolLink& link = rig.Link();
    link.SetReplyTimeout(2000);
    std::vector<uint8_t> expected;
    auto ask = [&](const LCmd& cmd, uint8_t reply) {
        // Append keeps each request in the queue; the expected reply is noted in the same step, so
        // both lists share one order.
        link.Send(EncodeFrame(cmd, FrameMode::Framed), true);
        expected.push_back(reply);
    };
    ask(CM_MCS_CMD(1, 16), Reply::Presence);
    ask(CM_MCS_CMD(1, 82), Reply::Identification);
    ask(CM_MCS_CMD(1, 44), Reply::LockStatus);
    ask(CM_MCS_CMD(1, 34), Reply::PresetTable);
    ask(CM_MCS_CMD(1, 20), Reply::CurrentPreset);
    for (int i = 0; i < 16; ++i)
        ask(CM_MCS_CMD(1, 41, i), Reply::PresetName);
    for (int b = 0; b < 32; ++b)
        ask(CM_MCS_CMD(1, 39, b), Reply::ParamBlock);

    // The wait accepts more frames than expected, so a duplicate reply fails the comparison below
    // rather than the wait. The total is 5 + 16 + 32 = 53.
    ASSERT_TRUE(WaitFor([&] { return rig.owner.frames.size() >= expected.size(); }, 10000));
    PumpFor(30);
    EXPECT_EQ(rig.owner.Codes(), expected);
    EXPECT_EQ(rig.Box()->FramesHandled(), expected.size()) << "a request was resent or lost";
    EXPECT_FALSE(link.IsBusy());
    EXPECT_EQ(link.TimeoutCount(), 0u);

    // Reply 1 answers the second request. Its text starts at byte 6, after the six header bytes,
    // and ends before the last three: 10 03 and the check byte.
    const Bytes& id = rig.owner.frames[1].bytes;
    EXPECT_EQ(std::string(id.begin() + 6, id.end() - 3), rig.Box()->Config().id);
    for (size_t b = 0; b < 32; ++b)
        EXPECT_EQ(rig.owner.frames[21 + b].bytes[6], b) << "parameter block order";
}

TEST_P(SimLink, ElapsedTimeAndMonitorLines) {
    SimFaultOptions faults;
    faults.delayMs = 120;
    LinkRig rig(GetParam(), true, faults);
    ASSERT_TRUE(rig.Open());
    if (GetParam() == Kind::Usb) rig.Hid()->SetHoldReplies(true);
    rig.Link().Send(EncodeFrame(CM_MCS_CMD(1, 16), FrameMode::Framed), true);
    // On USB the test makes the delay itself, by holding the reply for 120 ms of pumping.
    if (GetParam() == Kind::Usb) {
        PumpFor(120);
        rig.Hid()->ReleaseHeld();
    }
    ASSERT_TRUE(WaitFor([&] { return !rig.owner.frames.empty(); }, 3000));
    // The lower bound leaves 5 ms under the 120 ms delay for clock and timer granularity.
    EXPECT_GE(rig.owner.frames[0].elapsedMs, 115u);
    EXPECT_LT(rig.owner.frames[0].elapsedMs, 2000u);

    ASSERT_TRUE(WaitFor([&] { return rig.owner.monitor.size() >= 2; }, 2000));
    const std::map<Kind, std::pair<std::string, std::string>> prefixes = {
        {Kind::Usb, {"W 00  ", "R 00  "}},
        {Kind::Tcp, {"NET W ", "NET R "}},
        {Kind::Pty, {"COM W ", "COM R "}}};
    const auto& [tx, rx] = prefixes.at(GetParam());
    // The last byte, 11, equals the XOR of the eight bytes before it. In the reply below, the two
    // address bytes 00 01 come back swapped as 01 00.
    EXPECT_EQ(rig.owner.monitor[0], tx + "10 02 00 01 01 10 10 03 11 ");
    EXPECT_EQ(rig.owner.monitor[1].rfind(rx + "10 02 01 00 01 10 10 03 ", 0), 0u)
        << rig.owner.monitor[1];
}

// The password frames' bytes, and their check byte, are starred in every monitor line.
TEST_P(SimLink, PasswordsNeverReachTheMonitor) {
    LinkRig rig(GetParam(), true);
    ASSERT_TRUE(rig.Open());
    rig.Link().Send(EncodeFrame(CM_MCS_PASS_SUBMIT(1, "Zq7!"), FrameMode::Framed), true);
    rig.Link().Send(EncodeFrame(CM_MCS_SET_LOCK(1, "Zq7!"), FrameMode::Framed), true);
    ASSERT_TRUE(WaitFor([&] { return rig.owner.frames.size() >= 2; }, 3000));
    PumpFor(20);
    int starred = 0;
    for (const std::string& line : rig.owner.monitor) {
        // These are the hex codes of "Zq7!", searched for in the lines of both directions.
        EXPECT_EQ(line.find("5A 71 37 21"), std::string::npos) << line;
        if (line.find("** ** ** **") != std::string::npos) ++starred;
    }
    // One line for each of the two password frames; no reply line may add a third.
    EXPECT_EQ(starred, 2);
}

INSTANTIATE_TEST_SUITE_P(Transports, SimLink, ::testing::Values(Kind::Usb, Kind::Tcp, Kind::Pty),
                         [](const auto& info) { return KindName(info.param); });

} // namespace
