// KV90MIX_LOOPBACK_ONLY=1: test and demo runs must never reach anything but this machine.
// The TCP link then refuses every address that is not loopback, and the serial port list
// shows only pseudo-terminals and ports named explicitly.
#pragma once

#include <QString>

namespace kv90 {

bool LoopbackOnly();
// True for a literal loopback address (127.0.0.0/8, ::1) and for "localhost".
bool IsLoopbackHost(const QString& host);
// Whether a connection to `host` may be attempted under the current environment.
bool HostAllowed(const QString& host);

} // namespace kv90
