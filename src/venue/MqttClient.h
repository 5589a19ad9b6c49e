// One connection to an MQTT broker through libmosquitto. Its network thread keeps the
// connection (again after a loss, waiting longer after each failure, as the settings say)
// and hands what it hears to the thread that owns the client, as signals: the owner never
// sees the network thread. Publishing is allowed from the owner's thread at any time; while
// the connection is down, messages of QoS 0 are dropped and the others wait in libmosquitto.
#pragma once

#include "model/Result.h"
#include "venue/MqttSettings.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

struct mosquitto;
struct mosquitto_message;

namespace kv90::venue {

class MqttClient : public QObject {
    Q_OBJECT
  public:
    struct Will {
        std::string topic;
        std::string payload;
    };

    // Checks the settings libmosquitto takes (TLS, credentials, will); nothing is sent yet.
    static Result<std::unique_ptr<MqttClient>> Create(const MqttSettings& settings,
                                                      std::optional<std::string> password,
                                                      Will will, QObject* parent = nullptr);
    ~MqttClient() override;

    // Starts connecting; the network thread keeps connecting from then on.
    bool Start(std::string* error);
    // Ends the connection cleanly (the broker sends no will) after the messages given so far.
    void Stop();

    bool Connected() const { return connected_; }
    // False when libmosquitto refused the message (too large, bad topic, out of memory).
    bool Publish(const std::string& topic, const std::string& payload, bool retain,
                 std::optional<int> qos = std::nullopt);
    bool Subscribe(const std::string& pattern);

  Q_SIGNALS:
    void connected();
    // `reason` says why, in words.
    void disconnected(const QString& reason);
    void messageArrived(const QString& topic, const QByteArray& payload, bool retained);

  private:
    MqttClient(const MqttSettings& settings, QObject* parent);
    static void OnConnect(struct mosquitto*, void* self, int rc);
    static void OnDisconnect(struct mosquitto*, void* self, int rc);
    static void OnMessage(struct mosquitto*, void* self, const struct mosquitto_message* m);
    static void OnPublish(struct mosquitto*, void* self, int mid);

    MqttSettings settings_;
    struct mosquitto* mosq_ = nullptr;
    bool started_ = false;
    bool connected_ = false;
    // Messages handed to the library and not yet delivered (sent at QoS 0, acknowledged above);
    // counted down on the network thread.
    std::atomic<int> undelivered_{0};
};

} // namespace kv90::venue
