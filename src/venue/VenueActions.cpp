/*
 * Carries out the service's requests on rooms and groups and shapes each result as an HTTP status
 * with a JSON body. Reads answer from the room's model and return directly, except levels, which
 * wait for the box. Changes are checked in full before anything is sent, then handed to the room
 * or to GroupRamp, and the Reply is called when that work ends; a refusal calls it at once. Past
 * the lookup of the room or group, refusals and results of changes go to the audit log. Pending
 * callbacks keep plain pointers, so this object and the venue must outlive them.
 */
#include "venue/VenueActions.h"

#include "model/ParamJson.h"
#include "model/ParamPaths.h"
#include "model/ParamText.h"
#include "venue/GroupRamp.h"

#include <cstdio>
#include <map>
#include <memory>

namespace kv90::venue {

using nlohmann::ordered_json;

namespace {


// A JSON value as the text the parameter parser takes.
std::optional<std::string> ValueText(const ordered_json& v) {
    // A JSON integer also counts as a number, so integers are taken first and keep their exact
    // digits. Other numbers get up to 10 significant digits: 2.50 becomes "2.5". Null, arrays and
    // objects give nothing, which Check turns into a 400.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return std::string(v.get<bool>() ? "on" : "off");
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number()) {
        char text[40];
        std::snprintf(text, sizeof text, "%.10g", v.get<double>());
        return std::string(text);
    }
    return std::nullopt;
}


// The room picks the HTTP status of its own problem; it is passed on unchanged.
Answer FromRoom(const RoomProblem& p) {
    return VenueActions::Problem(p.status, p.reason);
}

std::string ResultText(const std::optional<RoomProblem>& p) {
    return p ? "failed: " + p->reason : "ok";
}

} // namespace

// Maps the factory preset F01 to 0 and the user presets U01 to U16 to 1 to 16. Two digits are
// required: "U07" gives 0 * 10 + 7 = 7, while "U7" fails on its length and "U17" on the range.
std::optional<int> ParsePresetKey(const std::string& text) {
    if (text == "F01" || text == "f01") return 0;
    if (text.size() != 3 || (text[0] != 'U' && text[0] != 'u') || !isdigit(text[1]) ||
        !isdigit(text[2]))
        return std::nullopt;
    const int n = (text[1] - '0') * 10 + (text[2] - '0');
    if (n < 1 || n > 16) return std::nullopt;
    return n;
}

VenueActions::VenueActions(Venue& venue, AuditLog& audit, std::vector<std::string> staffPaths)
    : venue_(venue), audit_(audit), staffPaths_(std::move(staffPaths)) {}

// The common body of every refusal. param is added only when one path can be blamed, and
// AuditRefusal reads it back from the body to choose what to log.
Answer VenueActions::Problem(int status, const std::string& detail, const std::string& param) {
    ordered_json body = {{"type", "about:blank"},
                         {"title", StatusTitle(status)},
                         {"status", status},
                         {"detail", detail}};
    if (!param.empty()) body["param"] = param;
    return {status, body};
}

ordered_json VenueActions::RoomJson(const Room& room) const {
    ordered_json j = {{"id", room.Id()},
                      {"name", room.Config().name},
                      {"groups", room.Config().groups},
                      {"state", RoomStateName(room.State())}};
    if (!room.Reason().empty()) j["reason"] = room.Reason();
    // The current preset is reported only while the room is linked; otherwise the key stays in the
    // body as null, so clients can rely on its presence.
    if (room.State() == RoomState::Linked) {
        const int preset = room.CurrentPreset();
        j["preset"] = {{"key", PresetKeyText(preset)}, {"name", room.PresetName(preset)}};
    } else {
        j["preset"] = nullptr;
    }
    return j;
}

// Writes problem only when it returns null, so a caller must test the pointer and not the answer.
Room* VenueActions::FindOr404(const std::string& id, Answer& problem) const {
    Room* room = venue_.Find(id);
    if (!room) problem = Problem(404, "no room '" + id + "' in this venue");
    return room;
}

Answer VenueActions::ListRooms() const {
    ordered_json rooms = ordered_json::array();
    for (const Room* r : venue_.Rooms())
        rooms.push_back(RoomJson(*r));
    return {200, {{"rooms", rooms}}};
}

