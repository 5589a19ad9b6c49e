/*
 * Passes room signals on to WebSocket clients as JSON events and takes their messages in return.
 * Accept gives each connection a Client entry in clients_, keyed by its socket; until that entry
 * has a caller, the only message it may send is an auth. Subscribe then fills the client's room
 * set, which decides what Broadcast and the levels handler send it. Drop removes the entry when
 * the socket disconnects, and callbacks that run later look the socket up again before using it.
 */
#include "venue/EventStream.h"

#include "link/LevelPositions.h"
#include "model/ParamJson.h"

#include <QTimer>

namespace kv90::venue {

using nlohmann::ordered_json;

// Rooms are connected once, here, so they must all exist before the stream is made.
EventStream::EventStream(ApiServer& server, VenueActions& actions, size_t maxMessage)
    : server_(server), actions_(actions), maxMessage_(maxMessage) {
    connect(&server_, &QAbstractHttpServer::newWebSocketConnection, this, [this] { Accept(); });
    for (Room* room : actions_.Rooms().Rooms()) {
        connect(room, &Room::paramChanged, this, [this, room](const QString& path, int stored) {
            const ParamRow* row = ParamTable::Get().Find(path.toStdString());
            ordered_json e = {{"type", "param"}, {"room", room->Id()}};
            // The value's fields are merged into the event itself, not nested under a key of their
            // own.
            const ordered_json value = ValueJson(*row, stored);
            for (auto& [k, v] : value.items())
                e[k] = v;
            Broadcast(room, e);
        });
        connect(room, &Room::stateChanged, this, [this, room](RoomState state, const QString& why) {
            Broadcast(room, {{"type", "state"},
                             {"room", room->Id()},
                             {"state", RoomStateName(state)},
                             {"reason", why.toStdString()}});
        });
        connect(room, &Room::presetChanged, this, [this, room](int preset) {
            Broadcast(
                room,
                {{"type", "preset"}, {"room", room->Id()}, {"preset", PresetKeyText(preset)}});
        });
        connect(room, &Room::levelsArrived, this, [this, room](const std::vector<int>& levels) {
            // Levels are thinned per client and room, and what comes too early is dropped, not
            // queued: of arrivals at 0, 100 and 260 ms, the first and third are sent.
            const auto now = std::chrono::steady_clock::now();
            ordered_json e = {{"type", "levels"}, {"room", room->Id()}, {"levels", levels}};
            // The editor's bar positions too, so a page shows what the editor's meters show.
            if (levels.size() >= kLevelReplyMinSize) {
                std::vector<uint8_t> bytes(levels.begin(), levels.end());
                const auto bars = LevelPositions(bytes);
                e["meters"] = std::vector<int>(bars.begin(), bars.end());
            }
            for (auto& [socket, c] : clients_) {
                // No check for a caller is needed, since levels can only be turned on by
                // Subscribe, which a client without one never reaches.
                if (!c->levels || !c->rooms.count(room)) continue;
                auto& last = c->lastLevels[room];
                if (now - last < kLevelPeriod) continue;
                last = now;
                Send(*c, e);
            }
        });
    }
}

EventStream::~EventStream() {
    // Ends the level watches while the rooms can still be told, and cuts the signals so that a
    // closing socket cannot call Drop on a half-destroyed stream.
    for (auto& [socket, c] : clients_) {
        SetLevels(*c, false);
        socket->disconnect(this);
    }
}

void EventStream::Accept() {
    while (server_.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = server_.nextPendingWebSocketConnection();
        if (!socket) continue;
        QWebSocket* s = socket.get();
        if (s->requestUrl().path() != "/api/v1/ws") {
            s->close(QWebSocketProtocol::CloseCodeNormal, "no such resource");
            // Leaves deletion to the event loop instead of destroying the socket right after
            // close(). No handlers are connected yet, so Drop plays no part.
            socket.release()->deleteLater();
            continue;
        }
        auto client = std::make_unique<Client>();
        client->socket = std::move(socket);
        const QByteArray auth = s->request().rawHeader("Authorization");
        // With tokens in use and no header, the caller stays empty and the client has kAuthWaitMs
        // to send an auth message. A wrong header is refused at once, without that second chance.
        if (!auth.isEmpty() || !server_.Tokens().Enabled()) {
            client->caller = server_.Authorize(auth);
            if (!client->caller) {
                s->close(QWebSocketProtocol::CloseCodePolicyViolated, "the token is not known");
                client->socket.release()->deleteLater();
                continue;
            }
        }
        s->setMaxAllowedIncomingMessageSize(quint64(maxMessage_));
        // Captures the socket and not the Client, which may have been erased by the time a signal
        // arrives.
        connect(s, &QWebSocket::textMessageReceived, this, [this, s](const QString& text) {
            if (auto it = clients_.find(s); it != clients_.end()) OnMessage(*it->second, text);
        });
        connect(s, &QWebSocket::disconnected, this, [this, s] { Drop(s); });
        // A client that does not say who it is in time is let go.
        QTimer::singleShot(kAuthWaitMs, s, [this, s] {
            if (auto it = clients_.find(s); it != clients_.end() && !it->second->caller)
                s->close(QWebSocketProtocol::CloseCodePolicyViolated, "no token given in time");
        });
        clients_[s] = std::move(client);
        if (clients_[s]->caller)
            Send(*clients_[s], {{"type", "ready"}, {"token", clients_[s]->caller->name}});
    }
}

// Runs inside the socket's own disconnected signal, so the socket is released to deleteLater() and
// not destroyed on the spot. The watches must end before the entry and its room set are erased. A
// second call finds nothing and returns.
void EventStream::Drop(QWebSocket* socket) {
    const auto it = clients_.find(socket);
    if (it == clients_.end()) return;
    SetLevels(*it->second, false);
    it->second->socket.release()->deleteLater();
    clients_.erase(it);
}

void EventStream::Send(Client& client, const ordered_json& event) {
    client.socket->sendTextMessage(
        QString::fromStdString(event.dump(-1, ' ', false, ordered_json::error_handler_t::replace)));
}

void EventStream::Broadcast(Room* room, const ordered_json& event) {
    for (auto& [socket, c] : clients_)
        if (c->caller && c->rooms.count(room)) Send(*c, event);
}

// Each room in the set gets one WatchLevels(true) and later one WatchLevels(false). The set may
// therefore change only while levels are off, or a room would keep a watch nobody ends. Asking for
// the present state does nothing, which keeps the calls paired.
void EventStream::SetLevels(Client& client, bool on) {
    if (client.levels == on) return;
    client.levels = on;
    for (Room* room : client.rooms)
        room->WatchLevels(on);
}

// The whole list is checked before anything changes, so one unknown id refuses the request and
// leaves the client's rooms as they were. Duplicates, or "*" beside single ids, collapse in the
// set.
void EventStream::Subscribe(Client& client, const ordered_json& rooms, bool on, bool levels) {
    std::set<Room*> chosen;
    if (!rooms.is_array())
        return Send(client,
                    {{"type", "error"}, {"detail", "rooms: give a list of ids or [\"*\"]"}});
    for (const ordered_json& id : rooms) {
        if (id == "*") {
            for (Room* r : actions_.Rooms().Rooms())
                chosen.insert(r);
            continue;
        }
        Room* r = id.is_string() ? actions_.Rooms().Find(id.get<std::string>()) : nullptr;
        if (!r) return Send(client, {{"type", "error"}, {"detail", "no room " + id.dump()}});
        chosen.insert(r);
    }
    // Levels are watched per room a client listens to; the change is made with the old set.
    SetLevels(client, false);
    for (Room* r : chosen)
        if (on)
            client.rooms.insert(r);
        else
            client.rooms.erase(r);
    SetLevels(client, on ? levels : client.levels);
    ordered_json ids = ordered_json::array();
    for (Room* r : client.rooms) {
        ids.push_back(r->Id());
        // A chosen room's present state is sent even if the client already listened to it, so a
        // page has a starting point before the next change.
        if (on && chosen.count(r))
            Send(client, {{"type", "state"},
                          {"room", r->Id()},
                          {"state", RoomStateName(r->State())},
                          {"reason", r->Reason()}});
    }
    Send(client, {{"type", "subscribed"}, {"rooms", ids}, {"levels", client.levels}});
}

// The first message from a client without a caller must be a valid auth; anything else that parses
// closes the connection, while text that does not parse only gets an error.
void EventStream::OnMessage(Client& client, const QString& text) {
    const ordered_json m = ordered_json::parse(text.toStdString(), nullptr, false);
    if (m.is_discarded() || !m.is_object() || !m.contains("type") || !m["type"].is_string())
        return Send(client, {{"type", "error"}, {"detail", "give a JSON object with a \"type\""}});
    const std::string type = m["type"];
    if (!client.caller) {
        // Authorize expects a whole header value, hence the prefix.
        if (type == "auth" && m.contains("token") && m["token"].is_string())
            client.caller = server_.Authorize("Bearer " + QByteArray::fromStdString(m["token"]));
        if (!client.caller) {
            client.socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                                 "the token is not known");
            return;
        }
        return Send(client, {{"type", "ready"}, {"token", client.caller->name}});
    }
    if (type == "subscribe" || type == "unsubscribe") {
        // A "levels" that is absent or not a boolean counts as false.
        const bool levels =
            m.contains("levels") && m["levels"].is_boolean() && m["levels"].get<bool>();
        return Subscribe(client, m.value("rooms", ordered_json::array({"*"})), type == "subscribe",
                         levels);
    }
    if (type == "set") {
        // Sent back unchanged in the result so the client can match answers to requests; it may be
        // any JSON value, and is null when absent.
        const ordered_json id = m.value("id", ordered_json());
        QWebSocket* s = client.socket.get();
        const bool raw = m.value("raw", false);
        return actions_.SetParams(
            *client.caller, m.value("room", ""), m.value("values", ordered_json()), raw,
            [this, s, id](Answer a) {
                // The answer may come after the client has left, so the pointer serves only as a
                // key here.
                const auto it = clients_.find(s);
                if (it == clients_.end()) return;
                Send(*it->second,
                     {{"type", "result"}, {"id", id}, {"status", a.status}, {"body", a.body}});
            });
    }
    Send(client, {{"type", "error"}, {"detail", "unknown type '" + type + "'"}});
}

} // namespace kv90::venue
