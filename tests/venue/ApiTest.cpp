// The HTTP API against a venue of simulated boxes: every endpoint, the checks made before
// anything is sent, the token rules, group ramps and the audit log.
#include "VenueRig.h"

#include <QProcess>
#include <csignal>

namespace kv90::venue::test {
namespace {

using nlohmann::json;

// GoogleTest builds a new fixture for each test, so every test starts with its own rig, service
// and audit log and may leave boxes changed.
class ApiTest : public ::testing::Test {
  protected:
    void SetUp() override { service = rig.StartService(); }

    // Calls carry the installer token unless a test passes another. The port comes from the
    // running service, so this can't be used after service.reset().
    HttpResult Call(const std::string& method, const std::string& target,
                    const std::string& body = {}, const std::string& token = kInstaller) {
        return Http(int(service->Port()), method, target, token, body);
    }
    // The result of Find is dereferenced directly, so the id must be that of a configured room.
    Room& R(const std::string& id) { return *service->Rooms().Find(id); }

    // Members are destroyed in reverse order, so the service goes before the rig it was started
    // from. Swapping these two lines would reverse that.
    VenueRig rig;
    std::unique_ptr<VenueService> service;
};

TEST_F(ApiTest, EveryEndpointAnswers) {
    const HttpResult doc = Call("GET", "/api/v1/openapi.json");
    ASSERT_EQ(doc.status, 200);
    for (const char* path : {"/rooms", "/rooms/{id}", "/rooms/{id}/params", "/rooms/{id}/recall",
                             "/rooms/{id}/store", "/rooms/{id}/levels", "/groups/{group}/params"})
        EXPECT_TRUE(doc.Json()["paths"].contains(path)) << path;

    // Rooms whose box is lost or locked are listed too, with their state. Tests address rooms by
    // index, so the order of this list matters: r0 is at 0 and r4 at 4.
    const json rooms = Call("GET", "/api/v1/rooms").Json()["rooms"];
    ASSERT_EQ(rooms.size(), 13u);
    EXPECT_EQ(rooms[0]["id"], "r0");
    EXPECT_EQ(rooms[0]["state"], "linked");
    EXPECT_EQ(rooms[0]["groups"], json({"all", "floor1"}));
    EXPECT_EQ(rooms[0]["preset"]["key"], "F01");
    EXPECT_EQ(rooms[10]["state"], "lost");
    EXPECT_NE(rooms[10]["reason"].get<std::string>().find("no box answered"), std::string::npos);
    EXPECT_EQ(rooms[12]["state"], "locked");

    const json r1 = Call("GET", "/api/v1/rooms/r1").Json();
    EXPECT_EQ(r1["stored_presets"].size(), 2u);
    // Later cases rely on this cap of 80: values of 85 and 81 for r0 have to be refused because of
    // it.
    EXPECT_EQ(Call("GET", "/api/v1/rooms/r0").Json()["caps"]["Out*.voice.mix.music"], 80);

    const json all = Call("GET", "/api/v1/rooms/r1/params").Json()["values"];
    EXPECT_GT(all.size(), 500u);
    EXPECT_EQ(all["Out1.voice.mix.music"], 90);
    EXPECT_EQ(all["InC.source"], "Auto");
    // The path parameter may be repeated and may hold a wildcard. Out* stands for the four
    // outputs, which with mute.all makes five values. With raw=1 the stored integer is returned,
    // so mute.all reads 0.
    const json some =
        Call("GET", "/api/v1/rooms/r1/params?path=Out*.voice.mix.music&path=mute.all&raw=1").Json();
    EXPECT_EQ(some["values"].size(), 5u);
    EXPECT_EQ(some["values"]["mute.all"], 0);

    const HttpResult levels = Call("GET", "/api/v1/rooms/r2/levels");
    ASSERT_EQ(levels.status, 200) << levels.text;
    EXPECT_FALSE(levels.Json()["levels"].empty());
    // A group lists its configured members whether or not their boxes are linked, hence "absent".
    EXPECT_EQ(Call("GET", "/api/v1/groups").Json()["groups"]["floor1"],
              json({"r0", "r1", "r2", "r3", "r4", "absent"}));

    struct Refusal {
        std::string method, target;
        int status;
        std::string type;
    };
    // The status tells the cases apart: 404 for an unknown room, parameter or path, 405 for a
    // known path with the wrong method, 409 for a box that isn't linked, 423 for a locked one.
    const Refusal refusals[] = {
        {"GET", "/api/v1/rooms/nowhere", 404, "application/problem+json"},
        {"GET", "/api/v1/rooms/r1/params?path=Out9.gain", 404, "application/problem+json"},
        {"GET", "/api/v1/elsewhere", 404, "application/problem+json"},
        {"DELETE", "/api/v1/rooms/r1", 405, "application/problem+json"},
        {"GET", "/api/v1/rooms/absent/params", 409, "application/problem+json"},
        {"GET", "/api/v1/rooms/locked/levels", 423, "application/problem+json"},
    };
    for (const Refusal& r : refusals) {
        const HttpResult h = Call(r.method, r.target);
        EXPECT_EQ(h.status, r.status) << r.target;
        EXPECT_NE(h.head.find("Content-Type: " + r.type), std::string::npos) << h.head;
        // The instance is the path without its query: "/api/v1/rooms/r1/params?path=Out9.gain" is
        // cut at the question mark. With no question mark, find returns npos and substr keeps the
        // whole target.
        EXPECT_EQ(h.Json()["instance"], r.target.substr(0, r.target.find('?')));
    }
}

// The first six bodies pair a valid mic.volume of 20 with one bad entry. A service that applied
// entries as it checked them would leave 20 in the box, which the last loop would catch.
TEST_F(ApiTest, AChangeIsCheckedWholeBeforeAnythingIsSent) {
    struct Case {
        std::string target, body, token;
        int status;
        std::string detail; // the start of it
    };
    const std::string r0 = "/api/v1/rooms/r0/params";
    // Row order matters: audit[3] and audit[4] below are the fourth and fifth rows, which works
    // because the two rows without an audit line come later. The oversized body is valid JSON
    // padded with 80 KB of spaces, so its size is the one thing wrong with it.
    const Case cases[] = {
        {r0, R"({"mic.volume": 20, "Out1.voice.mix.music": 101})", kInstaller, 400,
         "Out1.voice.mix.music: "},
        {r0, R"({"mic.volume": 20, "InC.source": "radio"})", kInstaller, 400, "InC.source: "},
        {r0, R"({"mic.volume": 20, "Out1.voice.mix.musik": 3})", kInstaller, 404,
         "'Out1.voice.mix.musik' is no parameter"},
        {r0, R"({"mic.volume": 20, "Out*.voice.mix.music": 85})", kInstaller, 403,
         "Out1.voice.mix.music: 85 is above the cap of room r0 (80)"},
        {r0, R"({"mic.volume": 20, "InA.band.3.gain": "-3dB"})", kStaff, 403,
         "InA.band.3.gain: a staff token may not set this"},
        {r0, R"({"mic.volume": 20, "Out1.dance.mix.music": 30})", kInstaller, 400, "Out1.dance"},
        {r0, R"({"mic.volume": [1]})", kInstaller, 400, "mic.volume: give a number"},
        {r0, R"(["mic.volume"])", kInstaller, 400, "the body is no JSON object"},
        {r0, "{\"mic.volume\": 2" + std::string(80 * 1024, ' ') + "}", kInstaller, 413,
         "the request is too large"},
        {"/api/v1/rooms/r0/store", R"({"preset": "U03"})", kStaff, 403, "storing presets"},
        {"/api/v1/rooms/r0/recall", R"({"preset": "U09"})", kInstaller, 400, "U09 holds no"},
        {"/api/v1/rooms/locked/params", R"({"mic.volume": 20})", kInstaller, 423,
         "the box is locked"},
        {"/api/v1/rooms/absent/params", R"({"mic.volume": 20})", kInstaller, 409,
         "the room's box is not linked"},
        {"/api/v1/groups/all/params", R"({"values": {"Out1.voice.mix.music": 81}})", kInstaller,
         403, "Out1.voice.mix.music: 81 is above the cap of room r0"},
        {"/api/v1/groups/all/params", R"({"values": {"mic.volume": 5}, "ramp_ms": -1})", kInstaller,
         400, "ramp_ms: give 0 to 60000"},
    };
    for (const Case& c : cases) {
        // Parameters of a single room are changed with PATCH. Store, recall and group changes use
        // POST, so a target with both "/groups/" and "/params" must not be taken for a PATCH.
        const std::string method = c.target.find("/params") != std::string::npos &&
                                           c.target.find("/groups/") == std::string::npos
                                       ? "PATCH"
                                       : "POST";
        const HttpResult h = Call(method, c.target, c.body, c.token);
        EXPECT_EQ(h.status, c.status) << c.body.substr(0, 80) << "\n" << h.text;
        // rfind with position 0 can match only at the start, which makes this a prefix test; the
        // detail may go on after the expected text.
        EXPECT_EQ(h.Detail().rfind(c.detail, 0), 0u) << h.Detail();
    }
    // Refused requests leave an audit line each; the two whose bodies were not read (no JSON,
    // too large) name no room or path and leave none.
    const auto audit = rig.AuditLines();
    EXPECT_EQ(audit.size(), std::size(cases) - 2);
    for (const json& line : audit)
        EXPECT_EQ(line["result"].get<std::string>().rfind("refused", 0), 0u) << line.dump();
    // The log names a token by its label ("setup", "bar") rather than by the string sent in the
    // request.
    EXPECT_EQ(audit[3]["token"], "setup");
    EXPECT_EQ(audit[4]["token"], "bar");
    // The request said Out*, but the line names Out1: the wildcard is expanded before the cap is
    // checked, and the refusal names a concrete path.
    EXPECT_EQ(audit[3]["path"], "Out1.voice.mix.music");

    // Nothing reached any box: the values the boxes hold are their defaults still.
    service.reset();
    // The service is gone and the simulator stopped before a box is read, so neither can still be
    // changing its values.
    for (auto& sim : rig.sims) {
        sim->Stop();
        EXPECT_EQ(BoxValue(sim->Box(), "mic.volume"), Row("mic.volume").Default());
        EXPECT_EQ(BoxValue(sim->Box(), "Out1.voice.mix.music"), 90);
    }
}

TEST_F(ApiTest, TokensDecideWhoMayDoWhat) {
    const HttpResult none = Call("GET", "/api/v1/rooms", {}, "");
    EXPECT_EQ(none.status, 401);
    EXPECT_NE(none.head.find("WWW-Authenticate: Bearer"), std::string::npos);
    EXPECT_EQ(none.Detail(), "give a token: Authorization: Bearer TOKEN");
    // A valid token with one character added must fail, so comparing just the beginning is not
    // enough.
    EXPECT_EQ(Call("GET", "/api/v1/rooms", {}, std::string(kStaff) + "x").status, 401);
    // The token is checked before the path is looked up: an unknown path with a wrong token gives
    // 401, not 404.
    EXPECT_EQ(Call("GET", "/api/v1/nothing-here", {}, "wrong").status, 401);
    EXPECT_EQ(Http(int(service->Port()), "GET", "/api/v1/rooms", "", "", 5000).status, 401);

    // A staff token may read, change an output's mix and recall a preset. Storing takes the
    // installer token, and the same request from staff is refused with 403 in the test above.
    EXPECT_EQ(Call("GET", "/api/v1/rooms", {}, kStaff).status, 200);
    EXPECT_EQ(
        Call("PATCH", "/api/v1/rooms/r3/params", R"({"Out2.voice.mix.music": 50})", kStaff).status,
        200);
    EXPECT_EQ(Call("POST", "/api/v1/rooms/r3/recall", R"({"preset": "U01"})", kStaff).status, 200);
    const HttpResult stored =
        Call("POST", "/api/v1/rooms/r3/store", R"({"preset": "U05", "name": "Late"})", kInstaller);
    ASSERT_EQ(stored.status, 200) << stored.text;
    EXPECT_EQ(stored.Json()["preset"], json({{"key", "U05"}, {"name", "Late"}}));
}

TEST_F(ApiTest, APatchAnswersWhatTheBoxTookAndIsAudited) {
    // The recall comes first so that the room list and the first audit line have a preset change
    // to show, from F01 to U02.
    const HttpResult recalled = Call("POST", "/api/v1/rooms/r4/recall", R"({"preset": "U02"})");
    ASSERT_EQ(recalled.status, 200) << recalled.text;
    EXPECT_EQ(recalled.Json()["preset"]["key"], "U02");
    EXPECT_EQ(Call("GET", "/api/v1/rooms").Json()["rooms"][4]["preset"]["key"], "U02");

    // The output set is switched to Dance in the same request that sets a dance mix. On r0, a
    // dance mix sent without that switch is refused with 400, so the check has to take the
    // request's earlier entries into account. The number given as the string "70" is accepted too.
    const HttpResult h =
        Call("PATCH", "/api/v1/rooms/r4/params",
             R"({"mic.volume": 35, "system.outputset": "Dance", "Out1.dance.mix.music": "70"})");
    ASSERT_EQ(h.status, 200) << h.text;
    const json values = h.Json()["values"];
    ASSERT_EQ(values.size(), 3u);
    // Entries are answered in the order of the request body, so index 2 is the dance mix.
    EXPECT_EQ(values[0]["path"], "mic.volume");
    EXPECT_EQ(values[0]["before"]["value"], 0);
    EXPECT_EQ(values[0]["after"]["value"], 35);
    EXPECT_EQ(values[2]["after"]["value"], 70);
    for (const json& v : values)
        EXPECT_TRUE(v["held"].get<bool>()) << v.dump();

    const auto audit = rig.AuditLines();
    // One line for the recall and one for each of the three parameters. A recall is logged under
    // the path "preset", with the old preset's key as its old value.
    ASSERT_EQ(audit.size(), 4u);
    EXPECT_EQ(audit[0]["path"], "preset");
    EXPECT_EQ(audit[0]["old"], "F01");
    EXPECT_EQ(audit[0]["new"], "recall U02");
    EXPECT_EQ(audit[1]["token"], "setup");
    EXPECT_EQ(audit[1]["room"], "r4");
    EXPECT_EQ(audit[1]["path"], "mic.volume");
    // The log holds values as text, where the answer above gives them as numbers.
    EXPECT_EQ(audit[1]["old"], "0");
    EXPECT_EQ(audit[1]["new"], "35");
    EXPECT_EQ(audit[1]["result"], "ok");
    EXPECT_FALSE(audit[1]["when"].get<std::string>().empty());

    service.reset();
    rig.sims[4]->Stop();
    EXPECT_EQ(BoxValue(rig.sims[4]->Box(), "mic.volume"), 35);
    EXPECT_EQ(BoxValue(rig.sims[4]->Box(), "system.outputset"), 2);
    EXPECT_EQ(BoxValue(rig.sims[4]->Box(), "Out1.dance.mix.music"), 70);
}

TEST_F(ApiTest, AGroupChangeRampsEveryLinkedRoom) {
    std::map<std::string, std::vector<int>> seen;
    // Connected before the request goes out, so that no step of the ramp is missed. The stored
    // values are collected per room in the order they arrive.
    for (Room* r : service->Rooms().Group("all"))
        QObject::connect(r, &Room::paramChanged, [&seen, r](const QString& path, int stored) {
            if (path == "Out2.voice.mix.music") seen[r->Id()].push_back(stored);
        });
    const HttpResult h = Call("POST", "/api/v1/groups/floor1/params",
                              R"({"values": {"Out2.voice.mix.music": 20}, "ramp_ms": 600})");
    ASSERT_EQ(h.status, 200) << h.text;
    const json rooms = h.Json()["rooms"];
    ASSERT_EQ(rooms.size(), 6u);
    for (const json& r : rooms) {
        // The request as a whole answers 200 although one room failed; each room carries its own
        // status, and the unlinked one gets 409 without holding up the others.
        if (r["room"] == "absent") {
            EXPECT_EQ(r["status"], 409);
            continue;
        }
        EXPECT_EQ(r["status"], 200) << r.dump();
        EXPECT_EQ(r["values"]["Out2.voice.mix.music"]["value"], 20);
        // From 90 to 20 in steps, never back up, ending at the target.
        const auto& steps = seen[r["room"]];
        ASSERT_GE(steps.size(), 3u) << r["room"];
        // Read from the back the steps must rise, so from the front they never do: 90, 60, 20
        // passes and 90, 60, 70, 20 doesn't. Equal neighbours are allowed. The minimum of three
        // steps above rules out a single jump.
        EXPECT_TRUE(std::is_sorted(steps.rbegin(), steps.rend()));
        EXPECT_EQ(steps.back(), 20);
    }
    // Indexing the map creates an empty list for a room that reported nothing, so the check also
    // holds when r7 has no entry.
    EXPECT_TRUE(seen["r7"].empty()); // not of the group

    // Without a ramp, at once; a mute is no number and is set at the first step.
    const HttpResult mute =
        Call("POST", "/api/v1/groups/all/params", R"({"values": {"mute.all": true}})", kStaff);
    ASSERT_EQ(mute.status, 200) << mute.text;
    for (Room* r : service->Rooms().Group("all"))
        EXPECT_EQ(r->Read(Row("mute.all")), 1) << r->Id();
    // A line per room and path, the absent room's saying why it failed.
    const auto audit = rig.AuditLines();
    // Six lines for the members of floor1, then ten for the group "all". They follow the group's
    // member order, which puts "absent", last in floor1, at index 5.
    ASSERT_EQ(audit.size(), 6u + 10u);
    EXPECT_EQ(audit[5]["room"], "absent");
    EXPECT_EQ(
        audit[5]["result"].get<std::string>().rfind("failed: the room's box is not linked", 0), 0u);
}

TEST_F(ApiTest, ARoomWhoseBoxGoesAwayComesBack) {
    // The flaky box goes away at its first level request and comes back 0.8 s later.
    const HttpResult first = Call("GET", "/api/v1/rooms/flaky/levels");
    // The loss may be noticed as a dropped link (409) or as an answer that never came in time
    // (504), depending on which happens first.
    EXPECT_TRUE(first.status == 409 || first.status == 504) << first.text;
    // Waiting until the loss is recorded makes 409 the one right answer to the next request. That
    // request has to follow at once, because the box is soon back.
    ASSERT_TRUE(WaitFor([&] { return R("flaky").State() == RoomState::Lost; }, 5000));
    EXPECT_EQ(Call("PATCH", "/api/v1/rooms/flaky/params", R"({"mic.volume": 10})").status, 409);
    // No request is made while waiting: the service has to find the box again by itself, and the
    // same change then succeeds.
    ASSERT_TRUE(WaitFor([&] { return R("flaky").State() == RoomState::Linked; }, 10000));
    EXPECT_EQ(Call("PATCH", "/api/v1/rooms/flaky/params", R"({"mic.volume": 10})").status, 200);
}

} // namespace
} // namespace kv90::venue::test
