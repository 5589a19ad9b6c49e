// The venue on MQTT: the [mqtt] table, the discovery messages, and the controller with a
// real mosquitto and a venue of simulated boxes, watched by a plain MQTT client.
#include "MqttTestKit.h"
#include "VenueRig.h"
#include "venue/HomeAssistantDiscovery.h"

#include <set>

namespace kv90::venue::test {
namespace {

using nlohmann::json;

const char* const kRooms = "[[room]]\nid = \"r1\"\nlink = \"tcp 127.0.0.1:9761\"\n"
                           "[[room]]\nid = \"r2\"\nlink = \"tcp 127.0.0.1:9762\"\n";

TEST(MqttSettingsTest, NoTableNoMqttAndDefaultsOtherwise) {
    // `mqtt` is an optional: it is empty without the table, while a table with no keys, as in the
    // next step, switches MQTT on with the defaults.
    EXPECT_FALSE(VenueConfig::Parse(kRooms, "v.toml").value().mqtt);
    const auto c = VenueConfig::Parse(std::string(kRooms) + "[mqtt]\n", "v.toml");
    ASSERT_TRUE(c) << c.error();
    const MqttSettings& m = *c.value().mqtt;
    EXPECT_EQ(m.baseTopic, "kv90mix");
    EXPECT_EQ(m.discoveryPrefix, "homeassistant");
    EXPECT_EQ(m.port, 1883);
    // `rfind` with position 0 looks at the start alone, so the id must begin with this text and
    // may go on after it.
    EXPECT_EQ(m.clientId.rfind("kv90mixd", 0), 0u);
    const auto tls = VenueConfig::Parse(
        std::string(kRooms) + "[mqtt]\ntls = true\nlevels = [\"r2\"]\nbase_topic = \"a/b\"\n",
        "v.toml");
    ASSERT_TRUE(tls) << tls.error();
    // No port is given in this table, so `tls = true` alone moves the default from 1883 to 8883.
    EXPECT_EQ(tls.value().mqtt->port, 8883);
    EXPECT_EQ(tls.value().mqtt->levelRooms, std::vector<std::string>{"r2"});
}

TEST(MqttSettingsTest, RefusesFaultsNamingLineAndKey) {
    const struct {
        const char* table;
        // A part of the message that must occur somewhere in it, so a case can leave out the file
        // name and line.
        const char* error;
    } cases[] = {
        {"qos = 3", "v.toml:8: mqtt.qos: give a number from 0 to 2"},
        {"base_topic = \"kv/#\"", "mqtt.base_topic: use levels"},
        {"base_topic = \"kv//x\"", "mqtt.base_topic: use levels"},
        {"discovery_prefix = \"/ha\"", "mqtt.discovery_prefix: use levels"},
        {"password = \"x\"", "mqtt.password: the password is never kept"},
        {"colour = 1", "mqtt.colour: unknown key"},
        {"host = \"10.0.0.9\"", "mqtt.host: KV90MIX_LOOPBACK_ONLY=1 allows only"},
        {"ca_file = \"/x\"", "mqtt.ca_file: give it with tls = true"},
        {"password_env = \"P\"", "mqtt.user: a password needs a user"},
        {"levels = [\"r9\"]", "mqtt.levels: no room 'r9'"},
        {"levels_interval_ms = 100", "mqtt.levels_interval_ms: give a number from 500"},
        {"paths = [\"InZ.gain\"]", "mqtt.paths: 'InZ.gain' is no parameter"},
        {"role = \"guest\"", "mqtt.role: give \"installer\" or \"staff\""},
        {"reconnect_min_s = 9\nreconnect_max_s = 3", "must not be below reconnect_min_s"},
    };
    for (const auto& c : cases) {
        const auto r = VenueConfig::Parse(std::string(kRooms) + "[mqtt]\n" + c.table, "v.toml");
        ASSERT_FALSE(r) << c.table;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.table << ": " << r.error();
    }
    EXPECT_FALSE(VenueConfig::Parse(std::string(kRooms) + "mqtt = 1\n", "v.toml"));
}

TEST(DiscoveryTest, EachRoomIsOneDeviceWithTheMainControls) {
    MqttSettings s;
    s.baseTopic = "site/floor-2";
    s.clientId = "ctl";
    s.paths = {"echo.level"}; // topics only, no entity
    const MqttTopics topics(s);
    const auto a = DiscoveryMessages(topics, "bar", "Bar");
    std::set<std::string> got, ids;
    for (const DiscoveryMessage& m : a) {
        got.insert(m.topic);
        const json j = json::parse(m.config.dump()); // what goes on the wire parses back
        ids.insert(j["unique_id"].get<std::string>());
        // The slash of the base topic becomes an underscore in the identifier, while the hyphen
        // stays: "site/floor-2" and room "bar" give "kv90mix_site_floor-2_bar". The base topic is
        // part of it, so sites with different ones stay apart.
        EXPECT_EQ(j["device"]["identifiers"][0], "kv90mix_site_floor-2_bar");
        EXPECT_EQ(j["device"]["name"], "Bar");
        EXPECT_TRUE(j.contains("name") && j.contains("state_topic")) << m.topic;
        // The first availability topic belongs to the controller and not to the room, so every
        // entity depends on the controller being online.
        EXPECT_EQ(j["availability"][0]["topic"], "site/floor-2/controllers/ctl");
        // "homeassistant/" has 14 characters, so the component starts at 14 and ends before the
        // next slash. In "homeassistant/number/..." that slash is at 20, and 20 - 14 = 6
        // characters give "number". This holds for the default discovery prefix, which `s` keeps.
        const std::string component = m.topic.substr(14, m.topic.find('/', 14) - 14);
        // A binary sensor is read-only; the other components must take commands on their state
        // topic plus "/set".
        if (component != "binary_sensor") {
            EXPECT_EQ(j["command_topic"], j["state_topic"].get<std::string>() + "/set");
        }
        if (component == "select") {
            EXPECT_FALSE(j["options"].empty());
        }
        if (component == "number") {
            EXPECT_LT(j["min"].get<double>(), j["max"].get<double>());
        }
    }
    const std::string n = "homeassistant/";
    const std::string node = "/kv90mix_site_floor-2_bar/";
    // The sets are compared whole, so an additional entity fails as well as a missing one. That is
    // also what proves that "echo.level" from `paths` makes no entity.
    EXPECT_EQ(got, (std::set<std::string>{
                       n + "number" + node + "music_volume/config",
                       n + "number" + node + "mic_volume/config",
                       n + "number" + node + "effect_volume/config",
                       n + "number" + node + "key_shift/config",
                       n + "number" + node + "feedback_a/config",
                       n + "number" + node + "feedback_b/config",
                       n + "switch" + node + "mute/config",
                       n + "select" + node + "output_mode/config",
                       n + "select" + node + "preset/config",
                       n + "binary_sensor" + node + "link/config",
                   }));
    // `ids` is a set, so a repeated id would make it smaller than the list of messages.
    EXPECT_EQ(ids.size(), a.size());
    // Made again (a restart), the same ids; another room, other ids.
    EXPECT_EQ(DiscoveryMessages(topics, "bar", "Bar")[3].config["unique_id"],
              a[3].config["unique_id"]);
    // The display name is "Bar" in both calls, so the difference can come from the room id alone.
    // Renaming a room must not make new entities.
    EXPECT_NE(DiscoveryMessages(topics, "bar2", "Bar")[3].config["unique_id"],
              a[3].config["unique_id"]);
    // The indexes used from here on rely on the order of the messages: 3 is the key shift and 7
    // the output mode. A control added before them moves both.
    const json keyShift = a[3].config;
    EXPECT_EQ(keyShift["min"], -5);
    EXPECT_EQ(keyShift["max"], 5);
    EXPECT_EQ(a[7].config["options"], json({"Auto", "Voice", "Dance"}));
}

class MqttVenueTest : public ::testing::Test {
  protected:
    static constexpr const char* kBase = "venue-test";

