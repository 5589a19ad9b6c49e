// Finding the box, checking it, reading it, watching the link.
#include "link/NetworkAddress.h"
#include "link/ReconnectPolicy.h"
#include "link/SequenceDeadline.h"
#include "support/LinkFixture.h"
#include "texts/LanguageTable.h"

#include <climits>
#include <cstring>

using namespace kv90;
using namespace kv90::test;

namespace {
// Runs a LinkManager against simulated boxes behind fake channels, and checks what a recording
// host was shown and which frames were sent. A test fills in the channels first, since the scan
// started by the link button looks for its candidates there, then pumps events until the host has
// recorded the outcome. Tests that loop over several boxes build fresh channels, host and model
// for each, so no log carries over. The last two tests check address and retry arithmetic without
// any link.
SimConfig WithId(const std::string& id) {
    SimConfig c;
    c.id = id;
    return c;
}
} // namespace

TEST_F(LinkFixture, FullLinkReadsTheBoxIntoTheModel) {
    SimConfig config;
    config.presets = 3;
    SimBox box(config);
    // Two values are changed on the box side only, so the comparison below can't pass merely
    // because both images hold their defaults.
    box.MutableImage().inputs[2].gain = 42;
    box.MutableImage().effects.reverbTime = 150;
    channels.netBox = &box;
    ASSERT_TRUE(LinkUp());

    EXPECT_TRUE(link->IsConnected());
    EXPECT_TRUE(link->IsLinked());
    EXPECT_EQ(
        std::memcmp(model.image.Bytes().data() + 1, box.Image().Bytes().data() + 1, kImageSize - 1),
        0);
    EXPECT_EQ(host.caption, std::string(kWindowTitle) + "    Connected Port => IP : 192.168.2.1");
    EXPECT_EQ(host.linkButton, "Link");
    EXPECT_TRUE(host.linkPressed);
    // One refresh for the whole read, not one for each of the 32 blocks.
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(host.presetNames.size(), 16u);
    EXPECT_EQ(host.scanTexts.front(), "Scan Ethernet");
    EXPECT_EQ(channels.log.sockets.front(), kDefaultLinkIp);

    // One request at a time, in the box's order.
    std::vector<int> expected = {16, 82, 44, 34, 20};
    for (int i = 0; i < 16; ++i)
        expected.push_back(41);
    for (int i = 0; i < 32; ++i)
        expected.push_back(39);
    std::vector<int> codes = SentCodes();
    // Cuts off the poll and level requests that follow the read. Had fewer than 53 codes been
    // sent, resize would pad with zeros and the comparison would fail.
    codes.resize(expected.size());
    EXPECT_EQ(codes, expected);
    // Five requests come first, so the names take places 5 to 20.
    EXPECT_EQ(channels.log.sent[20][6], 15); // the last name asked is index 15

    // Ready: the poll, then the level requests keep the meters going.
    ASSERT_TRUE(WaitFor([&] { return host.levelReplies >= 3; }));
    EXPECT_GE(CountSent(Cmd::Poll), 1u);
    EXPECT_FALSE(host.progressVisible);
}

TEST_F(LinkFixture, WrongModelOrVersionIsRefusedAndUnlinked) {
    const struct {
        const char* id;
        const char* error;
    } cases[] = {
        {"KV-90MIX V011 20150725", "SID_INFO_ERROR_VERSION"},
        {"KV-90MI", "SID_INFO_ERROR_UNIT"},
        {"KV-80MIX V010 20150725", "SID_INFO_ERROR_UNIT"},
    };
    for (const auto& c : cases) {
        SimBox box(WithId(c.id));
        FakeChannels ch;
        RecordingLinkHost h;
        LUnitControl m;
        ch.netBox = &box;
        // Declared last so that it is destroyed first, while the model, host and channels it was
        // given still exist.
        LinkManager lm(m, h.Views(), ch, LinkTimings::Scaled(0.02));
        lm.LinkButtonClick();
        ASSERT_TRUE(WaitFor([&] { return h.unlinked > 0; })) << c.id;
        EXPECT_EQ(h.information, std::vector<std::string>{c.error}) << c.id;
        EXPECT_FALSE(lm.IsConnected());
        EXPECT_FALSE(lm.HasTransport());
        EXPECT_EQ(h.ready, 0);
        // The release goes to every box.
        const auto released =
            std::find_if(ch.log.sent.begin(), ch.log.sent.end(),
                         [](const Bytes& f) { return f[5] == Cmd::Release && f[3] == 255; });
        EXPECT_NE(released, ch.log.sent.end()) << c.id;
    }
}

