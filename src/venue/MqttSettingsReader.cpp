/*
 * Reads the [mqtt] table into MqttSettings, or into a message about the first fault found.
 * ReadMqttSettings wraps the table in a TableReader, and Read takes the keys one by one, checking
 * each alone and then against the others. A fault anywhere is thrown by Fail and caught in
 * ReadMqttSettings, so callers see it as a failed Result. Most keys left out keep the defaults
 * that MqttSettings declares.
 */
#include "venue/MqttSettingsReader.h"

#include "link/LinkSafety.h"
#include "model/ParamPaths.h"
#include "model/ParamTable.h"

#include <algorithm>
#include <regex>
#include <unistd.h>

namespace kv90::venue {

namespace {

// Thrown by TableReader::Fail to leave Read from any depth.
struct Fault {
    std::string message;
};

// Typed keys of the one table, each fault naming its line.
class TableReader {
  public:
    // Keeps a reference to the table, which must outlive the reader.
    TableReader(const toml::table& t, std::string source) : t_(t), source_(std::move(source)) {}

    [[noreturn]] void Fail(const char* key, const std::string& why) const {
        const toml::node* n = key ? t_.get(key) : nullptr;
        if (!n) n = &t_;
        std::string where = source_;
        if (n->source().begin.line > 0) where += ":" + std::to_string(n->source().begin.line);
        throw Fault{where + ": " + (key ? std::string("mqtt.") + key : std::string("mqtt")) + ": " +
                    why};
    }

    bool Has(const char* key) const { return t_.get(key) != nullptr; }

    std::string String(const char* key, const std::string& fallback) const {
        const toml::node* n = t_.get(key);
        if (!n) return fallback;
        if (!n->is_string()) Fail(key, "give a text in quotes");
        return n->as_string()->get();
    }

    bool Bool(const char* key, bool fallback) const {
        const toml::node* n = t_.get(key);
        if (!n) return fallback;
        if (!n->is_boolean()) Fail(key, "give true or false");
        return n->as_boolean()->get();
    }

    int Integer(const char* key, int fallback, int min, int max) const {
        const toml::node* n = t_.get(key);
        if (!n) return fallback;
        const auto* i = n->as_integer();
        // Compared as the 64-bit number TOML holds, before the cast: 4294967297 is refused here,
        // where casting first would turn it into 1. A value written as 5.0 is a float and is
        // refused too.
        if (!i || i->get() < min || i->get() > max)
            Fail(key, "give a number from " + std::to_string(min) + " to " + std::to_string(max));
        return int(i->get());
    }

    std::vector<std::string> Strings(const char* key) const {
        std::vector<std::string> out;
        const toml::node* n = t_.get(key);
        if (!n) return out;
        const auto* a = n->as_array();
        if (!a || !a->is_homogeneous<std::string>()) Fail(key, "give a list of texts");
        for (const toml::node& e : *a)
            out.push_back(e.as_string()->get());
        return out;
    }

  private:
    const toml::table& t_;
    std::string source_;
};

std::string DefaultClientId() {
    char host[256] = {};
    // One byte less than the buffer keeps a closing zero even when a long name is cut off.
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0]) return "kv90mixd";
    // The host name keeps controllers on different machines apart, since a broker drops the older
    // of two connections with the same id. The prefix takes 9 of the 64 characters allowed, so a
    // host name of more than 55 fails the check in Read and client_id must be given.
    return std::string("kv90mixd-") + host;
}

