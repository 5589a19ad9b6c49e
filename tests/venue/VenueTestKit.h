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

#include <QTcpSocket>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace kv90::venue::test {

using kv90::test::SimService;
using kv90::test::WaitFor;

inline Room::Options FastRoomOptions() {
    Room::Options o;
    o.timings = LinkTimings::Scaled(0.1);
    // Quick waits, but reply time-outs a loaded machine meets: tenth-scaled ones drop an idle
    // link now and then, which turns a room the test needs linked into a lost one.
    LinkTimings& t = o.timings;
    for (int* reply : {&t.netOpenReply, &t.presenceReply, &t.identReply, &t.linkedReply,
                       &t.sequenceReply, &t.longReply})
        *reply = std::max(*reply, 500);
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

struct HttpResult {
    int status = 0;
    std::string head; // status line and headers
    std::string text; // the body
    nlohmann::json Json() const { return nlohmann::json::parse(text, nullptr, false); }
    std::string Detail() const { return Json().value("detail", ""); }
};

// One HTTP request on a connection of its own, answered while the event loop runs (the
// service may be in this process).
inline HttpResult Http(int port, const std::string& method, const std::string& target,
                       const std::string& token = {}, const std::string& body = {},
                       int waitMs = 15000) {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", quint16(port));
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
    if (!body.empty() || method == "POST" || method == "PATCH")
        request +=
            "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n";
    request += "\r\n" + body;
    socket.write(request.data(), qint64(request.size()));
    std::string in;
    HttpResult r;
    auto complete = [&] {
        in += socket.readAll().toStdString();
        const size_t end = in.find("\r\n\r\n");
        if (end == std::string::npos) return socket.state() == QAbstractSocket::UnconnectedState;
        const size_t at = in.find("Content-Length: ");
        const size_t length = at < end ? std::stoul(in.substr(at + 16)) : 0;
        return in.size() >= end + 4 + length;
    };
    if (!WaitFor(complete, waitMs)) return r;
    const size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return r;
    r.head = in.substr(0, end);
    r.text = in.substr(end + 4);
    r.status = std::stoi(r.head.substr(9, 3));
    return r;
}

} // namespace kv90::venue::test
