// The link manager's side of the search for the box (the search itself is LinkScanner's): a
// frame from a foreign address during a search, the connection dialog's buttons, and linking
// again by itself after a lost link (see SetAutoRelink).
#include "link/LinkManager.h"
#include "link/NetworkAddress.h"

#include <cstdio>
#include <utility>

namespace kv90 {

// Closing a channel and reporting false arms the scanner's step timer, which moves the search on
// to its next candidate. With neither the dialog showing nor a relink search running, open
// channels stay untouched.
void LinkManager::ComScan() {
    if (!Scan().ScanDialogVisible() && !scanner_.Relinking()) return;
    for (auto* channel : {&serialLink_, &usbLink_, &netLink_})
        if (*channel) {
            CloseChannel(*channel);
            scanner_.Result(false);
        }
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
        // Marks count from %1 and the first occurrence alone is replaced; an argument whose mark
        // is not in the text is skipped.
        const std::string mark = "%" + std::to_string(n++);
        if (const size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), arg);
    }
    Status().SetLinkActivity(text);
}

namespace {

std::string Seconds(int ms) {
    char text[32];
    // %g drops trailing zeros: 1500 ms gives "1.5", 2000 ms gives "2".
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
    // A link or transport may have come up while the wait ran; a new search must not start over
    // it.
    if (!relinking_ || connected_ || HasTransport()) return;
    ShowLinkActivity("SID_ST_RELINKING", {std::to_string(relink_.Attempt())});
    deviceAddress_ = Address::Box;
    maxUnitAddress_ = 1;
    scanner_.RestartRelink();
}

void LinkManager::StopRelinking() {
    if (!relinking_) return;
    // Cleared before the teardown, so a ScheduleRelink reached from there returns without arming
    // the timer again.
    relinking_ = false;
    tmRelink_.stop();
    // EndRelink stands first so that it runs even when connected; a link already made then keeps
    // its transport.
    if (scanner_.EndRelink() && !connected_) {
        scanner_.StopCandidates();
        CloseOpenChannel();
        connecting_ = false;
    }
    ShowLinkActivity("");
}

// With neither USB nor network open, this gives the stored serial port name, whether or not that
// port is open.
std::string LinkManager::PortText() const {
    if (usbLink_) return "USB";
    if (netLink_) return "IP : " + IpText(linkIp_);
    return comPortName_;
}

void LinkManager::RescanClick() {
    if (linkIp_ != 0) channels_.ActivateSocket(linkIp_);
    scanner_.Restart();
}

void LinkManager::DemoClick() {
    StopRelinking();
    Status().SetLinkButtonEnabled(true);
    Scan().CloseScanDialog();
}

} // namespace kv90
