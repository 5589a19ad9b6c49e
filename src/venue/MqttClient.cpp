/*
 * Wraps a libmosquitto handle in a Qt object and moves its callbacks from the network thread to
 * the owner's. Create sets all options on the handle, Start begins connecting and launches the
 * thread, and Stop waits for deliveries, disconnects and joins it. connected_ is touched on the
 * owner's thread alone, through queued calls, and needs no lock; undelivered_ is changed by both
 * threads and is therefore atomic.
 */
#include "venue/MqttClient.h"

#include <QMetaObject>
#include <chrono>
#include <mosquitto.h>
#include <mutex>
#include <thread>

namespace kv90::venue {

namespace {

void InitLibrary() {
    // mosquitto_lib_init is not thread-safe, so clients created at the same time must not both run
    // it.
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// MOSQ_ERR_ERRNO only says that a system call failed, so the cause is added from errno. Call this
// straight after the failing call, before something else changes errno.
std::string Why(int rc) {
    if (rc == MOSQ_ERR_ERRNO) return std::string(mosquitto_strerror(rc)) + ": " + strerror(errno);
    return mosquitto_strerror(rc);
}

} // namespace

MqttClient::MqttClient(const MqttSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

Result<std::unique_ptr<MqttClient>> MqttClient::Create(const MqttSettings& settings,
                                                       std::optional<std::string> password,
                                                       Will will, QObject* parent) {
    using R = Result<std::unique_ptr<MqttClient>>;
    InitLibrary();
    std::unique_ptr<MqttClient> c(new MqttClient(settings, parent));
    // The object's own address becomes the `self` of each callback; it lives on the heap, so the
    // address holds when the unique_ptr is moved. The true asks for a clean session: the broker
    // keeps no subscriptions between connections, and the owner subscribes again after each
    // connected signal.
    c->mosq_ = mosquitto_new(settings.clientId.c_str(), true, c.get());
    if (!c->mosq_) return R::Fail("mqtt: cannot make a client: " + Why(MOSQ_ERR_ERRNO));
    mosquitto_int_option(c->mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(c->mosq_, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(c->mosq_, &MqttClient::OnDisconnect);
    mosquitto_message_callback_set(c->mosq_, &MqttClient::OnMessage);
    mosquitto_publish_callback_set(c->mosq_, &MqttClient::OnPublish);
    mosquitto_reconnect_delay_set(c->mosq_, unsigned(settings.reconnectMinS),
                                  unsigned(settings.reconnectMaxS), true);
    // The will is part of the connect request, so it must be set before Start. It is retained, so
    // those who subscribe after a crash see it as well.
    int rc = mosquitto_will_set(c->mosq_, will.topic.c_str(), int(will.payload.size()),
                                will.payload.data(), settings.qos, true);
    if (rc != MOSQ_ERR_SUCCESS) return R::Fail("mqtt: last will: " + Why(rc));
    if (!settings.user.empty()) {
        rc = mosquitto_username_pw_set(c->mosq_, settings.user.c_str(),
                                       password ? password->c_str() : nullptr);
        if (rc != MOSQ_ERR_SUCCESS) return R::Fail("mqtt: user: " + Why(rc));
    }
    if (settings.tls) {
        // Without a CA file the system's certificate store checks the broker.
        rc = settings.caFile.empty() ? mosquitto_int_option(c->mosq_, MOSQ_OPT_TLS_USE_OS_CERTS, 1)
                                     : mosquitto_tls_set(c->mosq_, settings.caFile.c_str(), nullptr,
                                                         nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS)
            return R::Fail("mqtt: tls" + (settings.caFile.empty() ? "" : " " + settings.caFile) +
                           ": " + Why(rc));
    }
    return c;
}

MqttClient::~MqttClient() {
    Stop();
    if (mosq_) mosquitto_destroy(mosq_);
}

bool MqttClient::Start(std::string* error) {
    // The first attempt may fail (no broker yet): the network thread keeps trying.
    const int rc = mosquitto_connect_async(mosq_, settings_.host.c_str(), settings_.port,
                                           settings_.keepaliveS);
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_ERRNO) {
        if (error) *error = settings_.host + ":" + std::to_string(settings_.port) + ": " + Why(rc);
        return false;
    }
    const int loop = mosquitto_loop_start(mosq_);
    if (loop != MOSQ_ERR_SUCCESS) {
        if (error) *error = "mqtt: " + Why(loop);
        return false;
    }
    // Set only when the network thread runs; after a failed Start, Stop has nothing to end and
    // returns at once.
    started_ = true;
    return true;
}

void MqttClient::Stop() {
    // Makes a second call harmless, such as the destructor's after the owner has already stopped
    // the client.
    if (!started_) return;
    started_ = false;
    // What was published last (the "offline" states on the way out) is delivered before the
    // goodbye: disconnecting at once could drop messages still waiting in the library's
    // queue, leaving "online" retained for rooms nobody serves any more.
    constexpr auto kDeliveryWait = std::chrono::seconds(2);
    const auto until = std::chrono::steady_clock::now() + kDeliveryWait;
    // This blocks the owner's thread, so a loss of the connection, which arrives as a queued call,
    // does not change connected_ meanwhile; the deadline ends the wait in that case.
    while (connected_ && undelivered_ > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    mosquitto_disconnect(mosq_);
    // Without force this waits for the network thread to finish, which it does only after the
    // disconnect above; in the other order it would block.
    mosquitto_loop_stop(mosq_, false);
    // Set here so that Connected() is right at once, without waiting for the queued call from
    // OnDisconnect.
    connected_ = false;
}

bool MqttClient::Publish(const std::string& topic, const std::string& payload, bool retain,
                         std::optional<int> qos) {
    // Counted before the call, because the network thread may report delivery before
    // mosquitto_publish returns. A refused message brings no callback, so its count is taken back
    // below.
    ++undelivered_;
    const bool queued = mosquitto_publish(mosq_, nullptr, topic.c_str(), int(payload.size()),
                                          payload.data(), qos.value_or(settings_.qos),
                                          retain) == MOSQ_ERR_SUCCESS;
    if (!queued) --undelivered_;
    return queued;
}

// True means that the library took the request, not that the broker granted it.
bool MqttClient::Subscribe(const std::string& pattern) {
    return mosquitto_subscribe(mosq_, nullptr, pattern.c_str(), settings_.qos) == MOSQ_ERR_SUCCESS;
}

// The callbacks run on the network thread: each queues its news to the owner's thread, where
// it is dropped if the client has gone by then.
void MqttClient::OnConnect(struct mosquitto*, void* self, int rc) {
    auto* c = static_cast<MqttClient*>(self);
    const std::string why = rc == 0 ? "" : mosquitto_connack_string(rc);
    QMetaObject::invokeMethod(
        c,
        [c, rc, why] {
            // A broker that answers with a refusal is reported as disconnected, and connected_
            // stays false.
            if (rc != 0) return Q_EMIT c->disconnected(QString::fromStdString(why));
            c->connected_ = true;
            Q_EMIT c->connected();
        },
        Qt::QueuedConnection);
}

void MqttClient::OnDisconnect(struct mosquitto*, void* self, int rc) {
    auto* c = static_cast<MqttClient*>(self);
    const QString why = rc == 0 ? QStringLiteral("closed")
                                : QStringLiteral("lost: ") + QString::fromStdString(Why(rc));
    QMetaObject::invokeMethod(
        c,
        [c, why] {
            c->connected_ = false;
            Q_EMIT c->disconnected(why);
        },
        Qt::QueuedConnection);
}

void MqttClient::OnPublish(struct mosquitto*, void* self, int) {
    // Counts down directly instead of through a queued call: Stop blocks the owner's thread while
    // it waits for zero, so a queued call would not run in time.
    --static_cast<MqttClient*>(self)->undelivered_;
}

void MqttClient::OnMessage(struct mosquitto*, void* self, const struct mosquitto_message* m) {
    auto* c = static_cast<MqttClient*>(self);
    const QString topic = QString::fromUtf8(m->topic);
    // The library frees the message after the callback, so topic and payload are copied before
    // they are queued.
    const QByteArray payload(static_cast<const char*>(m->payload), m->payloadlen);
    const bool retained = m->retain;
    QMetaObject::invokeMethod(
        c, [c, topic, payload, retained] { Q_EMIT c->messageArrived(topic, payload, retained); },
        Qt::QueuedConnection);
}

} // namespace kv90::venue
