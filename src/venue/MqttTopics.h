// The venue's topics on the broker and the controls they carry, the same for the bridge that
// publishes and takes them and for the discovery messages that describe them.
//
//   BASE/ROOM/CONTROL         retained state, in the control's unit ("80", "ON", "Voice", "U03")
//   BASE/ROOM/CONTROL/set     a command, in the same form
//   BASE/ROOM/param/PATH[/set] the same for each extra parameter path of the venue file
//   BASE/ROOM/availability    retained "online" while the room's box is linked, else "offline"
//   BASE/ROOM/error           a refused command, its reason (not retained)
//   BASE/ROOM/levels          the box's levels, where asked for (not retained)
//   BASE/controllers/CLIENT   retained "online"; the broker sets "offline" when we die
#pragma once

#include "model/ParamTable.h"
#include "venue/MqttSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace kv90::venue {

class Room;

struct MqttControl {
    enum class Kind { Param, Preset, Link };
    std::string key;  // the topic level: "music_volume", "param/echo.level"
    std::string name; // what a dashboard shows
    Kind kind = Kind::Param;
    const ParamRow* row = nullptr; // Param
    // The entity a dashboard makes of it ("number", "switch", "select", "binary_sensor"),
    // empty for the extra paths, which have topics only.
    std::string component;
};

class MqttTopics {
  public:
    explicit MqttTopics(const MqttSettings& settings);

    const MqttSettings& Settings() const { return settings_; }
    const std::vector<MqttControl>& Controls() const { return controls_; }
    const MqttControl* Find(const std::string& key) const;

    std::string State(const std::string& room, const MqttControl& c) const;
    std::string Command(const std::string& room, const MqttControl& c) const;
    std::string Availability(const std::string& room) const;
    std::string Error(const std::string& room) const;
    std::string Levels(const std::string& room) const;
    // This controller's own: its status (with the last will) and the list of the retained
    // topics it published, so that the next start clears those it no longer has.
    std::string Status() const;
    std::string Published() const;
    // What the bridge subscribes to for commands.
    std::vector<std::string> CommandPatterns() const;

    struct CommandTarget {
        std::string room;
        std::string key; // may name no control
    };
    // The room and control of a command topic; nothing for a topic that is not one.
    std::optional<CommandTarget> ParseCommand(const std::string& topic) const;

    // The state of a control as the room holds it now (rooms not linked: nothing).
    std::optional<std::string> StatePayload(const Room& room, const MqttControl& c) const;
    // A row's stored value in the control's form; the form commands are taken in.
    static std::string ParamPayload(const ParamRow& row, int stored);
    // The choices a select offers.
    static std::vector<std::string> Options(const MqttControl& c);

  private:
    MqttSettings settings_;
    std::vector<MqttControl> controls_;
};

// The key shift as semitones: its stored middle is no shift.
int KeyShiftSemitones(const ParamRow& row, int stored);

} // namespace kv90::venue