Answer VenueActions::GetRoom(const std::string& id) const {
    Answer problem;
    const Room* room = FindOr404(id, problem);
    if (!room) return problem;
    ordered_json j = RoomJson(*room);
    ordered_json presets = ordered_json::array();
    // User presets only: preset 0, the factory one, is never listed as stored.
    for (int n = 1; n <= 16; ++n)
        if (room->PresetStored(n))
            presets.push_back({{"key", PresetKeyText(n)}, {"name", room->PresetName(n)}});
    j["stored_presets"] = presets;
    ordered_json caps = ordered_json::object();
    for (const Cap& c : room->Config().caps)
        caps[c.pattern] = c.max;
    j["caps"] = caps;
    return {200, j};
}

Answer VenueActions::GetParams(const std::string& id, const std::vector<std::string>& patterns,
                               bool raw) const {
    Answer problem;
    const Room* room = FindOr404(id, problem);
    if (!room) return problem;
    std::vector<const ParamRow*> list;
    // No patterns means each parameter the box holds; rows that HeldByBox rejects can be read only
    // by naming them.
    if (patterns.empty()) {
        for (const ParamRow& r : ParamTable::Get().Rows())
            if (HeldByBox(r)) list.push_back(&r);
    } else {
        auto rows = ExpandPaths(patterns);
        if (!rows) return Problem(404, rows.error(), patterns.front());
        list = rows.value();
    }
    // Asked after the paths are expanded, so an unknown path gets its 404 even when the room
    // cannot be used.
    if (auto p = room->Usable()) return FromRoom(*p);
    ordered_json values = ordered_json::object();
    for (const ParamRow* r : list) {
        const int stored = room->Read(*r);
        if (raw) {
            values[r->path] = stored;
            continue;
        }
        const ordered_json v = ValueJson(*r, stored);
        // Rows whose JSON has no "value" are given by their text instead, so each path still gets
        // an entry.
        values[r->path] = v.contains("value") ? v["value"] : v["text"];
    }
    return {200, {{"room", room->Id()}, {"values", values}}};
}

Answer VenueActions::ListGroups() const {
    ordered_json groups = ordered_json::object();
    for (const std::string& g : venue_.Groups()) {
        ordered_json ids = ordered_json::array();
        for (const Room* r : venue_.Group(g))
            ids.push_back(r->Id());
        groups[g] = ids;
    }
    return {200, {{"groups", groups}}};
}

void VenueActions::GetLevels(const std::string& id, Reply reply) {
    Answer problem;
    Room* room = FindOr404(id, problem);
    if (!room) return reply(problem);
    if (auto p = room->Usable()) return reply(FromRoom(*p));
    // The answer comes later, so the callback holds copies of the reply and the id and does not
    // touch this object or the room.
    room->NextLevels([reply, id](std::optional<std::vector<int>> levels) {
        if (!levels) return reply(Problem(504, "the box sent no levels in time"));
        reply({200, {{"room", id}, {"levels", *levels}}});
    });
}

// Turns the asked values into rows with stored values, or stops at the first problem. values may
// be partly filled when problem is set, so callers must look at problem first. A key may be a
// pattern that expands to several rows, and two keys may cover the same row; such a row then
// appears twice, in the order asked.
VenueActions::Checked VenueActions::Check(const Caller& caller, const ordered_json& values,
                                          bool raw, const std::vector<Room*>& rooms) const {
    Checked c;
    if (!values.is_object() || values.empty()) {
        c.problem = Problem(400, "give the values as a JSON object: {\"PATH\": value, ...}");
        return c;
    }
    for (const auto& [path, value] : values.items()) {
        auto rows = ExpandPaths({path});
        if (!rows) {
            c.problem = Problem(404, rows.error(), path);
            return c;
        }
        const auto text = ValueText(value);
        if (!text) {
            c.problem = Problem(400, path + ": give a number, a text or true/false", path);
            return c;
        }
        for (const ParamRow* row : rows.value()) {
            // The permission comes before the value is parsed, so a staff caller gets 403 for a
            // forbidden path even with a bad value. One forbidden row refuses the whole request,
            // also when it came from a pattern; with no staff paths set, staff can change nothing.
            if (caller.role == Role::Staff) {
                bool allowed = false;
                for (const std::string& p : staffPaths_)
                    allowed = allowed || PathMatches(p, row->path);
                if (!allowed) {
                    c.problem =
                        Problem(403, row->path + ": a staff token may not set this", row->path);
                    return c;
                }
            }
            auto stored = ParseStoredValue(*row, *text, raw, "raw=1");
            if (!stored) {
                c.problem = Problem(400, stored.error(), row->path);
                return c;
            }
            c.values.push_back({row, stored.value()});
        }
    }
    // The caps wait until the values are parsed, since they compare physical amounts. With several
    // rooms, one room's cap is enough to refuse the change for the whole group.
    for (const Room* room : rooms)
        if (auto p = CheckCaps(*room, c.values)) {
            c.problem = p;
            return c;
        }
    return c;
}

