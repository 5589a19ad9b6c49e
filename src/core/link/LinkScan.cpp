// The link manager's search for the box: the connection dialog's scan over every candidate,
// and the search by itself after a lost link (see SetAutoRelink).
#include "link/LinkManager.h"
#include "link/NetworkAddress.h"

#include <cstdio>
#include <utility>

namespace kv90 {

void LinkManager::ComScan() {
    if (!Scan().ScanDialogVisible() && !relinkScan_) return;
    for (auto* channel : {&serialLink_, &usbLink_, &netLink_})
        if (*channel) {
            CloseChannel(*channel);
            ReportResult(false);
        }
}

// --- connection dialog ------------------------------------------------------------------------

void LinkManager::RestartScan() {
    extraCount_ = 0;
    Scan().SetScanButtonsEnabled(false);
    StartScan();
}

void LinkManager::StartScan() {
    ports_ = channels_.SerialPorts();
    const bool hid = channels_.HidDevicePresent();
    // The USB device if one is claimed, otherwise the network address; then every serial
    // port. Linking again tries the network address as well: the box may be on either.
    candidates_.clear();
    if (hid) candidates_.push_back({Medium::Usb, {}});
    if (linkIp_ != 0 && (!hid || relinkScan_)) candidates_.push_back({Medium::Net, {}});
    extraCount_ = int(candidates_.size());
    for (const std::string& port : ports_)
        candidates_.push_back({Medium::Serial, port});
    const int n = int(candidates_.size());
    if (n == 0) {
        scanIndex_ = 0;
        Scan().SetScanProgress(n, n);
        Scan().SetScanText(Text("SID_NO_DEVICE"));
        Scan().SetScanCounter("");
        StartSingleShot(tmConnect_, t_.scanStep);
        return;
    }
    scanIndex_ = 1;
    TryCandidate();
}

void LinkManager::TryCandidate() {
    const int n = int(candidates_.size());
    const Candidate& c = candidates_[size_t(scanIndex_ - 1)];
    Scan().SetScanCounter(std::to_string(scanIndex_) + "/" + std::to_string(n));
    Scan().SetScanProgress(n, scanIndex_);
    switch (c.medium) {
    case Medium::Usb:
        Scan().SetScanText(Text("SID_SCAN_USB"));
        StartSingleShot(tmWatchDog_, t_.watchdogUsbNet);
        StartSingleShot(tmRunUsbConnect_, t_.runConnect);
        break;
    case Medium::Net:
        Scan().SetScanText(Text("SID_SCAN_NET"));
        StartSingleShot(tmWatchDog_, t_.watchdogUsbNet);
        channels_.ActivateSocket(linkIp_);
        StartSingleShot(tmRunNetConnect_, t_.runConnect);
        break;
    case Medium::Serial:
        Scan().SetScanText(Text("SID_SCAN") + c.port + " ......");
        comPortName_ = c.port;
        StartSingleShot(tmWatchDog_, t_.watchdogSerial);
        StartSingleShot(tmRunComConnect_, t_.runConnect);
        break;
    }
}

void LinkManager::ScanStep() {
    if (deviceFound_) {
        Scan().CloseScanDialog();
        return;
    }
    Disconnect();
    const int n = int(candidates_.size());
    if (scanIndex_ >= n) {
        Scan().SetScanButtonsEnabled(true);
        Scan().SetScanProgress(n, n);
        Scan().SetScanText(Text("SID_NO_DEVICE"));
        Scan().SetScanCounter("");
        if (std::exchange(relinkScan_, false)) {
            ScheduleRelink();
            return;
        }
        Listener().LinkBroken();
        return;
    }
    ++scanIndex_;
    TryCandidate();
}

// --- linking again ----------------------------------------------------------------------------

void LinkManager::ShowLinkActivity(const char* sid, std::initializer_list<std::string> args) {
    activitySid_ = sid;
    activityArgs_.assign(args);
    RestateLinkActivity();
}

void LinkManager::RestateLinkActivity() {
    std::string text = *activitySid_ ? Text(activitySid_) : std::string();
    int n = 1;
    for (const std::string& arg : activityArgs_) {
        const std::string mark = "%" + std::to_string(n++);
        if (const size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), arg);
    }
    Status().SetLinkActivity(text);
}

namespace {

std::string Seconds(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", ms / 1000.0);
    return text;
}

} // namespace

void LinkManager::StartRelinking(const char* waitSid) {
    relinking_ = true;
    relinkWaitSid_ = waitSid;
    relink_.Reset();
    ScheduleRelink();
}

void LinkManager::ScheduleRelink() {
    if (!relinking_) return;
    const int wait = relink_.NextWait();
    ShowLinkActivity(relinkWaitSid_, {Seconds(wait), std::to_string(relink_.Attempt())});
    StartSingleShot(tmRelink_, wait);
}

void LinkManager::RelinkNow() {
    if (!relinking_ || connected_ || HasTransport()) return;
    ShowLinkActivity("SID_ST_RELINKING", {std::to_string(relink_.Attempt())});
    deviceAddress_ = Address::Box;
    maxUnitAddress_ = 1;
    relinkScan_ = true;
    RestartScan();
}

void LinkManager::StopRelinking() {
    if (!relinking_) return;
    relinking_ = false;
    tmRelink_.stop();
    if (std::exchange(relinkScan_, false) && !connected_) {
        for (QTimer* t :
             {&tmWatchDog_, &tmConnect_, &tmRunComConnect_, &tmRunUsbConnect_, &tmRunNetConnect_})
            t->stop();
        CloseOpenChannel();
        connecting_ = false;
    }
    ShowLinkActivity("");
}

std::string LinkManager::PortText() const {
    if (usbLink_) return "USB";
    if (netLink_) return "IP : " + IpText(linkIp_);
    return comPortName_;
}

void LinkManager::ReportResult(bool found) {
    deviceFound_ = found;
    // A box answered: the candidate's watchdog has nothing left to guard. Left running, it
    // would step a finished scan on after a quick link loss and hide "Link Broken".
    if (found) tmWatchDog_.stop();
    StartSingleShot(tmConnect_, t_.scanStep);
}

void LinkManager::ReportLinkBroken() {
    deviceFound_ = false;
    StartSingleShot(tmScanLinkBroken_, t_.scanLinkBroken);
    Progress().CloseProgress();
}

void LinkManager::RescanClick() {
    if (linkIp_ != 0) channels_.ActivateSocket(linkIp_);
    RestartScan();
}

void LinkManager::DemoClick() {
    StopRelinking();
    Status().SetLinkButtonEnabled(true);
    Scan().CloseScanDialog();
}

} // namespace kv90
