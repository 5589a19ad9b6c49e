// The venue file: the service's own settings and one entry per room. Read once at start; a
// file with a fault is refused as a whole, the message naming the line and the key, so a
// venue never runs on half a configuration.
#pragma once

#include "model/Result.h"
#include "venue/MqttSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv90::venue {

inline constexpr const char* kDefaultVenueFile = "/etc/kv90mix/venue.toml";
inline constexpr uint16_t kDefaultListenPort = 8790;

struct RoomLink {
    enum class Kind { Tcp, Serial, Usb } kind = Kind::Tcp;
    uint32_t ip = 0; // Tcp
    uint16_t port = 9761;
    std::string device; // Serial
};

// The highest value a client may set, in the physical unit of the paths it covers.
struct Cap {
    std::string pattern; // a path or a pattern ('*' within a segment)
    double max = 0;
};

// The room's shared box port: editors and tools speak the box's protocol to it.
struct ShareConfig {
    std::string host; // an IPv4 address
    uint16_t port = 0;
    std::string passwordEnv;  // beyond loopback a client unlocks with this password ...
    std::string passwordFile; // ... or the first line of this file
};

struct RoomConfig {
    std::string id;
    std::string name;
    RoomLink link;
    std::vector<std::string> groups;
    std::vector<Cap> caps;
    std::string passwordEnv;  // the box's lock password comes from this variable ...
    std::string passwordFile; // ... or from the first line of this file
    std::optional<ShareConfig> share;
};

struct ServiceConfig {
    std::string listenHost = "127.0.0.1";
    uint16_t listenPort = kDefaultListenPort;
    std::string tokens; // empty: no token file (allowed on loopback only)
    std::string audit;  // empty: no audit log
    size_t maxBody = 64 * 1024;
    int reconnectMinMs = 1000;
    int reconnectMaxMs = 30000;
    // What a staff token may set; installer tokens may set everything.
    std::vector<std::string> staffPaths;
};

struct VenueConfig {
    ServiceConfig service;
    std::vector<RoomConfig> rooms;
    std::optional<MqttSettings> mqtt; // no [mqtt] table: no MQTT

    static Result<VenueConfig> Load(const std::string& path);
    // `source` names the text in messages ("venue.toml").
    static Result<VenueConfig> Parse(const std::string& text, const std::string& source);
};

// The paths staff may set when the venue file names none: levels, mutes, source and key.
std::vector<std::string> DefaultStaffPaths();

// True when `host` is a loopback address.
bool IsLoopbackListen(const std::string& host);

} // namespace kv90::venue