// Finds the first value above a cap of the room. Each cap whose pattern matches is tested, so
// where several match the lowest one decides. Caps limit upwards only.
std::optional<Answer> VenueActions::CheckCaps(const Room& room,
                                              const std::vector<RoomValue>& values) const {
    for (const RoomValue& v : values)
        for (const Cap& cap : room.Config().caps) {
            if (!PathMatches(cap.pattern, v.row->path)) continue;
            // The stored number is turned into the displayed unit, in which caps are written; a
            // row with no physical amount has nothing to compare and passes. The small margin
            // absorbs rounding: with a cap of 6, a value computed as 6.0000000001 passes and 6.5
            // is refused.
            const auto x = PhysicalOf(v.row->display, v.stored);
            if (x && *x > cap.max + 1e-9) {
                const std::string unit(UnitOf(v.row->display));
                return Problem(403,
                               v.row->path + ": " + NumberText(*x) + unit +
                                   " is above the cap of room " + room.Id() + " (" +
                                   NumberText(cap.max) + unit + ")",
                               v.row->path);
            }
        }
    return std::nullopt;
}

// Logs a refused change, with no value before it because nothing was sent. If the blamed path is a
// key of the request, just its value is logged. Otherwise the whole request is, for example when
// the path came from expanding a pattern and is not a key itself.
void VenueActions::AuditRefusal(const Caller& caller, const std::string& room,
                                const Answer& problem, const ordered_json& asked) {
    const std::string param = problem.body.value("param", "");
    audit_.Write(
        caller.name, room, param, nullptr,
        param.empty() || !asked.is_object() || !asked.contains(param) ? asked : asked[param],
        "refused " + std::to_string(problem.status) + ": " + problem.body.value("detail", ""));
}

void VenueActions::SetParams(const Caller& caller, const std::string& id,
                             const ordered_json& values, bool raw, Reply reply) {
    Answer problem;
    Room* room = FindOr404(id, problem);
    if (!room) return reply(problem);
    // Permissions, values and caps are judged before the room's state, so a forbidden change is
    // refused as such even while the room is unusable.
    Checked c = Check(caller, values, raw, {room});
    if (!c.problem) {
        if (auto p = room->Usable())
            c.problem = FromRoom(*p);
        else if (auto refused = room->CheckValues(c.values))
            c.problem = Problem(400, refused->reason);
    }
    if (c.problem) {
        AuditRefusal(caller, id, *c.problem, values);
        return reply(*c.problem);
    }
    // Each path once, in the order asked; its value before and the value meant for it.
    auto before = std::make_shared<std::vector<std::pair<const ParamRow*, int>>>();
    // The old values must be read before Apply changes them. The vector is searched instead of
    // using a map so that the order asked is kept, and a path set twice gets one audit line.
    for (const RoomValue& v : c.values) {
        bool seen = false;
        for (const auto& b : *before)
            seen = seen || b.first == v.row;
        if (!seen) before->push_back({v.row, room->Read(*v.row)});
    }
    // A later value for the same row replaces the earlier one: with 3 and then 5 for one path,
    // wanted holds 5, and that is what the result is compared with.
    auto wanted = std::make_shared<std::map<const ParamRow*, int>>();
    for (const RoomValue& v : c.values)
        (*wanted)[v.row] = v.stored;
    // before and wanted are shared pointers because the callback may run after this function has
    // returned.
    room->Apply(c.values, true,
                [this, caller, room, before, wanted, reply](const std::optional<RoomProblem>& p) {
                    ordered_json list = ordered_json::array();
                    for (const auto& [row, old] : *before) {
                        const int now = room->Read(*row);
                        // Success of the whole call does not prove each value: the model is read
                        // again and compared with what was meant. A difference is logged as "not
                        // taken by the box" and answered with held false, still under status 200,
                        // so clients must look at held.
                        const bool held = !p && now == (*wanted)[row];
                        audit_.Write(caller.name, room->Id(), row->path,
                                     ValueJson(*row, old)["text"], ValueJson(*row, now)["text"],
                                     p      ? ResultText(p)
                                     : held ? "ok"
                                            : "not taken by the box");
                        list.push_back({{"path", row->path},
                                        {"before", ValueJson(*row, old)},
                                        {"after", ValueJson(*row, now)},
                                        {"held", held}});
                    }
                    if (p) {
                        // A failure still lists the values, so the caller sees what each path
                        // holds now.
                        Answer a = FromRoom(*p);
                        a.body["values"] = list;
                        return reply(a);
                    }
                    reply({200, {{"room", room->Id()}, {"values", list}}});
                });
}