    std::string MqttTable() const {
        // The waits of one second let the restart test see a reconnection within its time limit.
        // Levels are asked for "flaky" alone, which lets a test check that other rooms publish
        // none.
        return "[mqtt]\nport = " + std::to_string(broker.Port()) +
               "\nbase_topic = \"venue-test\"\nclient_id = \"ctl-test\"\n"
               "reconnect_min_s = 1\nreconnect_max_s = 1\n"
               "paths = [\"Out1.voice.mix.music\"]\nlevels = [\"flaky\"]\n";
    }
    // Rooms added to the rig's venue file.
    virtual std::string MoreRooms() const { return {}; }
    void SetUp() override {
        // The probe subscribes before the service starts, so it also sees messages that are not
        // retained and the order in which the first ones come.
        ASSERT_TRUE(probe.WaitSubscribed());
        // Additional rooms go before the [mqtt] table. The test that removes a room cuts its text
        // up to "[mqtt]" and relies on that table coming after the rooms.
        service = rig.StartService(MoreRooms() + MqttTable());
        ASSERT_TRUE(WaitFor([&] { return service->Mqtt()->Connected(); }, 5000));
    }
    std::string T(const std::string& room, const std::string& rest) const {
        return std::string(kBase) + "/" + room + "/" + rest;
    }
    // The result of `Find` is dereferenced unchecked, so `id` must name a room of the running
    // service.
    Room& R(const std::string& id) { return *service->Rooms().Find(id); }
    std::optional<json> LastError(const std::string& room) const {
        // Just the newest error of the room is looked at. Callers must check that it belongs to
        // their own command, since an earlier one may still be there.
        const auto e = probe.Last(T(room, "error"));
        if (!e) return std::nullopt;
        return json::parse(*e);
    }

