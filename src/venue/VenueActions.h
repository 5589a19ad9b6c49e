// What a client may ask of the venue, whichever way it asks (HTTP, WebSocket): every value
// parsed, range-checked, checked against the caller's rights and the room's caps before
// anything is sent; the change made; the answer built from what the box took; an audit line
// for each change. Answers are JSON; failures are problem objects with the HTTP status.
#pragma once

#include "venue/AuditLog.h"
#include "venue/Room.h"
#include "venue/TokenStore.h"
#include "venue/Venue.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kv90::venue {

struct Answer {
    int status = 200;
    nlohmann::ordered_json body;
};
using Reply = std::function<void(Answer)>;

class VenueActions {
  public:
    static constexpr int kMaxRampMs = 60'000;

    VenueActions(Venue& venue, AuditLog& audit, std::vector<std::string> staffPaths);

    Venue& Rooms() { return venue_; }
    const std::vector<std::string>& StaffPaths() const { return staffPaths_; }

    Answer ListRooms() const;
    Answer GetRoom(const std::string& id) const;
    // All parameters the box keeps when `patterns` is empty.
    Answer GetParams(const std::string& id, const std::vector<std::string>& patterns,
                     bool raw) const;
    Answer ListGroups() const;
    void GetLevels(const std::string& id, Reply reply);

    // {"PATH": value, ...}: values in the path's unit ("-3dB", 80, "on", true), or stored
    // integers with `raw`.
    void SetParams(const Caller& caller, const std::string& id,
                   const nlohmann::ordered_json& values, bool raw, Reply reply);
    // {"preset": "U03"}; store also takes {"name": "Party"} (installers only).
    void Recall(const Caller& caller, const std::string& id, const nlohmann::ordered_json& body,
                Reply reply);
    void Store(const Caller& caller, const std::string& id, const nlohmann::ordered_json& body,
               Reply reply);
    // {"values": {...}, "ramp_ms": 3000}: every room of the group; rooms not linked are
    // reported, the others changed.
    void SetGroup(const Caller& caller, const std::string& group,
                  const nlohmann::ordered_json& body, bool raw, Reply reply);

    nlohmann::ordered_json RoomJson(const Room& room) const;
    static Answer Problem(int status, const std::string& detail, const std::string& param = {});

  private:
    struct Checked {
        std::vector<RoomValue> values;
        std::optional<Answer> problem;
    };
    // The values of a request, for the rooms given; nothing is sent.
    Checked Check(const Caller& caller, const nlohmann::ordered_json& values, bool raw,
                  const std::vector<Room*>& rooms) const;
    std::optional<Answer> CheckCaps(const Room& room, const std::vector<RoomValue>& values) const;
    Room* FindOr404(const std::string& id, Answer& problem) const;
    void AuditRefusal(const Caller& caller, const std::string& room, const Answer& problem,
                      const nlohmann::ordered_json& asked);

    Venue& venue_;
    AuditLog& audit_;
    std::vector<std::string> staffPaths_;
};

// "F01" -> 0, "U01".."U16" -> 1..16 (PresetKeyText the other way).
std::optional<int> ParsePresetKey(const std::string& text);

// The standard title of an HTTP status: the problem document's "title" and the status line.
const char* StatusTitle(int status);

} // namespace kv90::venue
