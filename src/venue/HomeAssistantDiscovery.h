// Home Assistant's MQTT discovery messages for the rooms: each room a device, each main
// control an entity bound to the room's topics. Ids come from the base topic, the room id and
// the control, so they stay the same across restarts and a dashboard keeps its entities.
#pragma once

#include "venue/MqttTopics.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kv90::venue {

struct DiscoveryMessage {
    std::string topic; // PREFIX/COMPONENT/NODE/OBJECT/config
    nlohmann::ordered_json config;
};

// The retained messages that describe one room; none for the extra paths.
std::vector<DiscoveryMessage> DiscoveryMessages(const MqttTopics& topics, const std::string& roomId,
                                                const std::string& roomName);

} // namespace kv90::venue
