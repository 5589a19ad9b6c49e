/*
 * Turns TOML text into a checked VenueConfig, or into one message that says where it went wrong.
 * Load reads the file and hands the text to Parse, which works through the service table, the
 * rooms and then the MQTT table. The helpers share one Reader for typed lookups, and its Fail
 * throws a Fault from any depth. Parse catches that and returns it as a failed Result, so the
 * first fault ends the reading and no partly filled configuration gets out. Rooms come before MQTT
 * because the MQTT reader is given their ids.
 */
#include "venue/VenueConfig.h"

#include "link/LinkSafety.h"
#include "link/NetworkAddress.h"
#include "model/ParamPaths.h"
#include "model/ParamTable.h"
#include "model/ParamText.h"
#include "venue/MqttSettingsReader.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <toml++/toml.h>

namespace kv90::venue {

namespace {

// A fault of the file, with the line it sits on.
struct Fault {
    // Complete when thrown, source, key and reason included; Parse passes it on unchanged.
    std::string message;
};

// Typed lookups in a TOML table. An absent key gives the caller's fallback, but a key of the wrong
// type always fails, so a mistyped value never quietly turns into a default.
class Reader {
  public:
    explicit Reader(std::string source) : source_(std::move(source)) {}

    // Being noreturn, it lets callers dereference a pointer right after testing it. The node only
    // supplies the line: with a null node, or one not built from parsed text, the message starts
    // with the source alone, as in "venue.toml: room: the file names no [[room]]".
    [[noreturn]] void Fail(const toml::node* node, const std::string& key,
                           const std::string& why) const {
        std::string where = source_;
        if (node && node->source().begin.line > 0)
            where += ":" + std::to_string(node->source().begin.line);
        throw Fault{where + ": " + key + ": " + why};
    }

    // Refuses keys outside `known`, so a misspelt setting is reported instead of leaving its
    // default in force. `place` is the prefix shown before the key and carries its own separator.
    void OnlyKeys(const toml::table& table, const std::string& place,
                  std::initializer_list<const char*> known) const {
        for (const auto& [k, v] : table) {
            const std::string key(k.str());
            bool ok = false;
            for (const char* name : known)
                ok = ok || key == name;
            // Tested before the unknown-key case, so that someone who writes a password into the
            // file is told where it belongs.
            if (key == "password")
                Fail(&v, place + key,
                     "the password is never kept in the venue file; give password_env or "
                     "password_file");
            if (!ok) Fail(&v, place + key, "unknown key");
        }
    }

    // `required` asks only that the key is present: an empty text passes here, and callers that
    // need more check it themselves. For a missing key the fault points at the table's line, since
    // there is no node of its own.
    std::string String(const toml::table& t, const std::string& place, const char* key,
                       const std::string& fallback, bool required = false) const {
        const toml::node* n = t.get(key);
        if (!n) {
            if (required) Fail(&t, place + key, "missing");
            return fallback;
        }
        const auto* s = n->as_string();
        if (!s) Fail(n, place + key, "give a text in quotes");
        return s->get();
    }

    // Both bounds are inclusive and apply only to a value in the file; the fallback is returned
    // unchecked. A float such as 1000.0 is refused, as it is no TOML integer.
    int64_t Integer(const toml::table& t, const std::string& place, const char* key,
                    int64_t fallback, int64_t min, int64_t max) const {
        const toml::node* n = t.get(key);
        if (!n) return fallback;
        const auto* i = n->as_integer();
        if (!i) Fail(n, place + key, "give a whole number");
        if (i->get() < min || i->get() > max)
            Fail(n, place + key,
                 "give a number from " + std::to_string(min) + " to " + std::to_string(max));
        return i->get();
    }

    // An absent key and an empty list both give an empty vector; a caller that must tell them
    // apart tests the key first, as ReadService does for staff_paths.
    std::vector<std::string> Strings(const toml::table& t, const std::string& place,
                                     const char* key) const {
        std::vector<std::string> out;
        const toml::node* n = t.get(key);
        if (!n) return out;
        const auto* a = n->as_array();
        if (!a) Fail(n, place + key, "give a list of texts: [\"a\", \"b\"]");
        for (const toml::node& e : *a) {
            const auto* s = e.as_string();
            if (!s) Fail(&e, place + key, "give a list of texts: [\"a\", \"b\"]");
            out.push_back(s->get());
        }
        return out;
    }

    const std::string& Source() const { return source_; }

