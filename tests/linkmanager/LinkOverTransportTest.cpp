// The link manager over the real transports: TCP to the simulator on 127.0.0.1, a
// pseudo-terminal, and the USB path through a fake HID device.
#include "link/TransportChannels.h"
#include "model/PresetFiles.h"
#include "support/FakeHidDevice.h"
#include "support/LinkFixture.h"
#include "support/LinkTestKit.h"

#include <cstring>
#include <filesystem>

using namespace kv90;
using namespace kv90::test;
namespace fs = std::filesystem;

namespace {

class TransportTest : public LinkFixture {
  protected:
    // The manager closes its transport on the way out; the transports must still be there.
    ~TransportTest() override { link.reset(); }

    // A manager on real transports; only the medium under test is offered to the scan.
    void MakeOn(TransportChannels::Config config, uint32_t linkIp) {
        config.useHid = config.useHid && bool(config.hidDevice);
        if (!config.serialSource) config.serialSource = [] { return std::vector<SerialPort>{}; };
        real = std::make_unique<TransportChannels>(std::move(config));
        // Timers a twentieth of their length, but reply time-outs a real pty or socket meets
        // even on a loaded machine.
        LinkTimings t = LinkTimings::Scaled(0.05);
        for (int* reply :
             {&t.serialOpenReply, &t.usbOpenReply, &t.netOpenReply, &t.presenceReply, &t.identReply,
              &t.linkedUsbReply, &t.linkedReply, &t.sequenceReply, &t.longReply})
            *reply = std::max(*reply, 300);
        link = std::make_unique<LinkManager>(model, host.Views(), *real, t);
        link->SetLinkIp(linkIp);
    }
    ::testing::AssertionResult Ready(int ms = 10000) {
        const int before = host.ready;
        link->LinkButtonClick();
        if (WaitFor([&] { return host.ready > before; }, ms)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no link: " << Joined(host.scanTexts);
    }
    std::unique_ptr<SimBox> usbBox;
    std::unique_ptr<TransportChannels> real;
};

SimConfig Presets(int n) {
    SimConfig c;
    c.presets = n;
    return c;
}

} // namespace

TEST_F(TransportTest, TcpLinkReadsTheBoxAndBacksItUp) {
    SimService sim({}, Presets(3));
    TransportChannels::Config config;
    config.netPort = quint16(sim.Port());
    MakeOn(config, 0x7F000001u);
    ASSERT_TRUE(Ready());
    EXPECT_EQ(host.caption.substr(host.caption.size() - 14), "IP : 127.0.0.1");
    EXPECT_EQ(model.presetSlotUsed[2], 1);
    EXPECT_EQ(host.presetNames[1], "USER01 ");

    const std::string path =
        (fs::temp_directory_path() / ("kv90tcp-" + std::to_string(::getpid()))).string();
    host.unitFileName = path;
    const int before = host.ready;
    ASSERT_TRUE(link->UploadUnit());
    ASSERT_TRUE(WaitFor([&] { return host.ready > before; }, 20000));
    auto unit = ReadUnitFile(path + ".unt");
    ASSERT_TRUE(unit) << unit.error();
    EXPECT_TRUE(UnitRecordInUse(unit.value().records[2]));
    EXPECT_FALSE(UnitRecordInUse(unit.value().records[3]));
    fs::remove(path + ".unt");
}

// Identification texts of 92 to 96 characters make replies of 101 to 105 bytes, which a
// socket may hand over in two reads of any size: the link is made all the same.
TEST_F(TransportTest, TcpLinksToABoxWithALongIdentification) {
    SimConfig config;
    config.id = "KV-90MIX V010 20150725 " + std::string(72, '-');
    ASSERT_EQ(config.id.size(), 95u);
    SimService sim({}, config);
    TransportChannels::Config channels;
    channels.netPort = quint16(sim.Port());
    MakeOn(channels, 0x7F000001u);
    ASSERT_TRUE(Ready());
    EXPECT_EQ(host.caption.substr(host.caption.size() - 14), "IP : 127.0.0.1");
}

TEST_F(TransportTest, SerialLinkOverAPseudoTerminal) {
    SimService sim({}, Presets(1));
    TransportChannels::Config config;
    config.namedSerialPorts = {QString::fromStdString(sim.PtyPath())};
    MakeOn(config, 0);
    ASSERT_TRUE(Ready());
    EXPECT_NE(host.caption.find("Connected Port => "), std::string::npos);
    EXPECT_EQ(model.presetSlotUsed[0], 1);
    // An edit travels and is read back by a recall-style block read.
    model.SetGain(ChannelIndex::InC, 33);
    ASSERT_TRUE(WaitFor([&] { return host.levelReplies > 3; }));
    link->RecallPreset(1);
    ASSERT_TRUE(WaitFor([&] { return host.ready > 1; }));
}

TEST_F(TransportTest, SilentSerialBoxIsDroppedByTheLinkWatch) {
    SimFaultOptions faults;
    faults.silentAfter = 80; // the unit read takes about 55 frames
    SimService sim(faults);
    TransportChannels::Config config;
    config.namedSerialPorts = {QString::fromStdString(sim.PtyPath())};
    MakeOn(config, 0);
    ASSERT_TRUE(Ready());
    ASSERT_TRUE(WaitFor([&] { return host.broken > 0; }, 10000));
    EXPECT_FALSE(link->IsConnected());
    ASSERT_TRUE(WaitFor([&] { return host.scanButtons; }));
    EXPECT_EQ(host.scanTexts.back(), "Link Broken");
}

TEST_F(TransportTest, UsbLinkAdoptsTheNetworkModulesAddress) {
    SimConfig config;
    config.moduleIp = {127, 0, 0, 7};
    // The fake device answers from its own thread until the link is closed, so the box lives
    // in the fixture, past the manager.
    usbBox = std::make_unique<SimBox>(config);
    TransportChannels::Config channelConfig;
    channelConfig.hidDevice = [box = usbBox.get()] { return std::make_unique<FakeHidDevice>(box); };
    MakeOn(channelConfig, 0);
    ASSERT_TRUE(Ready());
    EXPECT_EQ(host.caption.substr(host.caption.size() - 3), "USB");
    EXPECT_EQ(link->ModuleIp(), 0x7F000007u);
    ASSERT_TRUE(WaitFor([&] { return link->LinkIp() == 0x7F000007u; }));
    EXPECT_TRUE(host.menuVisible["UnitIpAddrChange"]);
}
