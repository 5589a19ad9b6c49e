// The venue on an MQTT broker: every room's main controls as retained state topics, published
// whenever they change whatever made the change; command topics that go through the same
// checks as the HTTP API (refusals published on the room's error topic); an availability
// topic per room following its link; Home Assistant discovery; levels where asked for. On
// every (re)connection everything retained is published again, so a broker that lost its
// store is whole again; what an earlier run published and this one no longer has (a room
// taken out of the venue file) is cleared.
#pragma once

#include "model/Result.h"
#include "venue/MqttClient.h"
#include "venue/MqttTopics.h"
#include "venue/Venue.h"
#include "venue/VenueActions.h"

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kv90::venue {

class MqttBridge : public QObject {
    Q_OBJECT
  public:
    // Reads the broker's password; a password that cannot be had refuses the bridge.
    static Result<std::unique_ptr<MqttBridge>> Create(const MqttSettings& settings, Venue& venue,
                                                      VenueActions& actions);
    // Says "offline" for the controller and its rooms, then leaves the broker.
    ~MqttBridge() override;

    bool Start(std::string* error);
    const MqttTopics& Topics() const { return topics_; }
    bool Connected() const { return client_->Connected(); }

  Q_SIGNALS:
    // Every retained message was published again after a (re)connection.
    void republished();

  private:
    MqttBridge(const MqttSettings& settings, Venue& venue, VenueActions& actions);
    void Watch(Room& room);
    void OnConnected();
    void OnMessage(const QString& topic, const QByteArray& payload, bool retained);
    void PublishRoom(const Room& room);
    void PublishControl(const Room& room, const MqttControl& c);
    // Retained messages are sent only when they differ from the last one sent.
    void Put(const std::string& topic, const std::string& payload);
    void OnCommand(const std::string& topic, const std::string& payload, bool retained);
    void Refuse(const std::string& room, const std::string& topic, const std::string& payload,
                int status, const std::string& reason);
    void ClearStale(const QByteArray& earlier);
    void PublishLevels();

    MqttTopics topics_;
    Venue& venue_;
    VenueActions& actions_;
    Caller caller_;
    std::unique_ptr<MqttClient> client_;
    std::map<std::string, std::vector<const MqttControl*>> byPath_;
    std::map<std::string, std::string> sent_;        // retained topic -> payload last sent
    std::set<std::string> retained_;                 // every retained topic this run publishes
    std::string publishedList_;                      // retained_ as the JSON the broker keeps
    std::map<std::string, std::vector<int>> levels_; // room -> levels not yet published
    QTimer levelTimer_;
};

} // namespace kv90::venue
