// The WebSocket stream: a change made by one client reaches the others, levels come only to
// those who ask and at most 4 times a second, and a socket without a known token is closed.
#include "VenueRig.h"
#include "WsClient.h"

namespace kv90::venue::test {
namespace {

using nlohmann::json;

class EventStreamTest : public ::testing::Test {
  protected:
    void SetUp() override { service = rig.StartService(); }
    int Port() const { return int(service->Port()); }
    VenueRig rig;
    std::unique_ptr<VenueService> service;
};

TEST_F(EventStreamTest, AChangeByOneClientReachesTheOthers) {
    WsClient a(Port(), kInstaller); // the token in the upgrade
    WsClient b(Port(), "");         // the token as the first message
    ASSERT_TRUE(a.WaitFor("ready"));
    b.Say({{"type", "auth"}, {"token", kStaff}});
    ASSERT_TRUE(b.WaitFor("ready"));
    EXPECT_EQ(b.Find("ready")->at("token"), "bar");
    for (WsClient* c : {&a, &b}) {
        c->Say({{"type", "subscribe"}, {"rooms", {"r1"}}});
        ASSERT_TRUE(c->WaitFor("subscribed"));
        EXPECT_EQ(c->Find("state")->at("state"), "linked");
    }

    a.Say({{"type", "set"}, {"id", 7}, {"room", "r1"}, {"values", {{"Out2.voice.mix.music", 55}}}});
    ASSERT_TRUE(a.WaitFor("result"));
    EXPECT_EQ(a.Find("result")->at("id"), 7);
    EXPECT_EQ(a.Find("result")->at("status"), 200);
    ASSERT_TRUE(b.WaitFor("param", "Out2.voice.mix.music"));
    const json& change = *b.Find("param", "Out2.voice.mix.music");
    EXPECT_EQ(change["room"], "r1");
    EXPECT_EQ(change["value"], 55);
    EXPECT_EQ(change["stored"], 55);

    // A change over HTTP, and one a staff client may not make, checked as over HTTP.
    ASSERT_EQ(Http(Port(), "PATCH", "/api/v1/rooms/r1/params", kInstaller, R"({"mute.all": "on"})")
                  .status,
              200);
    ASSERT_TRUE(a.WaitFor("param", "mute.all"));
    ASSERT_TRUE(b.WaitFor("param", "mute.all"));
    b.Say({{"type", "set"}, {"id", 8}, {"room", "r1"}, {"values", {{"InA.band.1.gain", 3}}}});
    ASSERT_TRUE(b.WaitFor("result"));
    EXPECT_EQ(b.Find("result")->at("status"), 403);

    // Changes of rooms a client did not subscribe to do not reach it.
    ASSERT_EQ(
        Http(Port(), "PATCH", "/api/v1/rooms/r2/params", kInstaller, R"({"mic.volume": 9})").status,
        200);
    kv90::test::PumpFor(100);
    for (const json& m : b.got)
        EXPECT_NE(m.value("room", ""), "r2") << m.dump();

    // A lost link is told as it happens.
    a.Say({{"type", "subscribe"}, {"rooms", {"flaky"}}, {"levels", true}});
    ASSERT_TRUE(test::WaitFor(
        [&] {
            for (const json& m : a.got)
                if (m["type"] == "state" && m["room"] == "flaky" && m["state"] == "lost")
                    return true;
            return false;
        },
        8000));
}

TEST_F(EventStreamTest, LevelsComeOnlyWhenAskedAndNotTooOften) {
    WsClient quiet(Port(), kStaff), loud(Port(), kStaff);
    ASSERT_TRUE(quiet.WaitFor("ready"));
    ASSERT_TRUE(loud.WaitFor("ready"));
    quiet.Say({{"type", "subscribe"}, {"rooms", {"r3"}}});
    loud.Say({{"type", "subscribe"}, {"rooms", {"r3"}}, {"levels", true}});
    ASSERT_TRUE(loud.WaitFor("levels"));
    const size_t start = loud.Count("levels");
    kv90::test::PumpFor(1000);
    const size_t perSecond = loud.Count("levels") - start;
    EXPECT_GE(perSecond, 2u);
    EXPECT_LE(perSecond, 5u);
    EXPECT_EQ(quiet.Count("levels"), 0u);
    loud.Say({{"type", "unsubscribe"}, {"rooms", {"r3"}}});
    ASSERT_TRUE(test::WaitFor([&] { return loud.Count("subscribed") == 2; }, 3000));
    kv90::test::PumpFor(200);
    const size_t after = loud.Count("levels");
    kv90::test::PumpFor(600);
    EXPECT_EQ(loud.Count("levels"), after);
}

TEST_F(EventStreamTest, ASocketWithoutAKnownTokenIsClosed) {
    WsClient wrong(Port(), "not-a-token-at-all-0000");
    EXPECT_TRUE(test::WaitFor([&] { return wrong.closed; }, 8000));
    WsClient late(Port(), "");
    late.Say({{"type", "subscribe"}, {"rooms", {"r1"}}});
    EXPECT_TRUE(test::WaitFor([&] { return late.closed; }, 8000));
    EXPECT_EQ(late.Count("subscribed"), 0u);
}

} // namespace
} // namespace kv90::venue::test
