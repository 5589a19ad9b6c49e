/*
 * Searches for the box by trying one candidate transport after another, driven by single-shot
 * timers. Start builds the list and Try announces a candidate, then arms both its delayed open and
 * a watchdog. A reported result or an expired watchdog arms the step timer; Step then closes the
 * dialog if a box was found, or else closes the transport and tries the next candidate until the
 * list ends. Opening, closing and reporting go through the owner's hooks.
 */
#include "link/LinkScanner.h"

#include "link/LinkChannel.h"
#include "link/LinkViews.h"
#include "link/SingleShot.h"

#include <utility>

namespace kv90 {

LinkScanner::LinkScanner(Hooks hooks, ChannelFactory& channels, const LinkTimings& timings)
    : hooks_(std::move(hooks)), channels_(channels), t_(timings) {
    MakeSingleShot(step_, [this] { Step(); });
    // A candidate that stays silent ends up in Step by the same delay as one that reported
    // failure.
    MakeSingleShot(watchdog_, [this] { StartSingleShot(step_, t_.scanStep); });
    MakeSingleShot(brokenNote_, [this] {
        ConnectionView& view = hooks_.view();
        view.SetScanButtonsEnabled(true);
        view.SetScanText(hooks_.text("SID_LINK_BROKEN"));
        view.SetScanCounter("");
    });
    MakeSingleShot(openUsb_, [this] { hooks_.open(Medium::Usb); });
    MakeSingleShot(openNet_, [this] { hooks_.open(Medium::Net); });
    MakeSingleShot(openSerial_, [this] { hooks_.open(Medium::Serial); });
}

void LinkScanner::Restart() {
    hooks_.view().SetScanButtonsEnabled(false);
    Start();
}

void LinkScanner::Start() {
    const bool hid = channels_.HidDevicePresent();
    const uint32_t ip = hooks_.linkIp();
    candidates_.clear();
    if (hid) candidates_.push_back({Medium::Usb, {}});
    // The network is tried beside USB only when relinking: with a HID device, an address and two
    // serial ports, a user's search has three candidates, a relink four.
    if (ip != 0 && (!hid || relink_)) candidates_.push_back({Medium::Net, {}});
    for (const std::string& port : channels_.SerialPorts())
        candidates_.push_back({Medium::Serial, port});
    const int n = int(candidates_.size());
    if (n == 0) {
        // Index 0 against 0 candidates meets Step's end condition, so unless found_ is set the
        // delayed Step finishes the search and enables the buttons.
        index_ = 0;
        NoDevice(n);
        StartSingleShot(step_, t_.scanStep);
        return;
    }
    index_ = 1;
    Try();
}

void LinkScanner::Try() {
    const int n = int(candidates_.size());
    const Candidate& c = candidates_[size_t(index_ - 1)];
    ConnectionView& view = hooks_.view();
    view.SetScanCounter(std::to_string(index_) + "/" + std::to_string(n));
    view.SetScanProgress(n, index_);
    switch (c.medium) {
    case Medium::Usb:
        view.SetScanText(hooks_.text("SID_SCAN_USB"));
        StartSingleShot(watchdog_, t_.watchdogUsbNet);
        StartSingleShot(openUsb_, t_.runConnect);
        break;
    case Medium::Net:
        view.SetScanText(hooks_.text("SID_SCAN_NET"));
        StartSingleShot(watchdog_, t_.watchdogUsbNet);
        channels_.ActivateSocket(hooks_.linkIp());
        StartSingleShot(openNet_, t_.runConnect);
        break;
    case Medium::Serial:
        view.SetScanText(hooks_.text("SID_SCAN") + c.port + " ......");
        hooks_.serialPort(c.port);
        StartSingleShot(watchdog_, t_.watchdogSerial);
        StartSingleShot(openSerial_, t_.runConnect);
        break;
    }
}

void LinkScanner::Step() {
    if (found_) {
        hooks_.view().CloseScanDialog();
        return;
    }
    hooks_.closeTransport();
    const int n = int(candidates_.size());
    // index_ counts from 1: of three candidates, 2 leads on to the third, while 3 means the last
    // one has been tried.
    if (index_ >= n) {
        hooks_.view().SetScanButtonsEnabled(true);
        NoDevice(n);
        // As an argument, EndRelink runs before the hook, so relink mode is already over when the
        // owner reacts.
        hooks_.nothingFound(EndRelink());
        return;
    }
    ++index_;
    Try();
}

void LinkScanner::NoDevice(int count) {
    ConnectionView& view = hooks_.view();
    view.SetScanProgress(count, count);
    view.SetScanText(hooks_.text("SID_NO_DEVICE"));
    view.SetScanCounter("");
}

void LinkScanner::Result(bool found) {
    found_ = found;
    // A box answered: the candidate's watchdog has nothing left to guard. Left running, it
    // would step a finished search on after a quick link loss and hide "Link Broken".
    if (found) watchdog_.stop();
    StartSingleShot(step_, t_.scanStep);
}

void LinkScanner::LinkBroken() {
    // Otherwise a later Step would take the lost link for a success and close the dialog.
    found_ = false;
    StartSingleShot(brokenNote_, t_.scanLinkBroken);
    hooks_.closeProgress();
}

void LinkScanner::StopCandidates() {
    // brokenNote_ is not stopped here, so a pending link-broken message still appears.
    for (QTimer* timer : {&watchdog_, &step_, &openSerial_, &openUsb_, &openNet_})
        timer->stop();
}

} // namespace kv90
