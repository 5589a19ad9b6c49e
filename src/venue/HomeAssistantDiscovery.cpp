/*
 * Builds the MQTT discovery messages from which Home Assistant sets up a room's entities by
 * itself. For each control it makes one topic and one JSON config, with the state, command and
 * availability topics all taken from MqttTopics so that they match what the controller uses.
 * Nothing is published here; the caller gets the list.
 */
#include "venue/HomeAssistantDiscovery.h"

#include "model/ParamText.h"

namespace kv90::venue {

using nlohmann::ordered_json;

namespace {

// Discovery's node and object ids allow letters, digits, '_' and '-' only.
std::string IdText(const std::string& text) {
    // "Main hall/1" becomes "Main_hall_1"; the length stays the same.
    std::string out = text;
    for (char& c : out)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    return out;
}

void AddNumberRange(const MqttControl& c, ordered_json& j) {
    const ParamRow& row = *c.row;
    // Key shift is shown in whole semitones, whatever the stored range looks like.
    if (row.display == Display::KeyShift) {
        j["min"] = KeyShiftSemitones(row, row.min);
        j["max"] = KeyShiftSemitones(row, row.max);
        j["step"] = 1;
        j["unit_of_measurement"] = "semitones";
        return;
    }
    // Where a display has no physical value for an end of the range, the stored number stands in
    // for it.
    const double lo = PhysicalOf(row.display, row.min).value_or(row.min);
    const double hi = PhysicalOf(row.display, row.max).value_or(row.max);
    j["min"] = lo;
    j["max"] = hi;
    // Makes one slider step equal one stored step: -12 to 12 over stored 0 to 48 gives 24 / 48 =
    // 0.5. A range of a single value gets 1, which avoids dividing by zero.
    j["step"] = row.max > row.min ? (hi - lo) / (row.max - row.min) : 1;
    const std::string unit(UnitOf(row.display));
    if (!unit.empty()) j["unit_of_measurement"] = unit;
    j["mode"] = "slider";
}

} // namespace

std::vector<DiscoveryMessage> DiscoveryMessages(const MqttTopics& topics, const std::string& roomId,
                                                const std::string& roomName) {
    const MqttSettings& s = topics.Settings();
    // The base topic is part of the node id, so two controllers with different base topics can
    // share a broker without their ids clashing.
    const std::string node = "kv90mix_" + IdText(s.baseTopic) + "_" + roomId;
    const ordered_json device = {{"identifiers", {node}},
                                 {"name", roomName},
                                 {"manufacturer", "KORVAN"},
                                 {"model", "KV-90MIX"}};
    std::vector<DiscoveryMessage> out;
    for (const MqttControl& c : topics.Controls()) {
        // A control without a component has no entity to describe.
        if (c.component.empty()) continue;
        const std::string object = IdText(c.key);
        ordered_json j = {{"name", c.name},
                          {"unique_id", node + "_" + object},
                          {"object_id", node + "_" + object},
                          {"device", device},
                          {"state_topic", topics.State(roomId, c)}};
        // The link shows while the controller lives; the rest only while the box is linked.
        ordered_json availability = ordered_json::array({{{"topic", topics.Status()}}});
        // The link sensor must not depend on the room's availability, or it would turn unavailable
        // just when it should show that the link is down.
        if (c.kind != MqttControl::Kind::Link)
            availability.push_back({{"topic", topics.Availability(roomId)}});
        j["availability"] = availability;
        j["availability_mode"] = "all";
        // The binary sensor is only read, so it gets no command topic.
        if (c.component != "binary_sensor") {
            j["command_topic"] = topics.Command(roomId, c);
            if (s.qos > 0) j["qos"] = s.qos;
        }
        if (c.component == "number") {
            AddNumberRange(c, j);
        } else if (c.component == "switch") {
            j["payload_on"] = "ON";
            j["payload_off"] = "OFF";
        } else if (c.component == "select") {
            j["options"] = MqttTopics::Options(c);
        } else if (c.component == "binary_sensor") {
            j["device_class"] = "connectivity";
            j["value_template"] = "{{ 'ON' if value == 'linked' else 'OFF' }}";
            j["entity_category"] = "diagnostic";
        }
        // Home Assistant finds the config by this topic layout, for example
        // prefix/switch/node/object/config.
        out.push_back(
            {s.discoveryPrefix + "/" + c.component + "/" + node + "/" + object + "/config",
             std::move(j)});
    }
    return out;
}

} // namespace kv90::venue