  private:
    std::string source_;
};

// "HOST:PORT" with HOST a dotted IPv4 address or localhost.
bool ParseHostPort(const std::string& text, uint16_t defaultPort, uint32_t& ip, uint16_t& port,
                   std::string& host) {
    const size_t colon = text.rfind(':');
    host = colon == std::string::npos ? text : text.substr(0, colon);
    port = defaultPort;
    if (colon != std::string::npos) {
        const std::string p = text.substr(colon + 1);
        // Digits only, and five at most: this keeps out signs and blanks and bounds the number at
        // 99999, so stoi can neither throw nor overflow before the range test.
        if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int v = std::stoi(p);
        if (v < 1 || v > 65535) return false;
        port = uint16_t(v);
    }
    // Rewritten in the output too, so the loopback checks made later by callers see a numeric
    // address.
    if (host == "localhost") host = "127.0.0.1";
    const auto parsed = ParseIp(host);
    if (!parsed) return false;
    ip = *parsed;
    return true;
}

// Expects `s` to hold its defaults on entry, because several of them serve as the fallbacks here.
// An empty table is valid input and gives a loopback listener with the default staff paths.
void ReadService(const Reader& r, const toml::table& t, ServiceConfig& s) {
    r.OnlyKeys(t, "service.",
               {"listen", "tokens", "audit", "max_body", "reconnect_min_ms", "reconnect_max_ms",
                "staff_paths"});
    const std::string listen =
        r.String(t, "service.", "listen", "127.0.0.1:" + std::to_string(kDefaultListenPort));
    uint32_t ip = 0;
    if (!ParseHostPort(listen, kDefaultListenPort, ip, s.listenPort, s.listenHost))
        r.Fail(t.get("listen"), "service.listen", "give HOST:PORT, HOST an IPv4 address");
    s.tokens = r.String(t, "service.", "tokens", "");
    s.audit = r.String(t, "service.", "audit", "");
    s.maxBody = size_t(r.Integer(t, "service.", "max_body", int64_t(s.maxBody), 1024, 1 << 20));
    s.reconnectMinMs =
        int(r.Integer(t, "service.", "reconnect_min_ms", s.reconnectMinMs, 10, 600'000));
    s.reconnectMaxMs =
        int(r.Integer(t, "service.", "reconnect_max_ms", s.reconnectMaxMs, 10, 3'600'000));
    // Compares the values in force, defaults included. Setting only reconnect_min_ms = 40000 fails
    // against the default maximum of 30000; the message then has no line, as the maximum is not in
    // the file.
    if (s.reconnectMaxMs < s.reconnectMinMs)
        r.Fail(t.get("reconnect_max_ms"), "service.reconnect_max_ms",
               "must not be below reconnect_min_ms");
    // Presence decides, not content: an empty list is kept as it is and does not bring back the
    // defaults. Each entry given must match at least one known parameter, so a typing error stops
    // the start.
    if (t.get("staff_paths")) {
        s.staffPaths = r.Strings(t, "service.", "staff_paths");
        for (const std::string& p : s.staffPaths)
            if (ParamTable::Get().Match(p).empty())
                r.Fail(t.get("staff_paths"), "service.staff_paths",
                       "'" + p + "' matches no parameter");
    } else {
        s.staffPaths = DefaultStaffPaths();
    }
    if (LoopbackOnly() && !IsLoopbackListen(s.listenHost))
        r.Fail(t.get("listen"), "service.listen",
               "KV90MIX_LOOPBACK_ONLY=1 allows only a loopback address");
    // Only asks that a token file is named; the file is not opened here.
    if (!IsLoopbackListen(s.listenHost) && s.tokens.empty())
        r.Fail(t.get("listen"), "service.listen",
               "listening beyond loopback needs a token file (service.tokens)");
}

// The text is split at blanks into a kind and at most one argument. A third word is refused
// whatever the kind, so a device path containing a blank cannot be given.
RoomLink ReadLink(const Reader& r, const toml::table& t, const std::string& place) {
    const toml::node* n = t.get("link");
    const std::string text = r.String(t, place, "link", "", true);
    RoomLink link;
    std::istringstream words(text);
    std::string kind, arg, extra;
    words >> kind >> arg >> extra;
    if (!extra.empty())
        r.Fail(n, place + "link", "give \"tcp HOST:PORT\", \"serial DEVICE\" or \"usb\"");
    if (kind == "tcp") {
        std::string host;
        if (!ParseHostPort(arg, 9761, link.ip, link.port, host))
            r.Fail(n, place + "link", "give \"tcp HOST:PORT\", HOST an IPv4 address");
        if (!HostAllowed(QString::fromStdString(host)))
            r.Fail(n, place + "link", "KV90MIX_LOOPBACK_ONLY=1 allows only loopback boxes");
    } else if (kind == "serial" && !arg.empty()) {
        link.kind = RoomLink::Kind::Serial;
        link.device = arg;
    } else if (kind == "usb" && arg.empty()) {
        link.kind = RoomLink::Kind::Usb;
    } else {
        r.Fail(n, place + "link", "give \"tcp HOST:PORT\", \"serial DEVICE\" or \"usb\"");
    }
    return link;
}

// Keys are parameter paths and need quotes in the file. Unquoted, mic.volume = 80 is a table "mic"
// holding "volume", and is refused below because a table is no number.
std::vector<Cap> ReadCaps(const Reader& r, const toml::table& t, const std::string& place) {
    std::vector<Cap> caps;
    const toml::node* n = t.get("caps");
    if (!n) return caps;
    const auto* table = n->as_table();
    if (!table) r.Fail(n, place + "caps", "give a table: { \"PATH\" = VALUE }");
    for (const auto& [k, v] : *table) {
        const std::string path(k.str());
        const std::string key = place + "caps." + path;
        // A whole number is accepted as well as a fraction; the boolean test is separate so that
        // true or false can never count as a limit.
        const auto max = v.value<double>();
        if (!max || v.is_boolean()) r.Fail(&v, key, "give the highest value as a number");
        // The expansion only serves the check, and one unsuitable parameter refuses the whole
        // pattern. What is stored is the pattern as written, with its limit.
        const auto rows = ExpandPaths({path});
        if (!rows) r.Fail(&v, key, rows.error());
        for (const ParamRow* row : rows.value())
            if (row->kind != ParamKind::Number || !PhysicalOf(row->display, row->min))
                r.Fail(&v, key, row->path + " takes no number to cap");
        caps.push_back({path, *max});
    }
    return caps;
}

// Returns nothing when the room has no share key. The password keys are read before that test, so
// a password given without a port is reported rather than ignored.
std::optional<ShareConfig> ReadShare(const Reader& r, const toml::table& t,
                                     const std::string& place) {
    const std::string env = r.String(t, place, "share_password_env", "");
    const std::string file = r.String(t, place, "share_password_file", "");
    if (!t.get("share")) {
        if (!env.empty() || !file.empty())
            r.Fail(t.get(env.empty() ? "share_password_file" : "share_password_env"),
                   place + "share", "a share password needs a share port");
        return std::nullopt;
    }
    ShareConfig share;
    share.passwordEnv = env;
    share.passwordFile = file;
    const std::string text = r.String(t, place, "share", "");
    uint32_t ip = 0;
    // The colon is required because a share has no default port: without this test "localhost"
    // would be accepted with port 0.
    if (text.find(':') == std::string::npos || !ParseHostPort(text, 0, ip, share.port, share.host))
        r.Fail(t.get("share"), place + "share", "give HOST:PORT, HOST an IPv4 address");
    if (LoopbackOnly() && !IsLoopbackListen(share.host))
        r.Fail(t.get("share"), place + "share",
               "KV90MIX_LOOPBACK_ONLY=1 allows only a loopback address");
    if (!env.empty() && !file.empty())
        r.Fail(t.get("share_password_file"), place + "share_password_file",
               "give share_password_env or share_password_file, not both");
    // Beyond loopback anyone on the network could reach the box: a client must unlock first.
    if (!IsLoopbackListen(share.host) && env.empty() && file.empty())
        r.Fail(t.get("share"), place + "share",
               "a share port beyond loopback needs share_password_env or share_password_file");
    return share;
}

// `index` counts from 1 and names the room in messages until its id has been read and checked, as
// in "room[2].id: missing". Later faults read "room hall: link: missing".
RoomConfig ReadRoom(const Reader& r, const toml::table& t, size_t index) {
    std::string place = "room[" + std::to_string(index) + "].";
    RoomConfig room;
    room.id = r.String(t, place, "id", "", true);
    static const std::regex idForm("[A-Za-z0-9_-]{1,32}");
    if (!std::regex_match(room.id, idForm))
        r.Fail(t.get("id"), place + "id", "use 1 to 32 letters, digits, '-' or '_'");
    // From here on the room is named by its id.
    place = "room " + room.id + ": ";
    // Runs after the id check, so an unknown key is reported under the room's id.
    r.OnlyKeys(t, place,
               {"id", "name", "link", "groups", "caps", "password_env", "password_file", "share",
                "share_password_env", "share_password_file"});
    room.name = r.String(t, place, "name", room.id);
    room.link = ReadLink(r, t, place);
    room.groups = r.Strings(t, place, "groups");
    for (const std::string& g : room.groups)
        if (!std::regex_match(g, idForm))
            r.Fail(t.get("groups"), place + "groups",
                   "'" + g + "': use 1 to 32 letters, digits, '-' or '_'");
    room.caps = ReadCaps(r, t, place);
    room.passwordEnv = r.String(t, place, "password_env", "");
    room.passwordFile = r.String(t, place, "password_file", "");
    if (!room.passwordEnv.empty() && !room.passwordFile.empty())
        r.Fail(t.get("password_file"), place + "password_file",
               "give password_env or password_file, not both");
    room.share = ReadShare(r, t, place);
    return room;
}

} // namespace

// Used only when staff_paths is absent from the file. Entries may be patterns, as those in the
// file may.
std::vector<std::string> DefaultStaffPaths() {
    return {"mic.volume",  "effect.volume", "echo.level",   "reverb.level", "InA.gain",
            "InB.gain",    "InC.gain",      "Out*.*.mix.*", "mute.all",     "Out*.mute",
            "Out*.mute.*", "InC.source",    "InC.keyshift"};
}

// Expects a numeric host as ParseHostPort leaves it, with "localhost" already replaced.
bool IsLoopbackListen(const std::string& host) {
    return IsLoopbackHost(QString::fromStdString(host));
}

// Syntax errors and faults of content are caught separately: the first come from the TOML parser
// with their own position, the second from Reader with the line already in the text.
Result<VenueConfig> VenueConfig::Parse(const std::string& text, const std::string& source) {
    toml::table doc;
    try {
        doc = toml::parse(text, source);
    } catch (const toml::parse_error& e) {
        return Result<VenueConfig>::Fail(source + ":" + std::to_string(e.source().begin.line) +
                                         ": " + std::string(e.description()));
    }
    const Reader r(source);
    try {
        VenueConfig config;
        r.OnlyKeys(doc, "", {"service", "room", "mqtt"});
        if (const toml::node* s = doc.get("service")) {
            if (!s->is_table()) r.Fail(s, "service", "give a [service] table");
            ReadService(r, *s->as_table(), config.service);
        } else {
            // A file without [service] goes through the same reader, so its defaults are filled in
            // and checked in one place.
            ReadService(r, toml::table{}, config.service);
        }
        const toml::node* rooms = doc.get("room");
        // After this test every element is a table, which is what makes dereferencing as_table()
        // in the loop valid.
        if (rooms && !rooms->is_array_of_tables()) r.Fail(rooms, "room", "give [[room]] tables");
        std::set<std::string> ids;
        if (rooms)
            for (const toml::node& n : *rooms->as_array()) {
                RoomConfig room = ReadRoom(r, *n.as_table(), config.rooms.size() + 1);
                // Ids must be unique across the file. The insert fails on the second use, so the
                // message points at the later room.
                if (!ids.insert(room.id).second)
                    r.Fail(n.as_table()->get("id"), "room " + room.id + ": id",
                           "another room has this id");
                config.rooms.push_back(std::move(room));
            }
        if (config.rooms.empty()) r.Fail(nullptr, "room", "the file names no [[room]]");
        if (const toml::node* m = doc.get("mqtt")) {
            // Taken from the set, so the ids arrive sorted and not in file order. This reader
            // reports through its own Result, not by throwing a Fault, hence the explicit check.
            std::vector<std::string> roomIds(ids.begin(), ids.end());
            auto mqtt = ReadMqttSettings(*m, source, roomIds);
            if (!mqtt) return Result<VenueConfig>::Fail(mqtt.error());
            config.mqtt = std::move(mqtt.value());
        }
        return config;
    } catch (const Fault& f) {
        return Result<VenueConfig>::Fail(f.message);
    }
}

Result<VenueConfig> VenueConfig::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<VenueConfig>::Fail(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // The limit is 1 MiB inclusive, tested once the whole file is in memory. An empty file passes
    // here and is refused by Parse for naming no room.
    if (text.str().size() > (1u << 20)) return Result<VenueConfig>::Fail(path + ": too large");
    return Parse(text.str(), path);
}

} // namespace kv90::venue