TEST_F(LinkFixture, FirmwareDateDecidesTheModuleAddressQuery) {
    const struct {
        const char* id;
        bool newFirmware;
    } cases[] = {
        {"KV-90MIX V010 20150725", true},
        {"KV-90MIX V010 20150724", false},
        {"KV-90MIX V010 2015x725", false},
        {"KV-90MIX V010", false},
    };
    for (const auto& c : cases) {
        SimBox box(WithId(c.id));
        FakeChannels ch;
        RecordingLinkHost h;
        LUnitControl m;
        ch.hid = true;
        ch.usbBox = &box;
        LinkManager lm(m, h.Views(), ch, LinkTimings::Scaled(0.02));
        lm.LinkButtonClick();
        ASSERT_TRUE(WaitFor([&] { return h.ready > 0; })) << c.id;
        EXPECT_EQ(lm.NewFirmware(), c.newFirmware) << c.id;
        // Nothing is pumped after ready is seen, so the query must already be in the log by then.
        const bool asked = std::any_of(ch.log.sent.begin(), ch.log.sent.end(), [](const Bytes& f) {
            return f[5] == Cmd::ModuleIp && f[3] == 253;
        });
        EXPECT_EQ(asked, c.newFirmware) << c.id;
        EXPECT_EQ(h.caption, std::string(kWindowTitle) + "    Connected Port => USB");
    }
}

TEST_F(LinkFixture, ScanTriesUsbThenEachPortOnceInOrder) {
    channels.hid = true; // the USB device is claimed but nobody answers on any candidate
    channels.ports = {"COM1", "COM3", "COM12"};
    // A null box stands for a port that opens but never answers.
    channels.serialBoxes = {{"COM1", nullptr}, {"COM3", nullptr}, {"COM12", nullptr}};
    Make();
    link->LinkButtonClick();
    ASSERT_TRUE(
        WaitFor([&] { return host.scanButtons && host.scanTexts.back() == "No Device found."; }));
    EXPECT_EQ(channels.log.opened, (std::vector<std::string>{"usb", "COM1", "COM3", "COM12"}));
    std::vector<std::string> counters;
    for (const auto& c : host.scanCounters)
        if (!c.empty()) counters.push_back(c);
    // The total of 4 is the USB device plus three serial ports.
    EXPECT_EQ(counters, (std::vector<std::string>{"1/4", "2/4", "3/4", "4/4"}));
    EXPECT_EQ(host.scanTexts.front(), "Scan USB");
    EXPECT_EQ(host.scanTexts[1], "ScaningCOM1 ......");
    EXPECT_TRUE(channels.log.sockets.empty()); // TCP is not tried when USB is there
    EXPECT_FALSE(link->HasTransport());
}

TEST_F(LinkFixture, NoCandidateAtAllSaysSo) {
    Make();
    // Address 0 takes the network out of the scan; with no USB device and no ports set up, nothing
    // is left to open.
    link->SetLinkIp(0);
    link->LinkButtonClick();
    ASSERT_TRUE(WaitFor([&] { return host.scanButtons; }));
    EXPECT_EQ(host.scanTexts.back(), "No Device found.");
    EXPECT_TRUE(channels.log.opened.empty());
    // Demo: the editor works on, and sends nothing.
    link->DemoClick();
    EXPECT_FALSE(host.scanVisible);
    // An edit that would send a gain frame on a linked box must leave the log empty here.
    model.SetGain(ChannelIndex::InC, 10);
    EXPECT_TRUE(channels.log.sent.empty());
}

TEST_F(LinkFixture, ForeignAddressMovesTheScanOn) {
    SimConfig foreign;
    foreign.address = 2;
    // The box at address 2 does answer, but is not accepted; the default box on COM4 is the one to
    // be found.
    SimBox other(foreign), box;
    channels.netBox = &other;
    channels.ports = {"COM4"};
    channels.serialBoxes = {{"COM4", &box}};
    ASSERT_TRUE(LinkUp());
    EXPECT_EQ(channels.log.opened, (std::vector<std::string>{"net", "COM4"}));
    EXPECT_EQ(host.caption, std::string(kWindowTitle) + "    Connected Port => COM4");
}

