// Ending a link: a worker stuck in a write does not hold Close beyond its time-out (link
// event 5); a worker waiting for the owner to take a frame gives up when the link closes,
// whether Close comes from the frame handler itself or from an owner that is not turning its
// event loop; a port or device that goes away ends the worker with link event 1.
#include "link/LCommProc.h"
#include "support/LinkRig.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

namespace {

const Bytes kPresence = EncodeFrame(CM_MCS_CMD(1, 16), FrameMode::Framed);

TEST(LinkClose, StuckWorkerPostsEvent5AndCloseReturns) {
    LinkRig rig(Kind::Usb, false);
    ASSERT_TRUE(rig.Open());
    rig.Link().SetCloseTimeout(200);
    rig.Hid()->BlockWrites();
    rig.Link().Send(kPresence, false);
    ASSERT_TRUE(WaitFor([&] { return rig.Hid()->WriteBlocked(); }, 2000));

    const auto t0 = Clock::now();
    rig.Link().Close();
    const double took = MsSince(t0, Clock::now());
    EXPECT_GE(took, 195);
    EXPECT_LT(took, 2000);
    EXPECT_FALSE(rig.Link().IsOpen());
    ASSERT_TRUE(WaitFor([&] { return rig.owner.EventCount(LinkEvent::CloseTimeout) == 1; }, 2000));
    EXPECT_EQ(rig.owner.events.back().detail, 0);
    rig.Link().Send(kPresence, false); // closed: ignored

    // Once the write returns the worker ends without writing again, and a second Close
    // releases the device the first one had to leave to it.
    rig.Hid()->UnblockWrites();
    PumpFor(50);
    EXPECT_EQ(rig.Hid()->Writes().size(), 1u);
    EXPECT_TRUE(rig.Hid()->IsOpen());
    rig.Link().Close();
    EXPECT_FALSE(rig.Hid()->IsOpen());
    EXPECT_EQ(rig.owner.EventCount(LinkEvent::CloseTimeout), 1);
}

class CloseDuringDelivery : public ::testing::TestWithParam<Kind> {};

TEST_P(CloseDuringDelivery, FromTheFrameHandler) {
    LinkRig rig(GetParam(), true);
    ASSERT_TRUE(rig.Open());
    rig.Link().SetCloseTimeout(3000);
    double took = -1;
    rig.owner.onFrame = [&](const Bytes&) {
        const auto t0 = Clock::now();
        rig.Link().Close();
        took = MsSince(t0, Clock::now());
    };
    rig.Link().Send(kPresence, true);
    rig.Link().Send(EncodeFrame(CM_MCS_CMD(1, 82), FrameMode::Framed), true);
    ASSERT_TRUE(WaitFor([&] { return took >= 0; }, 3000));
    EXPECT_LT(took, 1000) << "Close waited for the delivery that called it";
    PumpFor(100);
    EXPECT_EQ(rig.owner.EventCount(LinkEvent::CloseTimeout), 0);
    EXPECT_EQ(rig.owner.frames.size(), 1u) << "nothing delivered after Close";
    EXPECT_FALSE(rig.Link().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Transports, CloseDuringDelivery,
                         ::testing::Values(Kind::Usb, Kind::Tcp, Kind::Pty),
                         [](const auto& info) { return KindName(info.param); });

// The serial worker reads the port itself, so its delivery can be waiting on an owner that
// is busy elsewhere; a Close from that owner must not wait for its own event loop.
TEST(LinkClose, WhileADeliveryWaitsForTheOwner) {
    LinkRig rig(Kind::Pty, false);
    ASSERT_TRUE(rig.Open());
    rig.Link().SetCloseTimeout(3000);
    rig.Link().Send(kPresence, false);
    ASSERT_TRUE(WaitFor([&] { return !rig.Written().empty(); }, 2000));
    rig.Inject(ReplyFrame(16));
    // The owner is busy (its event loop does not turn): the worker is left waiting with the
    // frame.
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!rig.Link().DeliveryWaiting() && Clock::now() < deadline)
        QThread::msleep(1);
    ASSERT_TRUE(rig.Link().DeliveryWaiting());

    const auto t0 = Clock::now();
    rig.Link().Close();
    EXPECT_LT(MsSince(t0, Clock::now()), 1000);
    PumpFor(100);
    EXPECT_TRUE(rig.owner.frames.empty()) << "a cancelled delivery ran after Close";
    EXPECT_EQ(rig.owner.EventCount(LinkEvent::CloseTimeout), 0);
}

TEST(LinkUnplug, SerialPeerGoneClosesAtOnce) {
    LinkRig rig(Kind::Pty, false);
    ASSERT_TRUE(rig.Open());
    rig.Link().SetReplyTimeout(5000);
    rig.Link().Send(kPresence, false);
    ASSERT_TRUE(WaitFor([&] { return !rig.Written().empty(); }, 2000));

    rig.Pty()->Peer().CloseFd();
    ASSERT_TRUE(WaitFor([&] { return !rig.Link().IsOpen(); }, 2000)) << "worker still running";
    ASSERT_TRUE(WaitFor([&] { return rig.owner.EventCount(LinkEvent::PortError) == 1; }, 2000));
    EXPECT_EQ(rig.owner.events.front().detail, 0) << "source byte of the frame in flight";
    EXPECT_EQ(rig.Link().TimeoutCount(), 0u);
    PumpFor(100);
    EXPECT_EQ(rig.owner.events.size(), 1u);
    rig.Link().Close();
    EXPECT_EQ(rig.owner.EventCount(LinkEvent::CloseTimeout), 0);
}

TEST(LinkUnplug, HidDeviceGonePostsEvent1) {
    LinkRig rig(Kind::Usb, false);
    ASSERT_TRUE(rig.Open());
    rig.Hid()->Unplug();
    ASSERT_TRUE(WaitFor([&] { return rig.owner.EventCount(LinkEvent::PortError) == 1; }, 2000));
    rig.Link().Close();
    EXPECT_FALSE(rig.Hid()->IsOpen());
}

TEST(LinkOpen, SerialRefusesBadSettingsAndMissingPorts) {
    EnsureCoreApplication();
    RecordingOwner owner;
    PtyPeer pty;
    struct {
        std::string path;
        int baud;
        int byteSize;
    } cases[] = {{pty.SlavePath(), 300, 8},
                 {pty.SlavePath(), 230400, 8},
                 {pty.SlavePath(), 115200, 9},
                 {"/nonexistent/tty", 115200, 8}};
    for (const auto& c : cases) {
        LCommProc link(owner, c.path, c.baud, c.byteSize);
        EXPECT_FALSE(link.Open()) << c.path << " " << c.baud << " " << c.byteSize;
        EXPECT_FALSE(link.IsOpen());
    }
    LCommProc good(owner, pty.SlavePath());
    EXPECT_TRUE(good.Open());
    EXPECT_FALSE(good.Open()) << "already open";
}

} // namespace
