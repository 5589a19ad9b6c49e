// The address dialogs and the operation lock through the window, against in-process boxes
// (the TCP client is a fake: no socket is opened).
#include "DialogTestKit.h"
#include "editor/EditorSession.h"
#include "editor/MainMenus.h"
#include "support/EditorRig.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::test;

namespace {

void SetOctets(QDialog* d, const std::array<const char*, 4>& octets) {
    for (int i = 0; i < 4; ++i)
        d->findChild<QLineEdit*>(QString("edIp%1").arg(i + 1))->setText(octets[size_t(i)]);
}

} // namespace

// A bad address is refused with a message and changes nothing; a good one becomes the link
// address and re-addresses the TCP client. An octet above 255 is corrected on leaving it.
TEST(NetworkDialogs, LinkAddressRefusesABadOneAndTakesAGoodOne) {
    EditorRig rig;
    MainWindow& w = *rig.window;
    LinkManager& link = w.Session().Link();
    const uint32_t start = link.LinkIp();
    const size_t sockets = rig.channels.log.sockets.size();

    w.Menus().Item("LinkIpAddrSetting")->trigger();
    QDialog* d = Shown(w, "fmNetworkSetup");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Set Connect IP Address");
    EXPECT_EQ(d->findChild<QLineEdit*>("edIp1")->text(), "127");
    EXPECT_TRUE(d->findChild<QLineEdit*>("edIp1")->isEnabled());
    EXPECT_FALSE(d->findChild<QWidget*>("rbManualSetting")->isVisible());

    auto* third = d->findChild<QLineEdit*>("edIp3");
    third->setText("300");
    Q_EMIT third->editingFinished();
    EXPECT_EQ(third->text(), "255");

    for (const auto& bad :
         std::vector<std::array<const char*, 4>>{{"10", "", "0", "7"}, {"10", "0", "0", "256"}}) {
        SetOctets(d, bad);
        Click(d, "btnOK");
        QDialog* info = Shown(w, "fmInformation");
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->findChild<QLabel*>("lbMessage")->text().startsWith("IP Address Error"));
        Click(info, "btnOK");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(link.LinkIp(), start);
        EXPECT_EQ(rig.channels.log.sockets.size(), sockets);
    }
    SetOctets(d, {"10", "0", "0", "7"});
    Click(d, "btnOK");
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(link.LinkIp(), 0x0A000007u);
    ASSERT_GT(rig.channels.log.sockets.size(), sockets);
    EXPECT_EQ(rig.channels.log.sockets.back(), 0x0A000007u);
}

// Over USB the box reports its network module; a new module address goes out as command 184
// to the module, and the box takes it. The address already in use sends nothing.
TEST(NetworkDialogs, ChangeIpSendsTheAddressToTheModule) {
    SimBox box;
    EditorRig rig;
    rig.channels.usbBox = &box;
    rig.channels.hid = true;
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    ASSERT_TRUE(w.Session().Link().UsbLinkOpen());
    QAction* item = w.Menus().Item("UnitIpAddrChange");
    ASSERT_TRUE(WaitFor([&] { return item->isVisible(); }));

    const size_t before = rig.channels.log.sent.size();
    item->trigger();
    QDialog* d = Shown(w, "fmChangeIp");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Change Unit IP Address");
    SetOctets(d, {"10", "0", "0", "9"});
    Click(d, "btnOK");
    ASSERT_TRUE(WaitFor([&] { return box.ModuleIp() == std::array<uint8_t, 4>{10, 0, 0, 9}; }));
    const auto sent = Changes(rig.channels.log, before);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Frame(CM_MCS_CMD(Address::NetworkModule, Cmd::SetModuleIp, 10, 0, 0, 9)));
    EXPECT_EQ(w.Session().Link().LinkIp(), 0x0A000009u);

    item->trigger();
    d = Shown(w, "fmChangeIp");
    EXPECT_EQ(d->findChild<QLineEdit*>("edIp4")->text(), "9");
    Click(d, "btnOK");
    PumpFor(50);
    EXPECT_EQ(Changes(rig.channels.log, before).size(), 1u);
}

// Setting the lock ends the link; the next link meets the password prompt. A wrong password
// is refused and the prompt stays; the right one continues the read.
TEST(LockDialogs, LockThenRelinkAsksForThePassword) {
    SimBox box;
    EditorRig rig(&box);
    ASSERT_TRUE(rig.Link());
    MainWindow& w = *rig.window;
    LinkManager& link = w.Session().Link();

    w.Menus().Item("LockSetup")->trigger();
    QDialog* setup = Shown(w, "fmLockSetup");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->windowTitle(), "Lock Setting");
    auto* password = setup->findChild<QLineEdit*>("edName");
    EXPECT_EQ(password->text(), "1234");
    password->setText("ab");
    Click(setup, "btnOK");
    EXPECT_FALSE(setup->isVisible());
    ASSERT_TRUE(WaitFor([&] { return !link.HasTransport(); }));
    EXPECT_TRUE(box.Locked());
    bool lockSent = false;
    for (const Bytes& f : rig.channels.log.sent)
        lockSent |= f == Frame(CM_MCS_SET_LOCK(Address::Box, std::string("ab\0\0", 4)));
    EXPECT_TRUE(lockSent);

    QSignalSpy ready(&w.Signals(), &EditorSignals::LinkReadySignal);
    link.LinkButtonClick();
    QDialog* prompt = Shown(w, "fmLockPassWord");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle(), "UnLock Setting");
    auto* typed = prompt->findChild<QLineEdit*>("edName");
    EXPECT_EQ(typed->text(), "****");

    typed->setText("zz");
    Click(prompt, "btnOK");
    QDialog* info = Shown(w, "fmInformation");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->findChild<QLabel*>("lbMessage")->text(), "Password Error!!");
    Click(info, "btnOK");
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(typed->text(), "****");
    EXPECT_EQ(ready.count(), 0);

    typed->setText("ab");
    Click(prompt, "btnOK");
    ASSERT_TRUE(WaitFor([&] { return ready.count() > 0; }));
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_FALSE(box.Locked());
    EXPECT_TRUE(link.IsLinked());
}
