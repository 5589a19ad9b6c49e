/*
 * Mirrors the venue's rooms onto MQTT topics and turns command messages into calls on
 * VenueActions. Create collects the retained topics and connects the signals before Start opens
 * the connection, so the first connected signal is not missed. Room changes then pass through
 * PublishControl or PublishRoom to Put, which compares them with sent_; each connection empties
 * sent_ and so sends everything once more. Incoming messages split in OnMessage: the topic list
 * goes to ClearStale, anything else to OnCommand, whose refusals end in Refuse.
 */
#include "venue/MqttBridge.h"

#include "venue/HomeAssistantDiscovery.h"

#include <nlohmann/json.hpp>

namespace kv90::venue {

using nlohmann::ordered_json;

namespace {

// Counted in bytes once the surrounding white space is gone: 64 pass, 65 are refused.
constexpr size_t kMaxCommand = 64;
constexpr const char* kOnline = "online";
constexpr const char* kOffline = "offline";

// Compact JSON on one line. Bytes that are not valid UTF-8 become the replacement character; with
// the default handler dump would throw on them.
std::string Dump(const ordered_json& j) {
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// Empty text passes, so a caller that needs a value has to test for that itself.
bool Printable(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// Lets a value sent with a line end count as the bare value: " +2\n" becomes "+2". Text of white
// space alone becomes empty, which OnCommand refuses.
std::string Trimmed(std::string text) {
    while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

// A whole number of semitones, with an optional sign; nothing for any other text.
std::optional<int> Semitones(const std::string& text) {
    // Skips one sign, so "+3" gives 3, "-12" gives -12, and a lone "-" has no digits left and
    // gives nothing. The limit of four characters keeps the number at 9999 or below, so stoi
    // cannot overflow.
    size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    if (at >= text.size() || text.size() > 4 ||
        text.find_first_not_of("0123456789", at) != std::string::npos)
        return std::nullopt;
    const int n = std::stoi(text.substr(at));
    return text[0] == '-' ? -n : n;
}

} // namespace

MqttBridge::MqttBridge(const MqttSettings& settings, Venue& venue, VenueActions& actions)
    : topics_(settings), venue_(venue),
      actions_(actions), caller_{"mqtt:" + settings.clientId, settings.role} {}

Result<std::unique_ptr<MqttBridge>> MqttBridge::Create(const MqttSettings& settings, Venue& venue,
                                                       VenueActions& actions) {
    using R = Result<std::unique_ptr<MqttBridge>>;
    auto password = LoadSecret("mqtt: ", settings.passwordEnv, settings.passwordFile);
    if (!password) return R::Fail(password.error());
    std::unique_ptr<MqttBridge> b(new MqttBridge(settings, venue, actions));
    auto client =
        MqttClient::Create(settings, password.value(), {b->topics_.Status(), kOffline}, b.get());
    if (!client) return R::Fail(client.error());
    b->client_ = std::move(client.value());
    connect(b->client_.get(), &MqttClient::connected, b.get(), &MqttBridge::OnConnected);
    connect(b->client_.get(), &MqttClient::messageArrived, b.get(), &MqttBridge::OnMessage);

    const MqttTopics& t = b->topics_;
    // Several controls may share one parameter path, hence a list for each path. The pointers
    // refer to the controls held by topics_, which therefore must not be rebuilt while the bridge
    // lives.
    for (const MqttControl& c : t.Controls())
        if (c.row) b->byPath_[c.row->path].push_back(&c);
    b->retained_.insert(t.Status());
    for (Room* room : venue.Rooms()) {
        b->retained_.insert(t.Availability(room->Id()));
        for (const MqttControl& c : t.Controls())
            b->retained_.insert(t.State(room->Id(), c));
        // With discovery off these topics stay out of retained_, so ClearStale removes the configs
        // an earlier run published with it on.
        if (settings.discovery)
            for (const DiscoveryMessage& m : DiscoveryMessages(t, room->Id(), room->Config().name))
                b->retained_.insert(m.topic);
        b->Watch(*room);
    }
    // The set is sorted and free of duplicates, so the same topics give the same bytes in every
    // run, and OnMessage can compare the lists as plain text.
    b->publishedList_ = Dump(ordered_json(b->retained_));
    b->levelTimer_.setInterval(settings.levelIntervalMs);
    connect(&b->levelTimer_, &QTimer::timeout, b.get(), &MqttBridge::PublishLevels);
    return b;
}

MqttBridge::~MqttBridge() {
    if (client_->Connected()) {
        for (Room* room : venue_.Rooms())
            client_->Publish(topics_.Availability(room->Id()), kOffline, true);
        client_->Publish(topics_.Status(), kOffline, true);
    }
    // Stop gives the "offline" messages queued above time to leave, so it has to come after them.
    client_->Stop();
}

bool MqttBridge::Start(std::string* error) {
    if (!client_->Start(error)) return false;
    for (const std::string& id : topics_.Settings().levelRooms)
        if (Room* room = venue_.Find(id)) room->WatchLevels(true);
    if (!topics_.Settings().levelRooms.empty()) levelTimer_.start();
    return true;
}

void MqttBridge::Watch(Room& room) {
    Room* r = &room;
    connect(r, &Room::paramChanged, this, [this, r](const QString& path, int) {
        const auto it = byPath_.find(path.toStdString());
        if (it == byPath_.end()) return;
        for (const MqttControl* c : it->second)
            PublishControl(*r, *c);
    });
    connect(r, &Room::presetChanged, this, [this, r](int) {
        if (const MqttControl* c = topics_.Find("preset")) PublishControl(*r, *c);
    });
    connect(r, &Room::stateChanged, this,
            [this, r](RoomState, const QString&) { PublishRoom(*r); });
    // Only the newest levels of a room are kept; those that arrive between two timer ticks
    // overwrite each other.
    connect(r, &Room::levelsArrived, this,
            [this, r](const std::vector<int>& levels) { levels_[r->Id()] = levels; });
}

void MqttBridge::OnConnected() {
    // A broker restarted without its store has forgotten what was retained: send it all.
    sent_.clear();
    // The client connects with a clean session, so the broker remembers no subscriptions and they
    // are made again at each connection.
    for (const std::string& pattern : topics_.CommandPatterns())
        client_->Subscribe(pattern);
    // The list an earlier run left arrives before the one published below (the broker keeps
    // the order), so it can be told apart from ours.
    client_->Subscribe(topics_.Published());
    Put(topics_.Status(), kOnline);
    if (topics_.Settings().discovery)
        for (Room* room : venue_.Rooms())
            for (const DiscoveryMessage& m :
                 DiscoveryMessages(topics_, room->Id(), room->Config().name))
                Put(m.topic, Dump(m.config));
    for (Room* room : venue_.Rooms())
        PublishRoom(*room);
    client_->Publish(topics_.Published(), publishedList_, true);
    Q_EMIT republished();
}

void MqttBridge::Put(const std::string& topic, const std::string& payload) {
    auto it = sent_.find(topic);
    if (it != sent_.end() && it->second == payload) return;
    if (!client_->Connected()) return; // sent in full on the next connection
    // Recorded only once the library has taken the message; after a refusal the next call with the
    // same payload tries again.
    if (client_->Publish(topic, payload, true)) sent_[topic] = payload;
}

void MqttBridge::PublishRoom(const Room& room) {
    Put(topics_.Availability(room.Id()), room.State() == RoomState::Linked ? kOnline : kOffline);
    for (const MqttControl& c : topics_.Controls())
        PublishControl(room, c);
}

void MqttBridge::PublishControl(const Room& room, const MqttControl& c) {
    // A room not linked keeps its last values: they are shown as unavailable, not as changed.
    if (const auto payload = topics_.StatePayload(room, c))
        Put(topics_.State(room.Id(), c), *payload);
}

void MqttBridge::OnMessage(const QString& topic, const QByteArray& payload, bool retained) {
    const std::string t = topic.toStdString();
    if (t == topics_.Published()) {
        // Our own list comes back through the subscription too; it equals publishedList_ and is
        // ignored. A different list names topics of another run.
        if (payload.toStdString() != publishedList_) ClearStale(payload);
        return;
    }
    OnCommand(t, payload.toStdString(), retained);
}

void MqttBridge::ClearStale(const QByteArray& earlier) {
    // Parsing without exceptions: text that is no JSON gives a discarded value, which fails the
    // array test just as an object or a number does.
    const auto list = ordered_json::parse(earlier.begin(), earlier.end(), nullptr, false);
    if (!list.is_array()) return;
    const MqttSettings& s = topics_.Settings();
    for (const ordered_json& e : list) {
        if (!e.is_string()) continue;
        const std::string topic = e.get<std::string>();
        // Only our own topics: a list on the broker is no licence to clear anyone else's.
        const bool ours =
            topic.rfind(s.baseTopic + "/", 0) == 0 || topic.rfind(s.discoveryPrefix + "/", 0) == 0;
        // An empty retained payload makes the broker delete what it holds for the topic. The slash
        // in the prefix test matters: with the base topic "kv90mix", "kv90mix/a" counts as ours
        // and "kv90mixer/a" does not. Names with wildcards are skipped because nothing can be
        // published to them.
        if (ours && topic.find_first_of("+#") == std::string::npos && !retained_.count(topic))
            client_->Publish(topic, "", true);
    }
}

void MqttBridge::Refuse(const std::string& room, const std::string& topic,
                        const std::string& payload, int status, const std::string& reason) {
    ordered_json j = {{"topic", topic}};
    if (Printable(payload)) j["payload"] = payload;
    j["status"] = status;
    j["reason"] = reason;
    client_->Publish(topics_.Error(room), Dump(j), false);
}

void MqttBridge::OnCommand(const std::string& topic, const std::string& raw, bool retained) {
    // The room is settled before any other check because refusals go to that room's error topic; a
    // message that names none of our rooms gets no answer.
    const auto target = topics_.ParseCommand(topic);
    if (!target) return;
    Room* room = venue_.Find(target->room);
    if (!room) return; // another controller's room on the same broker
    const std::string& id = room->Id();
    // The broker sets this flag on a stored message it delivers for a new subscription, not on one
    // it passes on live.
    if (retained)
        return Refuse(id, topic, raw, 400,
                      "a retained command is not taken: it would be carried out again at every "
                      "connection; publish commands without the retain flag");
    const std::string payload = Trimmed(raw);
    if (payload.empty() || payload.size() > kMaxCommand || !Printable(payload))
        return Refuse(id, topic, raw, 400,
                      "give the value as plain text of up to " + std::to_string(kMaxCommand) +
                          " characters");
    const MqttControl* c = topics_.Find(target->key);
    if (!c) return Refuse(id, topic, payload, 404, "no control '" + target->key + "'");
    // The texts are captured as copies, so the answer does not depend on this call's locals.
    // Status 200 publishes nothing here.
    auto reply = [this, id, topic, payload](const Answer& a) {
        if (a.status != 200) Refuse(id, topic, payload, a.status, a.body.value("detail", ""));
    };
    switch (c->kind) {
    case MqttControl::Kind::Link:
        return Refuse(id, topic, payload, 405, "the link state takes no commands");
    case MqttControl::Kind::Preset:
        return actions_.Recall(caller_, id, {{"preset", payload}}, reply);
    case MqttControl::Kind::Param:
        break;
    }
    // Only the Param kind gets this far, the other kinds having returned above, so the row is read
    // for no other kind.
    const ParamRow& row = *c->row;
    if (row.display == Display::KeyShift) {
        if (const auto n = Semitones(payload)) {
            const int lo = KeyShiftSemitones(row, row.min), hi = KeyShiftSemitones(row, row.max);
            if (*n < lo || *n > hi)
                return Refuse(id, topic, payload, 400,
                              row.path + ": give " + std::to_string(lo) + " to " +
                                  std::to_string(hi) + " semitones");
            // Turns semitones into the parameter's raw value by counting from the lowest one. If
            // row.min were 0 and stood for -12, "+3" would become 3 + 12 + 0 = 15. Text that is no
            // whole number skips this branch and is passed on unchanged below.
            return actions_.SetParams(caller_, id, {{row.path, *n - lo + row.min}}, true, reply);
        }
    }
    actions_.SetParams(caller_, id, {{row.path, payload}}, false, reply);
}

void MqttBridge::PublishLevels() {
    if (!client_->Connected()) return;
    // Sent at QoS 0 and not retained: a lost message is replaced by a later one. Clearing the map
    // afterwards keeps a room without new levels silent at the next tick.
    for (auto& [id, levels] : levels_)
        client_->Publish(topics_.Levels(id), Dump(ordered_json(levels)), false, 0);
    levels_.clear();
}

} // namespace kv90::venue
