// Rooms against simulators for the venue suites: quick link timings, short reconnect waits,
// and the room's values read the way a client sees them.
#pragma once

#include "link/LinkTimings.h"
#include "model/LUnitControl.h"
#include "model/ParamTable.h"
#include "sim/SimBox.h"
#include "support/LinkTestKit.h"
#include "support/QtApp.h"
#include "venue/Room.h"

#include <memory>
#include <string>

namespace kv90::venue::test {

using kv90::test::SimService;
using kv90::test::WaitFor;

inline Room::Options FastRoomOptions() {
    Room::Options o;
    o.timings = LinkTimings::Scaled(0.1);
    o.reconnectMinMs = 50;
    o.reconnectMaxMs = 400;
    o.jobTimeoutMs = 5000;
    return o;
}

inline RoomConfig TcpRoom(const std::string& id, int port, std::vector<std::string> groups = {}) {
    RoomConfig r;
    r.id = id;
    r.name = "Room " + id;
    r.link.ip = 0x7F000001;
    r.link.port = uint16_t(port);
    r.groups = std::move(groups);
    return r;
}

// A value of the simulator's box by path (stop serving first).
inline int BoxValue(SimBox& box, const std::string& path) {
    LUnitControl m;
    m.image = box.Image();
    return ParamTable::Get().Find(path)->read(m);
}

inline const ParamRow& Row(const std::string& path) {
    return *ParamTable::Get().Find(path);
}

} // namespace kv90::venue::test
