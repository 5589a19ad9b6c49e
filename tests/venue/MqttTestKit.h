// A real mosquitto on a free loopback port, with its own config in a temp folder (no
// persistence, so a restart forgets everything retained), and a plain MQTT client that
// watches every topic the way a dashboard would.
#pragma once

#include "support/QtApp.h"
#include "support/TestDir.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <fstream>
#include <map>
#include <mosquitto.h>
#include <mutex>
#include <string>
#include <vector>

namespace kv90::venue::test {

using kv90::test::WaitFor;

class MqttBroker {
  public:
    MqttBroker() : dir_("mqtt-broker") {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        const std::string conf = dir_.File("mosquitto.conf");
        std::ofstream(conf) << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\n"
                            << "persistence false\nlog_dest none\n";
        conf_ = QString::fromStdString(conf);
        Start();
    }
    ~MqttBroker() { Stop(); }

    int Port() const { return port_; }

    void Start() {
        process_.start("mosquitto", {"-c", conf_});
        EXPECT_TRUE(process_.waitForStarted(5000)) << "mosquitto did not start";
        EXPECT_TRUE(WaitFor(
            [&] {
                QTcpSocket s;
                s.connectToHost("127.0.0.1", quint16(port_));
                return s.waitForConnected(100);
            },
            5000))
            << "mosquitto does not listen on " << port_;
    }
    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }

  private:
    kv90::test::TestDir dir_;
    QString conf_;
    QProcess process_;
    int port_ = 0;
};

// Subscribes to everything under the broker and keeps the last payload of each topic (an
// empty one where a retained message was cleared) and every message in order.
class MqttProbe {
  public:
    struct Message {
        std::string topic, payload;
        bool retained = false;
    };

    explicit MqttProbe(int port) {
        mosquitto_lib_init();
        mosq_ = mosquitto_new(nullptr, true, this);
        mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void*, int rc) {
            if (rc == 0) mosquitto_subscribe(m, nullptr, "#", 1);
        });
        mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self,
                                                 const mosquitto_message* m) {
            auto* p = static_cast<MqttProbe*>(self);
            const std::string payload(static_cast<const char*>(m->payload), size_t(m->payloadlen));
            std::lock_guard lock(p->mutex_);
            p->last_[m->topic] = payload;
            p->all_.push_back({m->topic, payload, m->retain});
        });
        mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
            static_cast<MqttProbe*>(self)->subscribed_ = true;
        });
        mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
        mosquitto_connect(mosq_, "127.0.0.1", port, 30);
        mosquitto_loop_start(mosq_);
    }
    ~MqttProbe() {
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
    }

    bool WaitSubscribed() const {
        return kv90::test::WaitFor([&] { return subscribed_.load(); }, 5000);
    }
    // The last payload of a topic; nothing when none came.
    std::optional<std::string> Last(const std::string& topic) const {
        std::lock_guard lock(mutex_);
        const auto it = last_.find(topic);
        if (it == last_.end()) return std::nullopt;
        return it->second;
    }
    // Waits until the topic's last payload is `payload`.
    bool WaitFor(const std::string& topic, const std::string& payload, int ms = 5000) const {
        return kv90::test::WaitFor([&] { return Last(topic) == payload; }, ms);
    }
    std::vector<Message> Messages() const {
        std::lock_guard lock(mutex_);
        return all_;
    }
    // Topics whose last payload is not empty, under a prefix.
    std::map<std::string, std::string> Under(const std::string& prefix) const {
        std::lock_guard lock(mutex_);
        std::map<std::string, std::string> out;
        for (const auto& [t, p] : last_)
            if (t.rfind(prefix, 0) == 0 && !p.empty()) out[t] = p;
        return out;
    }
    void Forget() {
        std::lock_guard lock(mutex_);
        last_.clear();
        all_.clear();
    }
    void Publish(const std::string& topic, const std::string& payload, bool retain = false) {
        mosquitto_publish(mosq_, nullptr, topic.c_str(), int(payload.size()), payload.data(), 1,
                          retain);
    }

  private:
    mosquitto* mosq_ = nullptr;
    std::atomic<bool> subscribed_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> last_;
    std::vector<Message> all_;
};

} // namespace kv90::venue::test