void VenueActions::Recall(const Caller& caller, const std::string& id, const ordered_json& body,
                          Reply reply) {
    Answer problem;
    Room* room = FindOr404(id, problem);
    if (!room) return reply(problem);
    const std::string key = body.is_object() ? body.value("preset", "") : "";
    const auto preset = ParsePresetKey(key);
    // The checks run in an order that matters: the key is parsed before it is dereferenced, and
    // the room must be usable before its stored presets are asked. F01 is 0 and skips the stored
    // check.
    std::optional<Answer> refused;
    if (!preset)
        refused = Problem(400, "give {\"preset\": \"F01\"} or a user preset \"U01\" to \"U16\"");
    else if (auto p = room->Usable())
        refused = FromRoom(*p);
    else if (*preset > 0 && !room->PresetStored(*preset))
        refused = Problem(400, key + " holds no preset in this box");
    if (refused) {
        AuditRefusal(caller, id, *refused, body);
        return reply(*refused);
    }
    // Read before the recall, since the callback sees the preset current by then; after a failure
    // the log names whatever preset the room reports at that time.
    const std::string old = PresetKeyText(room->CurrentPreset());
    room->Recall(*preset, [this, caller, room, old, reply](const std::optional<RoomProblem>& p) {
        const std::string now = PresetKeyText(room->CurrentPreset());
        audit_.Write(caller.name, room->Id(), "preset", old, "recall " + now, ResultText(p));
        if (p) return reply(FromRoom(*p));
        reply({200, RoomJson(*room)});
    });
}

