// Reads the [mqtt] table of the venue file (for VenueConfig, which owns the file's syntax).
#pragma once

#include "venue/MqttSettings.h"

#include <string>
#include <toml++/toml.h>
#include <vector>

namespace kv90::venue {

// `roomIds` are the rooms of the file, which `levels` may name. A fault names the line and key
// ("venue.toml:12: mqtt.qos: give a number from 0 to 2").
Result<MqttSettings> ReadMqttSettings(const toml::node& node, const std::string& source,
                                      const std::vector<std::string>& roomIds);

} // namespace kv90::venue
