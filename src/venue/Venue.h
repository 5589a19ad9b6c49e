// Every room of the venue by id, and the groups they belong to.
#pragma once

#include "model/Result.h"
#include "venue/Room.h"
#include "venue/VenueConfig.h"

#include <QObject>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv90::venue {

class Venue : public QObject {
    Q_OBJECT
  public:
    // Reads each room's password (from its variable or file) and makes the rooms; a password
    // that cannot be had refuses the venue, naming the room.
    static Result<std::unique_ptr<Venue>> Create(const VenueConfig& config, Room::Options options);

    // Links every room.
    void Start();

    Room* Find(const std::string& id) const;
    const std::vector<Room*>& Rooms() const { return order_; }
    // The rooms of a group, in the order of the venue file; empty for an unknown group.
    std::vector<Room*> Group(const std::string& group) const;
    std::vector<std::string> Groups() const;

  private:
    Venue() = default;
    std::vector<std::unique_ptr<Room>> rooms_;
    std::vector<Room*> order_;
    std::map<std::string, Room*> byId_;
    std::map<std::string, std::vector<Room*>> groups_;
};

// A secret from the variable `env` or else the first line of `file` (private to its owner);
// nothing when both are empty. `who` starts the failure's message.
Result<std::optional<std::string>> LoadSecret(const std::string& env, const std::string& file,
                                              const std::string& who);
// A room's lock password as the venue file says where to find it; nothing when it names none.
Result<std::optional<std::string>> LoadRoomPassword(const RoomConfig& room);

} // namespace kv90::venue
