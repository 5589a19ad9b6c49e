// The window side of a transport: where assembled frames, link events and monitor lines go.
//
// A transport calls these on the owner's thread, which must run a Qt event loop. Frames are
// handed over synchronously (the worker waits until OnLinkFrame returns, so commands sent
// from the handler queue behind the reply), events and monitor lines are queued.
#pragma once

#include "protocol/LCmd.h"

#include <cstdint>
#include <memory>
#include <string>

class QObject;

namespace kv90 {

// Which sent frame a reply answers: the transport numbers the frames it sends (from 1);
// 0 means none.
using FrameId = uint64_t;

// Link event codes a transport posts.
namespace LinkEvent {
inline constexpr int RetriesUsed = 0;  // detail: destination address of the unanswered frame
inline constexpr int PortError = 1;    // serial port or HID device failed or went away
inline constexpr int CloseTimeout = 5; // the worker did not end in time on Close
inline constexpr int WaitFailed = 6;   // the serial worker's wait failed
} // namespace LinkEvent

class LinkOwner {
  public:
    // Binds the owner to the calling thread: every callback runs there.
    LinkOwner();
    virtual ~LinkOwner();
    LinkOwner(const LinkOwner&) = delete;
    LinkOwner& operator=(const LinkOwner&) = delete;

    // One assembled frame, the milliseconds since the frame in flight was written, and
    // that frame's id (0 when none was in flight).
    virtual void OnLinkFrame(const Bytes& frame, uint32_t elapsedMs, FrameId answered) = 0;
    virtual void OnLinkEvent(int code, int detail) = 0;
    virtual void OnMonitorLine(const std::string& line) { (void)line; }

    // The object queued calls are posted to. It lives as long as the owner, so events a
    // transport posts just before it is destroyed still arrive.
    QObject* LinkContext() const { return context_.get(); }

  private:
    std::unique_ptr<QObject> context_;
};

} // namespace kv90
