// The WebSocket at /api/v1/ws: a client authenticates (the upgrade's bearer token, or a first
// message {"type": "auth", "token": ...}), subscribes to rooms and then hears every parameter
// change of them whatever made it, link-state and preset changes, and, when it asks, levels
// at most 4 times a second. Levels are requested from a box only while someone listens.
// Clients may also set values ({"type": "set"}), checked as over HTTP.
#pragma once

#include "venue/ApiServer.h"
#include "venue/VenueActions.h"

#include <QObject>
#include <QWebSocket>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace kv90::venue {

class EventStream : public QObject {
    Q_OBJECT
  public:
    static constexpr int kAuthWaitMs = 5000;
    static constexpr std::chrono::milliseconds kLevelPeriod{250};

    EventStream(ApiServer& server, VenueActions& actions, size_t maxMessage);
    ~EventStream() override;

    size_t Clients() const { return clients_.size(); }

  private:
    struct Client {
        std::unique_ptr<QWebSocket> socket;
        std::optional<Caller> caller;
        std::set<Room*> rooms;
        bool levels = false;
        std::map<Room*, std::chrono::steady_clock::time_point> lastLevels;
    };

    void Accept();
    void OnMessage(Client& client, const QString& text);
    void Subscribe(Client& client, const nlohmann::ordered_json& rooms, bool on, bool levels);
    void SetLevels(Client& client, bool on);
    void Drop(QWebSocket* socket);
    void Broadcast(Room* room, const nlohmann::ordered_json& event);
    void Send(Client& client, const nlohmann::ordered_json& event);

    ApiServer& server_;
    VenueActions& actions_;
    size_t maxMessage_;
    std::map<QWebSocket*, std::unique_ptr<Client>> clients_;
};

} // namespace kv90::venue
