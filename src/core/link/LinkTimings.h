// Every interval of the link, in milliseconds. Tests scale them down so a sequence that
// takes seconds with a real box takes tenths of a second against the simulator.
#pragma once

#include <algorithm>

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

    // Every interval times `factor`, at least 1 ms.
    static LinkTimings Scaled(double factor) {
        LinkTimings t;
        for (int* v : {&t.startConnect,    &t.checkLink,      &t.disconnect,     &t.linkBroken,
                       &t.processShow,     &t.upload,         &t.levelRequest,   &t.lockPrompt,
                       &t.lockPromptNet,   &t.scanStep,       &t.scanLinkBroken, &t.watchdogUsbNet,
                       &t.watchdogSerial,  &t.runConnect,     &t.unlockTick,     &t.lockClose,
                       &t.serialOpenReply, &t.usbOpenReply,   &t.netOpenReply,   &t.presenceReply,
                       &t.identReply,      &t.linkedUsbReply, &t.linkedReply,    &t.sequenceReply,
                       &t.longReply})
            *v = std::max(1, int(*v * factor));
        return t;
    }
};

} // namespace kv90
