// Every interval of the link, in milliseconds. Tests scale them down so a sequence that
// takes seconds with a real box takes tenths of a second against the simulator.
#pragma once

#include <algorithm>
#include <iterator>

namespace kv90 {

struct LinkTimings {
    // Main window timers.
    int startConnect = 2000;
    int checkLink = 1000;
    int disconnect = 300;
    int linkBroken = 300;
    int processShow = 100;
    int upload = 300;
    int levelRequest = 300;
    int lockPrompt = 100;
    int lockPromptNet = 1200;
    int comScan = 1;
    int polling = 1;
    // Connection dialog timers.
    int scanStep = 100;
    int scanLinkBroken = 100;
    int watchdogUsbNet = 6000;
    int watchdogSerial = 10000;
    int runConnect = 100;
    // Unlock dialog.
    int unlockTick = 100;
    int lockClose = 100;
    // Reply time-outs handed to the transports.
    int serialOpenReply = 100;
    int usbOpenReply = 100;
    int netOpenReply = 4000;
    int presenceReply = 100;
    int identReply = 5000;
    int linkedUsbReply = 5000;
    int linkedReply = 1000;
    int sequenceReply = 5000;
    int longReply = 10000;
    // Linking again after a lost link: the first wait, doubled after each failed attempt up
    // to the longest.
    int relinkFirst = 1000;
    int relinkLongest = 30000;

    // Every interval times `factor`, at least 1 ms.
    static LinkTimings Scaled(double factor);
};

// Every member, once: Scaled walks this list, and the size check below fails the build when
// a member is added without it.
inline constexpr int LinkTimings::*kAllLinkTimings[] = {
    &LinkTimings::startConnect,    &LinkTimings::checkLink,      &LinkTimings::disconnect,
    &LinkTimings::linkBroken,      &LinkTimings::processShow,    &LinkTimings::upload,
    &LinkTimings::levelRequest,    &LinkTimings::lockPrompt,     &LinkTimings::lockPromptNet,
    &LinkTimings::comScan,         &LinkTimings::polling,        &LinkTimings::scanStep,
    &LinkTimings::scanLinkBroken,  &LinkTimings::watchdogUsbNet, &LinkTimings::watchdogSerial,
    &LinkTimings::runConnect,      &LinkTimings::unlockTick,     &LinkTimings::lockClose,
    &LinkTimings::serialOpenReply, &LinkTimings::usbOpenReply,   &LinkTimings::netOpenReply,
    &LinkTimings::presenceReply,   &LinkTimings::identReply,     &LinkTimings::linkedUsbReply,
    &LinkTimings::linkedReply,     &LinkTimings::sequenceReply,  &LinkTimings::longReply,
    &LinkTimings::relinkFirst,     &LinkTimings::relinkLongest,
};
static_assert(sizeof(LinkTimings) == std::size(kAllLinkTimings) * sizeof(int),
              "a member of LinkTimings is missing from kAllLinkTimings");

inline LinkTimings LinkTimings::Scaled(double factor) {
    LinkTimings t;
    for (int LinkTimings::*member : kAllLinkTimings)
        t.*member = std::max(1, int(t.*member * factor));
    return t;
}

} // namespace kv90