void VenueActions::Store(const Caller& caller, const std::string& id, const ordered_json& body,
                         Reply reply) {
    Answer problem;
    Room* room = FindOr404(id, problem);
    if (!room) return reply(problem);
    const std::string key = body.is_object() ? body.value("preset", "") : "";
    const auto preset = ParsePresetKey(key);
    std::string name;
    std::optional<Answer> refused;
    // The name is optional; without one an empty name is passed to the room.
    if (body.is_object() && body.contains("name")) {
        if (!body["name"].is_string())
            refused = Problem(400, "name: give a text");
        else
            name = body["name"].get<std::string>();
        // The limit is 7 bytes from the listed characters: double quote, backslash, backtick and
        // anything outside ASCII are refused. A name that was not a text is still empty here, so
        // its own message stays.
        if (name.size() > 7 ||
            name.find_first_not_of(" !#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "[]^_abcdefghijklmnopqrstuvwxyz{|}~") != std::string::npos)
            refused = Problem(400, "name: up to 7 plain letters, digits or signs");
    }
    // These refusals replace one found for the name, so a staff caller always gets 403 whatever
    // else is wrong. The room's state is asked only when the request itself is sound.
    if (caller.role != Role::Installer)
        refused = Problem(403, "storing presets into the box needs an installer token");
    else if (!preset || *preset == 0)
        refused =
            Problem(400, "give {\"preset\": \"U01\"} to \"U16\" (the factory preset is fixed)");
    else if (!refused)
        if (auto p = room->Usable()) refused = FromRoom(*p);
    if (refused) {
        AuditRefusal(caller, id, *refused, body);
        return reply(*refused);
    }
    room->Store(
        *preset, name, [this, caller, room, key, reply](const std::optional<RoomProblem>& p) {
            audit_.Write(caller.name, room->Id(), "preset", nullptr, "store " + key, ResultText(p));
            if (p) return reply(FromRoom(*p));
            reply({200, RoomJson(*room)});
        });
}

// Sets the same values in each room of a group, at once or over ramp_ms. The request is refused as
// a whole before the run starts, but once it runs each room succeeds or fails alone.
void VenueActions::SetGroup(const Caller& caller, const std::string& group,
                            const ordered_json& body, bool raw, Reply reply) {
    const std::vector<Room*> rooms = venue_.Group(group);
    if (rooms.empty()) return reply(Problem(404, "no group '" + group + "' in this venue"));
    std::optional<Answer> refused;
    int rampMs = 0;
    if (!body.is_object() || !body.contains("values")) {
        refused = Problem(400, "give {\"values\": {\"PATH\": value, ...}, \"ramp_ms\": 0}");
    } else if (body.contains("ramp_ms")) {
        // Only a JSON integer passes, so 500.0 is refused; both 0 and kMaxRampMs are allowed. The
        // range is tested on 64 bits before narrowing to int, so a huge number cannot wrap into
        // the range.
        const ordered_json& r = body["ramp_ms"];
        if (!r.is_number_integer() || r.get<int64_t>() < 0 || r.get<int64_t>() > kMaxRampMs)
            refused = Problem(400, "ramp_ms: give 0 to " + std::to_string(kMaxRampMs));
        else
            rampMs = int(r.get<int64_t>());
    }
    Checked c;
    if (!refused) {
        c = Check(caller, body["values"], raw, rooms);
        refused = c.problem;
    }
    // Usable() returns a problem or nothing, so the negation picks the rooms that can be used. One
    // that cannot is passed over here and does not stop the change for the rest of the group.
    if (!refused)
        for (Room* room : rooms)
            if (!room->Usable())
                if (auto p = room->CheckValues(c.values)) {
                    refused = Problem(400, "room " + room->Id() + ": " + p->reason);
                    break;
                }
    if (refused) {
        // The group stands in the log's room field with a "group:" prefix, which tells it from a
        // room's id.
        AuditRefusal(caller, "group:" + group, *refused,
                     body.is_object() ? body.value("values", ordered_json()) : body);
        return reply(*refused);
    }
    // Copied for the callback, which matches each room's old values to these by position.
    auto values = c.values;
    GroupRamp::Run(
        rooms, values, rampMs,
        [this, caller, group, values, reply](const std::vector<GroupRamp::RoomResult>& results) {
            ordered_json list = ordered_json::array();
            for (const GroupRamp::RoomResult& r : results) {
                ordered_json entry = {{"room", r.room->Id()}};
                ordered_json after = ordered_json::object();
                // before[i] belongs to values[i], so the two must keep the same length and order.
                // Each room and value gets its own audit line, while after is keyed by path and
                // holds a repeated path once.
                for (size_t i = 0; i < values.size(); ++i) {
                    const ParamRow& row = *values[i].row;
                    const int now = r.room->Read(row);
                    audit_.Write(caller.name, r.room->Id(), row.path,
                                 ValueJson(row, r.before[i])["text"], ValueJson(row, now)["text"],
                                 ResultText(r.problem));
                    after[row.path] = ValueJson(row, now);
                }
                // The outer status is 200 even when rooms failed; each room's entry carries its
                // own status, with the detail on failure or the values on success.
                if (r.problem) {
                    entry["status"] = r.problem->status;
                    entry["detail"] = r.problem->reason;
                } else {
                    entry["status"] = 200;
                    entry["values"] = after;
                }
                list.push_back(entry);
            }
            reply({200, {{"group", group}, {"rooms", list}}});
        },
        &venue_);
}

// A status without a case here, such as 503, still gets a usable title.
const char* StatusTitle(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 423:
        return "Locked";
    case 502:
        return "Bad Gateway";
    case 504:
        return "Gateway Timeout";
    default:
        return "Error";
    }
}

} // namespace kv90::venue