    // The order of these members matters: the probe needs the port of a broker that already
    // exists, and the service, declared last, is destroyed first, while broker and boxes are still
    // there to say goodbye to.
    MqttBroker broker;
    MqttProbe probe{broker.Port()};
    VenueRig rig;
    std::unique_ptr<VenueService> service;
};

TEST_F(MqttVenueTest, PublishesDiscoveryAvailabilityAndStateOfEveryRoom) {
    // 13 rooms with 10 entities each make 130 topics. Rooms that are not linked are counted too,
    // as discovery does not wait for the box.
    ASSERT_TRUE(WaitFor([&] { return probe.Under("homeassistant/").size() == 13 * 10; }, 5000))
        << probe.Under("homeassistant/").size();
    for (const auto& [topic, payload] : probe.Under("homeassistant/")) {
        // With exceptions switched off, a bad payload gives a discarded value that is no object,
        // so the next line fails with the topic named instead of throwing.
        const json j = json::parse(payload, nullptr, false);
        ASSERT_TRUE(j.is_object()) << topic;
        EXPECT_TRUE(j.contains("unique_id") && j.contains("device")) << topic;
    }
    EXPECT_EQ(probe.Last("venue-test/controllers/ctl-test"), "online");
    for (const Room* room : service->Rooms().Rooms()) {
        const bool linked = room->State() == RoomState::Linked;
        EXPECT_TRUE(probe.WaitFor(T(room->Id(), "availability"), linked ? "online" : "offline"))
            << room->Id();
        EXPECT_TRUE(probe.WaitFor(T(room->Id(), "link"), RoomStateName(room->State())));
        if (!linked) continue;
        EXPECT_TRUE(probe.WaitFor(T(room->Id(), "music_volume"),
                                  std::to_string(room->Read(Row("InC.gain")))));
        EXPECT_TRUE(probe.WaitFor(T(room->Id(), "mute"), "OFF"));
        EXPECT_TRUE(probe.WaitFor(T(room->Id(), "preset"), "F01"));
        EXPECT_TRUE(probe.WaitFor(T(room->Id(), "key_shift"), "0"));
        EXPECT_TRUE(probe.WaitFor(T(room->Id(), "output_mode"), "Voice"));
        EXPECT_TRUE(probe.WaitFor(T(room->Id(), "param/Out1.voice.mix.music"), "90"));
    }
    // Nothing is said of a room that never linked but its availability and link.
    EXPECT_FALSE(probe.Last(T("absent", "music_volume")));
}

TEST_F(MqttVenueTest, CommandsReachTheBoxAndEveryChangeReachesTheTopics) {
    const struct {
        const char* control;
        const char* payload;
        const char* path;
        // The stored number can differ from the payload. A key shift is kept with 5 added, so -2
        // is stored as 3 and "#4" as 9; "Dance" is the third option and is stored as 2. The blanks
        // around 64 must be ignored.
        int stored; // what the box should hold
    } commands[] = {
        {"music_volume", "37", "InC.gain", 37}, {"mic_volume", " 64\n", "mic.volume", 64},
        {"key_shift", "-2", "InC.keyshift", 3}, {"key_shift", "#4", "InC.keyshift", 9},
        {"mute", "ON", "mute.all", 1},          {"output_mode", "Dance", "system.outputset", 2},
        {"feedback_a", "4", "InA.feedback", 4},
    };
    // The commands all go to r1 one after the other, and each is waited for. Otherwise the two key
    // shifts could overtake each other and the first value might never be seen.
    for (const auto& c : commands) {
        probe.Publish(T("r1", std::string(c.control) + "/set"), c.payload);
        EXPECT_TRUE(WaitFor([&] { return R("r1").Read(Row(c.path)) == c.stored; }, 5000))
            << c.control;
        // The topic carries the text form, not the stored number, so `ParamPayload` translates the
        // expected value before the comparison.
        EXPECT_TRUE(
            probe.WaitFor(T("r1", c.control), MqttTopics::ParamPayload(Row(c.path), c.stored)))
            << c.control << " " << probe.Last(T("r1", c.control)).value_or("-");
    }
    probe.Publish(T("r1", "preset/set"), "U01");
    EXPECT_TRUE(probe.WaitFor(T("r1", "preset"), "U01"));

    // A change made through the HTTP API shows on the topics too.
    ASSERT_TRUE(WaitFor([&] { return R("r2").State() == RoomState::Linked; }, 5000));
    // One request with two values must change two topics, each with its own text form: "12" for
    // the gain and "ON" for the stored 1.
    const HttpResult set = Http(int(service->Port()), "PATCH", "/api/v1/rooms/r2/params",
                                kInstaller, R"({"InC.gain": 12, "mute.all": "on"})");
    ASSERT_EQ(set.status, 200) << set.text;
    EXPECT_TRUE(probe.WaitFor(T("r2", "music_volume"), "12"));
    EXPECT_TRUE(probe.WaitFor(T("r2", "mute"), "ON"));

    // The box itself holds what the commands set (the recall replaced the earlier ones).
    rig.sims[1]->Stop();
    // `sims[1]` is the box behind r1. Its gain is compared with what the room believes and not
    // with the 37 sent above, because the recall of U01 may have changed it. No preset was
    // recalled in r2, so fixed numbers do there.
    EXPECT_EQ(BoxValue(rig.sims[1]->Box(), "InC.gain"), R("r1").Read(Row("InC.gain")));
    rig.sims[2]->Stop();
    EXPECT_EQ(BoxValue(rig.sims[2]->Box(), "InC.gain"), 12);
    EXPECT_EQ(BoxValue(rig.sims[2]->Box(), "mute.all"), 1);
}

TEST_F(MqttVenueTest, RefusesBadCommandsOnTheRoomsErrorTopic) {
    const struct {
        const char* room;
        const char* control;
        const char* payload;
        int status;
        // An empty text is found in every string, so for those cases the status alone decides.
        const char* reason;
    } cases[] = {
        {"r3", "music_volume", "150", 400, "out of range"},
        {"r3", "music_volume", "loud", 400, "InC.gain"},
        {"r3", "music_volume", "", 400, "give the value as plain text"},
        {"r3", "key_shift", "9", 400, "give -5 to 5 semitones"},
        {"r3", "output_mode", "Party", 400, "system.outputset"},
        {"r3", "preset", "U09", 400, "U09 holds no preset"},
        {"r3", "preset", "X1", 400, "give {\"preset\""},
        {"r3", "link", "ON", 405, "takes no commands"},
        {"r3", "volume", "3", 404, "no control 'volume'"},
        {"r0", "param/Out1.voice.mix.music", "85", 403, "above the cap of room r0 (80)"},
        {"locked", "mute", "ON", 423, ""},
        {"absent", "mute", "ON", 409, ""},
    };
    for (const auto& c : cases) {
        const std::string topic = T(c.room, std::string(c.control) + "/set");
        probe.Publish(topic, c.payload);
        ASSERT_TRUE(WaitFor(
            [&] {
                const auto e = LastError(c.room);
                // Several cases use r3, whose error topic still holds the previous refusal.
                // Comparing both topic and payload makes sure that the answer belongs to this
                // command; no two cases share the same pair.
                return e && (*e)["topic"] == topic && (*e)["payload"] == c.payload;
            },
            5000))
            << topic << " " << c.payload;
        const json e = *LastError(c.room);
        EXPECT_EQ(e["status"], c.status) << topic << " " << e.dump();
        EXPECT_NE(e["reason"].get<std::string>().find(c.reason), std::string::npos) << e.dump();
    }
    // None of the refused commands may have touched the box: this value is still the 90 that the
    // room starts with.
    EXPECT_EQ(R("r3").Read(Row("Out1.voice.mix.music")), 90);
}

TEST_F(MqttVenueTest, AvailabilityFollowsTheBoxAndLevelsAreRateLimited) {
    // The flaky box goes away for a while at its first level request, which the levels
    // option makes, and comes back.
    auto seen = [&] {
        // The payloads are joined in order of arrival, so the search below finds the three states
        // only when they follow one another directly.
        std::string said;
        for (const auto& m : probe.Messages())
            if (m.topic == T("flaky", "availability")) said += m.payload + " ";
        return said;
    };
    EXPECT_TRUE(
        WaitFor([&] { return seen().find("online offline online") != std::string::npos; }, 10000))
        << seen();
    // Dropping what was received so far makes the count below cover the timed wait and nothing
    // earlier.
    probe.Forget();
    // The condition is never true, so this runs for the full 2200 ms while messages keep coming
    // in.
    WaitFor([] { return false; }, 2200); // two seconds of levels
    int count = 0;
    for (const auto& m : probe.Messages())
        if (m.topic == T("flaky", "levels")) {
            ++count;
            EXPECT_TRUE(json::parse(m.payload).is_array());
            // Levels are old at once, so the broker must not keep them for clients that subscribe
            // later.
            EXPECT_FALSE(m.retained);
        }
    EXPECT_GE(count, 2);
    // At 500 ms apart, messages at 0, 500, 1000, 1500 and 2000 ms fit into the 2200 ms: five at
    // the most. The lower limit of 2 leaves room for a slow machine.
    EXPECT_LE(count, 5); // at most twice a second
    EXPECT_TRUE(probe.Under(T("r1", "levels")).empty());
}

TEST_F(MqttVenueTest, RepublishesAfterTheBrokerRestarts) {
    const std::string config = "homeassistant/switch/kv90mix_venue-test_r4/mute/config";
    ASSERT_TRUE(WaitFor([&] { return probe.Last(config).has_value(); }, 5000));
    broker.Stop();
    // The service must have noticed the break before the broker returns. Otherwise `Connected`
    // could still speak of the old connection and no new one would be tested.
    ASSERT_TRUE(WaitFor([&] { return !service->Mqtt()->Connected(); }, 5000));
    // Forgotten while the broker is down, so whatever the probe holds later was sent after the
    // restart.
    probe.Forget();
    broker.Start(); // without persistence: nothing retained any more
    EXPECT_TRUE(WaitFor([&] { return probe.Last(config).has_value(); }, 10000));
    EXPECT_TRUE(probe.WaitFor(T("r4", "availability"), "online"));
    EXPECT_TRUE(probe.WaitFor("venue-test/controllers/ctl-test", "online"));
    // Commands are taken again.
    probe.Publish(T("r4", "music_volume/set"), "21");
    EXPECT_TRUE(probe.WaitFor(T("r4", "music_volume"), "21"));
}

TEST_F(MqttVenueTest, StopSaysOfflineAndARemovedRoomLosesItsEntities) {
    const std::string lockedConfig = "homeassistant/select/kv90mix_venue-test_locked/preset/config";
    ASSERT_TRUE(WaitFor([&] { return probe.Last(lockedConfig).has_value(); }, 5000));
    // Destroying the service is an orderly stop, and it must mark both the controller and its
    // rooms as offline.
    service.reset();
    EXPECT_TRUE(probe.WaitFor("venue-test/controllers/ctl-test", "offline"));
    EXPECT_TRUE(probe.WaitFor(T("r0", "availability"), "offline"));

    // The same controller again, with the locked room taken out of its file.
    std::string file = rig.VenueFile() + MqttTable();
    const size_t at = file.find("[[room]]\nid = \"locked\"");
    ASSERT_NE(at, std::string::npos);
    // This cuts from the header of the locked room to "[mqtt]", so that room must be the last one
    // in the file. Rooms behind it would go too, and the count of 12 * 10 below would fail.
    file.erase(at, file.find("[mqtt]") - at);
    auto config = VenueConfig::Parse(file, "rig.toml");
    ASSERT_TRUE(config) << config.error();
    // A command left retained on the broker would run again at every connection: refused.
    probe.Publish(T("r3", "music_volume/set"), "5", true);
    ASSERT_TRUE(probe.WaitFor(T("r3", "music_volume/set"), "5")); // on the broker
    auto again = VenueService::Create(config.value(), FastRoomOptions());
    ASSERT_TRUE(again) << again.error();
    std::string error;
    ASSERT_TRUE(again.value()->Start(&error, 0)) << error;
    // An empty retained payload deletes a topic on an MQTT broker, and Home Assistant then drops
    // the entity.
    EXPECT_TRUE(probe.WaitFor(lockedConfig, ""));
    // The probe saw all 130 topics before, so reaching 120 also requires that `Under` leaves out
    // the ten that were emptied.
    EXPECT_TRUE(WaitFor([&] { return probe.Under("homeassistant/").size() == 12 * 10; }, 5000))
        << probe.Under("homeassistant/").size();
    EXPECT_TRUE(WaitFor([&] { return probe.Under(T("locked", "")).empty(); }, 5000));
    EXPECT_TRUE(probe.WaitFor("venue-test/controllers/ctl-test", "online"));
    EXPECT_TRUE(probe.WaitFor(T("r0", "availability"), "online"));
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto e = LastError("r3");
            return e && (*e)["reason"].get<std::string>().find("retained") != std::string::npos;
        },
        5000));
    // The empty retained message deletes the command from the broker. The value is then read from
    // the room, as an error message alone would not prove that the 5 was not applied.
    probe.Publish(T("r3", "music_volume/set"), "", true); // off the broker
    EXPECT_NE(again.value()->Rooms().Find("r3")->Read(Row("InC.gain")), 5);
}