MqttSettings Read(const TableReader& r, const toml::table& t,
                  const std::vector<std::string>& roomIds) {
    // A new key has to be listed here as well as read below, otherwise the loop refuses it.
    static const char* const known[] = {
        "host",      "port",    "client_id",   "base_topic",        "discovery_prefix",
        "discovery", "qos",     "keepalive_s", "reconnect_min_s",   "reconnect_max_s",
        "tls",       "ca_file", "user",        "password_env",      "password_file",
        "role",      "paths",   "levels",      "levels_interval_ms"};
    for (const auto& [k, v] : t) {
        const std::string key(k.str());
        if (key == "password")
            r.Fail("password", "the password is never kept in the venue file; give "
                               "password_env or password_file");
        if (std::find(std::begin(known), std::end(known), key) == std::end(known))
            r.Fail(key.c_str(), "unknown key");
    }
    MqttSettings s;
    s.host = r.String("host", s.host);
    // The colon rules out "host:port" and IPv6 addresses, the slash a URL; the port has its own
    // key.
    if (s.host.empty() || s.host.find_first_of(" /:") != std::string::npos)
        r.Fail("host", "give the broker's host name or IPv4 address");
    if (!HostAllowed(QString::fromStdString(s.host)))
        r.Fail("host", "KV90MIX_LOOPBACK_ONLY=1 allows only a loopback broker");
    // Read before the port, whose default depends on it: 8883 with TLS, 1883 without. A port that
    // is given wins either way.
    s.tls = r.Bool("tls", false);
    s.port = uint16_t(r.Integer("port", s.tls ? 8883 : 1883, 1, 65535));
    s.caFile = r.String("ca_file", "");
    if (!s.caFile.empty() && !s.tls) r.Fail("ca_file", "give it with tls = true");
    s.clientId = r.String("client_id", DefaultClientId());
    static const std::regex idForm("[A-Za-z0-9_.-]{1,64}");
    if (!std::regex_match(s.clientId, idForm))
        r.Fail("client_id", "use 1 to 64 letters, digits, '-', '_' or '.'");
    s.baseTopic = r.String("base_topic", s.baseTopic);
    if (!ValidTopicPrefix(s.baseTopic))
        r.Fail("base_topic", "use levels of letters, digits, '-', '_' or '.' between '/'");
    s.discoveryPrefix = r.String("discovery_prefix", s.discoveryPrefix);
    if (!ValidTopicPrefix(s.discoveryPrefix))
        r.Fail("discovery_prefix", "use levels of letters, digits, '-', '_' or '.' between '/'");
    s.discovery = r.Bool("discovery", true);
    s.qos = r.Integer("qos", s.qos, 0, 2);
    s.keepaliveS = r.Integer("keepalive_s", s.keepaliveS, 5, 3600);
    s.reconnectMinS = r.Integer("reconnect_min_s", s.reconnectMinS, 1, 600);
    s.reconnectMaxS = r.Integer("reconnect_max_s", s.reconnectMaxS, 1, 3600);
    // Defaults take part in this check: reconnect_min_s = 120 alone is refused, because the
    // maximum is still 60.
    if (s.reconnectMaxS < s.reconnectMinS)
        r.Fail("reconnect_max_s", "must not be below reconnect_min_s");
    s.user = r.String("user", "");
    s.passwordEnv = r.String("password_env", "");
    s.passwordFile = r.String("password_file", "");
    if (!s.passwordEnv.empty() && !s.passwordFile.empty())
        r.Fail("password_file", "give password_env or password_file, not both");
    // The other way round is accepted: a user without a password source.
    if ((!s.passwordEnv.empty() || !s.passwordFile.empty()) && s.user.empty())
        r.Fail("user", "a password needs a user");
    // "installer" leaves the default of MqttSettings::role in place, so changing that default
    // would change what the word means here.
    const std::string role = r.String("role", "installer");
    if (role == "staff")
        s.role = Role::Staff;
    else if (role != "installer")
        r.Fail("role", "give \"installer\" or \"staff\"");
    s.paths = r.Strings("paths");
    for (const std::string& p : s.paths)
        if (!ParamTable::Get().Find(p)) r.Fail("paths", "'" + p + "' is no parameter path");
    s.levelRooms = r.Strings("levels");
    // Checked against the rooms of the same file, so a mistyped id stops the reading instead of
    // leaving a room without levels.
    for (const std::string& id : s.levelRooms)
        if (std::find(roomIds.begin(), roomIds.end(), id) == roomIds.end())
            r.Fail("levels", "no room '" + id + "' in this file");
    s.levelIntervalMs =
        r.Integer("levels_interval_ms", s.levelIntervalMs, kMinLevelIntervalMs, 60'000);
    return s;
}

} // namespace

bool ValidTopicPrefix(const std::string& prefix) {
    static const std::regex form("[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*");
    // The length is tested first, so the pattern runs on at most 128 characters. "a/b" passes;
    // "/a", "a/" and "a//b" each have an empty level and fail.
    return prefix.size() <= 128 && std::regex_match(prefix, form);
}

Result<MqttSettings> ReadMqttSettings(const toml::node& node, const std::string& source,
                                      const std::vector<std::string>& roomIds) {
    // Stands in when the node is no table, so that Fail has something to take a position from.
    // Being static and of the same type as *t, it lets the reader refer to a lasting object and
    // not to a temporary copy.
    static const toml::table empty;
    const toml::table* t = node.as_table();
    const TableReader r(t ? *t : empty, source);
    try {
        if (!t) r.Fail(nullptr, "give an [mqtt] table");
        return Read(r, *t, roomIds);
    } catch (const Fault& f) {
        return Result<MqttSettings>::Fail(f.message);
    }
}

} // namespace kv90::venue
