/*
 * Builds the rooms from the venue's configuration and looks them up by id and by group. Create
 * loads each room's password before it makes the room, and Start, called afterwards, links them.
 * rooms_ owns the rooms; order_, byId_ and groups_ hold plain pointers to the same objects, valid
 * as long as the venue lives.
 */
#include "venue/Venue.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace kv90::venue {

Result<std::optional<std::string>> LoadSecret(const std::string& env, const std::string& file,
                                              const std::string& who) {
    using R = Result<std::optional<std::string>>;
    if (!env.empty()) {
        const char* v = std::getenv(env.c_str());
        // A named variable decides alone: unset or empty is a failure, and the file is not tried
        // in its place.
        if (!v || !*v) return R::Fail(who + env + " is not set");
        return std::optional<std::string>(v);
    }
    if (file.empty()) return std::optional<std::string>();
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return R::Fail(who + file + ": cannot be read");
    if (st.st_mode & S_IROTH)
        return R::Fail(who + file +
                       ": other users may read it; make it private first (chmod 600 or 640)");
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return R::Fail(who + file + ": cannot be read");
    // Trailing spaces and the carriage return of a Windows line ending are not part of the secret:
    // "ab \r" gives "ab". Leading spaces stay.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    if (line.empty()) return R::Fail(who + file + ": the first line is empty");
    return std::optional<std::string>(line);
}

Result<std::optional<std::string>> LoadRoomPassword(const RoomConfig& room) {
    return LoadSecret(room.passwordEnv, room.passwordFile, "room " + room.id + ": ");
}

Result<std::unique_ptr<Venue>> Venue::Create(const VenueConfig& config, Room::Options options) {
    using R = Result<std::unique_ptr<Venue>>;
    // The constructor is private, so make_unique cannot call it. A failure below destroys the
    // venue together with the rooms made so far.
    std::unique_ptr<Venue> venue(new Venue);
    for (const RoomConfig& rc : config.rooms) {
        auto password = LoadRoomPassword(rc);
        if (!password) return R::Fail(password.error());
        auto room = std::make_unique<Room>(rc, password.value(), options);
        Room* r = room.get();
        venue->rooms_.push_back(std::move(room));
        venue->order_.push_back(r);
        venue->byId_[rc.id] = r;
        for (const std::string& g : rc.groups)
            venue->groups_[g].push_back(r);
    }
    return venue;
}

void Venue::Start() {
    for (Room* r : order_)
        r->Start();
}

Room* Venue::Find(const std::string& id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

std::vector<Room*> Venue::Group(const std::string& group) const {
    const auto it = groups_.find(group);
    return it == groups_.end() ? std::vector<Room*>{} : it->second;
}

// The names come out sorted, as the map keeps them, and not in the order of the configuration.
std::vector<std::string> Venue::Groups() const {
    std::vector<std::string> out;
    for (const auto& [name, rooms] : groups_)
        out.push_back(name);
    return out;
}

} // namespace kv90::venue