// A room whose box is shared with editors attached through the controller's port.
class MqttSharedRoomTest : public MqttVenueTest {
  protected:
    // The base class calls this from SetUp and not from its constructor, so the override is in
    // effect and `box` and `sharePort` already have their values.
    std::string MoreRooms() const override {
        return "[[room]]\nid = \"shared\"\nlink = \"tcp 127.0.0.1:" + std::to_string(box.Port()) +
               "\"\nshare = \"127.0.0.1:" + std::to_string(sharePort) + "\"\n";
    }
    static int FreePort() {
        QTcpServer probe;
        // Listening on port 0 makes the system choose a free port. The server is closed when the
        // function returns, which leaves the number for the service to bind.
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    SimService box;
    int sharePort = FreePort();
};

TEST_F(MqttSharedRoomTest, AChangeThroughTheSharedPortReachesTheStateTopics) {
    // The edits come from a link manager that knows nothing of the controller: the bridge
    // hears of them only through the shared port.
    Room editor(TcpRoom("editor", sharePort), std::nullopt, FastRoomOptions());
    editor.Start();
    ASSERT_TRUE(WaitFor([&] { return editor.State() == RoomState::Linked; }, 10000));
    const ParamRow& music = Row("InC.gain");
    const ParamRow& listed = Row("Out1.voice.mix.music"); // a path listed in [mqtt] paths
    ASSERT_TRUE(
        probe.WaitFor(T("shared", "music_volume"), std::to_string(R("shared").Read(music))));
    // The new value must differ from the present one, or the topic would show it without any edit:
    // 23 normally, 24 if the room already holds 23. The next line does the same with 61 and 62.
    const int volume = R("shared").Read(music) == 23 ? 24 : 23;
    const int out = R("shared").Read(listed) == 61 ? 62 : 61;
    // The outer optional tells whether the callback has run, the inner one holds the problem if
    // there was one. Success is therefore an outer value with an empty inner one, which the two
    // checks below test in that order.
    std::optional<std::optional<RoomProblem>> result;
    editor.Apply({{&music, volume}, {&listed, out}}, false, [&](auto p) { result = p; });
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }, 5000));
    ASSERT_FALSE(*result) << "the editor's change was refused";
    EXPECT_TRUE(probe.WaitFor(T("shared", "music_volume"), std::to_string(volume)))
        << probe.Last(T("shared", "music_volume")).value_or("-");
    EXPECT_TRUE(probe.WaitFor(T("shared", "param/Out1.voice.mix.music"), std::to_string(out)));
    // An edit through the shared port must not look like a lost link.
    EXPECT_EQ(probe.Last(T("shared", "availability")), "online");
}

} // namespace
} // namespace kv90::venue::test
