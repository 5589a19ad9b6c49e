// The venue's link to an MQTT broker, from the [mqtt] table of the venue file. No table, no
// MQTT. The broker's password is never kept in the venue file: it comes from a variable or a
// private file, read when the bridge starts.
#pragma once

#include "model/Result.h"
#include "venue/TokenStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv90::venue {

struct MqttSettings {
    std::string host = "127.0.0.1";
    uint16_t port = 1883; // 8883 when tls is on and no port is given
    std::string clientId; // stable across restarts: the broker and the audit log know it by it
    std::string baseTopic = "kv90mix";
    std::string discoveryPrefix = "homeassistant";
    bool discovery = true;
    int qos = 1;
    int keepaliveS = 30;
    // The wait before the next connection attempt doubles after each failure, up to the max.
    int reconnectMinS = 1;
    int reconnectMaxS = 60;
    bool tls = false;
    std::string caFile; // tls: the CA that signed the broker's certificate; empty: the system's
    std::string user;
    std::string passwordEnv;  // the broker's password comes from this variable ...
    std::string passwordFile; // ... or from the first line of this file
    // Whoever may publish on the command topics acts with this role (the broker's own
    // accounts and ACLs decide who that is).
    Role role = Role::Installer;
    // Parameter paths published and taken beside the main controls.
    std::vector<std::string> paths;
    // Rooms whose levels are published, at most once per interval.
    std::vector<std::string> levelRooms;
    int levelIntervalMs = 500;
};

// The shortest wait between two level messages of a room: levels are chatty.
inline constexpr int kMinLevelIntervalMs = 500;

// A topic prefix a client can subscribe under: levels of letters, digits, '-', '_' and '.',
// separated by '/'; no wildcards, no empty level.
bool ValidTopicPrefix(const std::string& prefix);

} // namespace kv90::venue
