/*
 * Builds the list of controls once, in the constructor, and from then on turns rooms and controls
 * into topic names and payloads. Outgoing topics are joined from the base topic, the room and the
 * control's key; ParseCommand takes an incoming topic apart again, and its key goes to Find.
 * Command, CommandPatterns and ParseCommand must agree on the "/set" ending, or commands are no
 * longer recognised. Payloads come from the room's model and are formatted by ParamPayload, for
 * states and for a select's options alike.
 */
#include "venue/MqttTopics.h"

#include "model/LUnitControl.h"
#include "model/ParamText.h"
#include "venue/Room.h"

#include <cstdio>

namespace kv90::venue {

namespace {


} // namespace

MqttTopics::MqttTopics(const MqttSettings& settings) : settings_(settings) {
    using K = MqttControl::Kind;
    const ParamTable& t = ParamTable::Get();
    auto param = [&](const char* key, const char* name, const char* path, const char* component) {
        controls_.push_back({key, name, K::Param, t.Find(path), component});
    };
    param("music_volume", "Music volume", "InC.gain", "number");
    param("mic_volume", "Mic volume", "mic.volume", "number");
    param("effect_volume", "Effect volume", "effect.volume", "number");
    param("key_shift", "Key shift", "InC.keyshift", "number");
    param("feedback_a", "Mic A feedback", "InA.feedback", "number");
    param("feedback_b", "Mic B feedback", "InB.feedback", "number");
    param("mute", "Mute", "mute.all", "switch");
    param("output_mode", "Output mode", "system.outputset", "select");
    controls_.push_back({"preset", "Preset", K::Preset, nullptr, "select"});
    controls_.push_back({"link", "Link", K::Link, nullptr, "binary_sensor"});
    // A path such as echo.level gets the key param/echo.level, so its state topic has one level
    // more than that of a fixed control.
    for (const std::string& path : settings_.paths)
        controls_.push_back({"param/" + path, path, K::Param, t.Find(path), ""});
}

// The pointer leads into controls_, which is filled in the constructor alone, so it holds as long
// as this object does. With duplicate keys the first entry wins.
const MqttControl* MqttTopics::Find(const std::string& key) const {
    for (const MqttControl& c : controls_)
        if (c.key == key) return &c;
    return nullptr;
}

std::string MqttTopics::State(const std::string& room, const MqttControl& c) const {
    return settings_.baseTopic + "/" + room + "/" + c.key;
}

std::string MqttTopics::Command(const std::string& room, const MqttControl& c) const {
    return State(room, c) + "/set";
}

std::string MqttTopics::Availability(const std::string& room) const {
    return settings_.baseTopic + "/" + room + "/availability";
}

std::string MqttTopics::Error(const std::string& room) const {
    return settings_.baseTopic + "/" + room + "/error";
}

std::string MqttTopics::Levels(const std::string& room) const {
    return settings_.baseTopic + "/" + room + "/levels";
}

std::string MqttTopics::Status() const {
    return settings_.baseTopic + "/controllers/" + settings_.clientId;
}

std::string MqttTopics::Published() const {
    return Status() + "/published";
}

std::vector<std::string> MqttTopics::CommandPatterns() const {
    // A + matches exactly one topic level, so the two-level key of an extra path needs a pattern
    // of its own.
    return {settings_.baseTopic + "/+/+/set", settings_.baseTopic + "/+/param/+/set"};
}

std::optional<MqttTopics::CommandTarget> MqttTopics::ParseCommand(const std::string& topic) const {
    const std::string head = settings_.baseTopic + "/";
    const std::string tail = "/set";
    // The length test comes first: it keeps head and tail from overlapping and the subtraction
    // below from wrapping around. With base "kv", "kv/room7/mute/set" has 17 characters, 3 of head
    // and 4 of tail, which leaves "room7/mute".
    if (topic.size() <= head.size() + tail.size() || topic.compare(0, head.size(), head) != 0 ||
        topic.compare(topic.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    const std::string middle = topic.substr(head.size(), topic.size() - head.size() - tail.size());
    // The first slash ends the room, so "room7/param/echo.level" gives room7 and param/echo.level.
    // An empty room is refused; an empty key is passed on.
    const size_t slash = middle.find('/');
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    return CommandTarget{middle.substr(0, slash), middle.substr(slash + 1)};
}

int KeyShiftSemitones(const ParamRow& row, int stored) {
    // With a range of 0 to 14 the middle is 7, so a stored 9 is a shift of 2 and a stored 5 is -2.
    return stored - (row.min + row.max) / 2;
}

std::string MqttTopics::ParamPayload(const ParamRow& row, int stored) {
    if (row.kind == ParamKind::Switch) return stored ? "ON" : "OFF";
    // Tested before PhysicalOf, so a key shift is given in semitones whatever that would return
    // for it.
    if (row.display == Display::KeyShift) return std::to_string(KeyShiftSemitones(row, stored));
    if (const auto x = PhysicalOf(row.display, stored)) return NumberText(*x);
    return ValueText(row.display, stored);
}

std::optional<std::string> MqttTopics::StatePayload(const Room& room, const MqttControl& c) const {
    if (c.kind == MqttControl::Kind::Link) return std::string(RoomStateName(room.State()));
    // The link control has been answered by now, since it must also tell of a lost or locked box.
    // Other controls have no value to show until the room is linked.
    if (room.State() != RoomState::Linked) return std::nullopt;
    if (c.kind == MqttControl::Kind::Preset) {
        return PresetKeyText(room.CurrentPreset());
    }
    // Needs a row; the two kinds created without one have returned above.
    return ParamPayload(*c.row, room.Read(*c.row));
}

std::vector<std::string> MqttTopics::Options(const MqttControl& c) {
    std::vector<std::string> out;
    if (c.kind == MqttControl::Kind::Preset) {
        for (int n = 0; n <= 16; ++n)
            out.push_back(PresetKeyText(n));
    } else if (c.row) {
        // Both ends of the range are included. A link control has no row and gets an empty list.
        for (int v = c.row->min; v <= c.row->max; ++v)
            out.push_back(ParamPayload(*c.row, v));
    }
    return out;
}

} // namespace kv90::venue