TEST_F(LinkFixture, SilenceOnSerialOrUsbDropsTheLink) {
    SimBox box;
    channels.hid = true;
    channels.usbBox = &box;
    ASSERT_TRUE(LinkUp());
    channels.last->GoSilent(false); // no reply and no transport event: only the link watch sees it
    ASSERT_TRUE(WaitFor([&] { return host.broken > 0; }, 3000));
    EXPECT_FALSE(link->IsConnected());
    EXPECT_FALSE(link->HasTransport());
    ASSERT_TRUE(WaitFor([&] { return host.scanButtons; }));
    EXPECT_EQ(host.scanTexts.back(), "Link Broken");
    EXPECT_TRUE(host.scanVisible);
    // The button's text names the state, not the action: it reads "Link" after a full link and
    // "UnLink" here.
    EXPECT_EQ(host.linkButton, "UnLink");
    EXPECT_EQ(host.caption, kWindowTitle);
}

TEST_F(LinkFixture, TcpLinkIsNotWatchedButItsEventsDropIt) {
    SimBox box;
    channels.netBox = &box;
    ASSERT_TRUE(LinkUp());
    channels.last->GoSilent(false);
    PumpFor(300); // many link-watch ticks
    EXPECT_TRUE(link->IsConnected());
    // The event is handed in directly and must take effect within the call, as nothing is pumped
    // before the checks.
    link->OnLinkEvent(0, 1);
    EXPECT_FALSE(link->IsConnected());
    EXPECT_EQ(host.broken, 1);
}

TEST(NetworkAddress, OctetRulesAndTexts) {
    EXPECT_EQ(IpText(kDefaultLinkIp), "192.168.2.1");
    EXPECT_EQ(IpFromOctets({10, 0, 0, 7}), 0x0A000007u);
    // 266 keeps its low byte: 266 - 256 = 10, or 0x0A.
    EXPECT_EQ(IpFromOctets({266, 0, 0, 7}), 0x0A000007u); // each octet taken as one byte
    const std::pair<const char*, const char*> corrected[] = {
        {"300", "255"}, {"256", "255"}, {"255", "255"}, {"12", "12"}, {"", ""}, {"a", "a"}};
    for (const auto& [typed, shown] : corrected)
        EXPECT_EQ(CorrectOctetText(typed), shown) << typed;
    // The value wraps, 300 - 256 = 44, whereas the text correction above clamps to 255. Typed text
    // must therefore be corrected before its value is taken, or 300 would become 44.
    EXPECT_EQ(OctetValue("300"), 44);
    EXPECT_EQ(OctetValue(""), 0);
    EXPECT_EQ(ParseIp("127.0.0.1"), 0x7F000001u);
    // Parsing neither wraps nor clamps: 256 is refused, and so are a missing or extra octet, an
    // empty one and a trailing space.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", "1.2.3.4 "})
        EXPECT_FALSE(ParseIp(bad).has_value()) << bad;
}

// The wait before each attempt to link again doubles up to its longest, and starts over
// after a link was made; the bound of a sequence grows with its size.
TEST(LinkRetryRules, WaitsGrowToTheirLongestAndBoundsFollowTheSize) {
    ReconnectPolicy policy(100, 500);
    std::vector<int> waits;
    for (int i = 0; i < 5; ++i)
        waits.push_back(policy.NextWait());
    // After 400 the doubled wait would be 800, so it is held at 500. The attempt count keeps
    // rising at that limit.
    EXPECT_EQ(waits, (std::vector<int>{100, 200, 400, 500, 500}));
    EXPECT_EQ(policy.Attempt(), 5);
    policy.Reset();
    EXPECT_EQ(policy.NextWait(), 100);
    EXPECT_EQ(policy.Attempt(), 1);

    EXPECT_EQ(SequenceDeadline::Budget({10, 0}, 50, 1000, 400), 10 * 50 + 400);
    // Items cost 50 each, the second kind 1000 each, and 400 is added once: 500 + 2000 + 400 =
    // 2900.
    EXPECT_EQ(SequenceDeadline::Budget({10, 2}, 50, 1000, 400), 10 * 50 + 2 * 1000 + 400);
    // A huge transfer stays a finite bound.
    EXPECT_EQ(SequenceDeadline::Budget({1 << 30, 1 << 30}, 1 << 20, 1 << 20, 1), INT_MAX);
}
