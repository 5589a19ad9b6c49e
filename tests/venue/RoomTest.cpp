// A room against the simulator: it links and stays linked, tells what changed, refuses what
// the box cannot take before sending, and reports a box that is absent, locked or gone away.
#include "VenueTestKit.h"
#include "protocol/LCmd.h"

#include <gtest/gtest.h>

namespace kv90::venue::test {
namespace {

class RoomTest : public ::testing::Test {
  protected:
    void SetUp() override { kv90::test::EnsureCoreApplication(); }

    std::unique_ptr<Room> Linked(SimService& sim, std::optional<std::string> password = {}) {
        auto room = std::make_unique<Room>(TcpRoom("r", sim.Port()), password, FastRoomOptions());
        room->Start();
        EXPECT_TRUE(WaitFor([&] { return room->State() == RoomState::Linked; }, 5000))
            << RoomStateName(room->State()) << ": " << room->Reason();
        return room;
    }

    // Runs `start` with a completion and waits for it.
    static std::optional<RoomProblem> Run(const std::function<void(Room::Done)>& start) {
        bool finished = false;
        std::optional<RoomProblem> problem;
        start([&](const std::optional<RoomProblem>& p) {
            problem = p;
            finished = true;
        });
        EXPECT_TRUE(WaitFor([&] { return finished; }, 8000));
        return problem;
    }
};

TEST_F(RoomTest, ValuesReachTheBoxAndEveryChangeIsTold) {
    SimService sim;
    auto room = Linked(sim);
    std::vector<std::pair<std::string, int>> told;
    QObject::connect(room.get(), &Room::paramChanged, [&](const QString& path, int stored) {
        told.push_back({path.toStdString(), stored});
    });

    // The dance set's mix is refused while the box runs the voice set, unless the same request
    // switches the set first: then it is let through after the switch.
    const auto refused = Run([&](Room::Done d) {
        room->Apply({{&Row("Out1.dance.mix.music"), 30}}, true, d);
    });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_TRUE(told.empty());

    EXPECT_FALSE(Run([&](Room::Done d) {
        room->Apply({{&Row("Out1.voice.mix.music"), 40},
                     {&Row("system.outputset"), 2},
                     {&Row("Out1.dance.mix.music"), 30}},
                    true, d);
    }));
    EXPECT_EQ(room->Read(Row("Out1.voice.mix.music")), 40);
    EXPECT_EQ(room->Read(Row("Out1.dance.mix.music")), 30);
    const auto has = [&](const std::string& path, int v) {
        return std::find(told.begin(), told.end(), std::pair(path, v)) != told.end();
    };
    EXPECT_TRUE(has("Out1.voice.mix.music", 40));
    EXPECT_TRUE(has("system.outputset", 2));
    EXPECT_TRUE(has("Out1.dance.mix.music", 30));

    // A recall changes many values at once; they are told too.
    told.clear();
    EXPECT_FALSE(Run([&](Room::Done d) { room->Recall(0, d); }));
    EXPECT_EQ(room->CurrentPreset(), 0);
    EXPECT_TRUE(has("Out1.voice.mix.music", Row("Out1.voice.mix.music").Default()));

    room.reset();
    sim.Stop();
    EXPECT_EQ(BoxValue(sim.Box(), "Out1.voice.mix.music"), Row("Out1.voice.mix.music").Default());
}

TEST_F(RoomTest, LevelsAreAskedForOnlyWhileWatched) {
    SimService sim;
    auto room = Linked(sim);
    int replies = 0;
    QObject::connect(room.get(), &Room::levelsArrived, [&](const std::vector<int>&) { ++replies; });
    kv90::test::PumpFor(300); // many level periods
    EXPECT_EQ(replies, 0);
    room->WatchLevels(true);
    ASSERT_TRUE(WaitFor([&] { return replies >= 3; }, 3000));
    room->WatchLevels(false);
    kv90::test::PumpFor(100);
    const int seen = replies;
    kv90::test::PumpFor(300);
    EXPECT_EQ(replies, seen);
    std::optional<std::vector<int>> once;
    room->NextLevels([&](std::optional<std::vector<int>> l) { once = l; });
    ASSERT_TRUE(WaitFor([&] { return once.has_value(); }, 3000));
    EXPECT_FALSE(once->empty());
    room.reset();
    sim.Stop();
    EXPECT_LE(sim.Faults().FramesSeen(Cmd::Levels), uint64_t(replies + 2));
}

TEST_F(RoomTest, AnAbsentBoxIsLostAndTriedAgain) {
    int port = 0;
    {
        SimService gone; // a port nobody listens on any more
        port = gone.Port();
    }
    Room room(TcpRoom("r", port), std::nullopt, FastRoomOptions());
    std::vector<RoomState> states;
    QObject::connect(&room, &Room::stateChanged,
                     [&](RoomState s, const QString&) { states.push_back(s); });
    room.Start();
    ASSERT_TRUE(WaitFor([&] { return room.State() == RoomState::Lost; }, 5000));
    EXPECT_NE(room.Reason().find("no box answered"), std::string::npos) << room.Reason();
    const auto problem = room.Usable();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->status, 409);
    // Jobs asked of a lost room fail at once; nothing waits for a box that is not there.
    const auto refused = Run([&](Room::Done d) { room.Recall(1, d); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 409);
    // It keeps trying without telling the same state again.
    kv90::test::PumpFor(600);
    EXPECT_EQ(std::count(states.begin(), states.end(), RoomState::Lost), 1);
}

TEST_F(RoomTest, ALockedBoxOpensOnlyWithItsPassword) {
    SimConfig locked;
    locked.lockPassword = "1234";
    {
        SimService sim({}, locked);
        auto room = Linked(sim, "1234");
        EXPECT_FALSE(room->Usable());
    }
    for (const std::optional<std::string>& password :
         {std::optional<std::string>(), std::optional<std::string>("9999")}) {
        SimService sim({}, locked);
        Room room(TcpRoom("r", sim.Port()), password, FastRoomOptions());
        room.Start();
        ASSERT_TRUE(WaitFor([&] { return room.State() == RoomState::Locked; }, 5000))
            << RoomStateName(room.State()) << ": " << room.Reason();
        EXPECT_EQ(room.Usable()->status, 423);
        EXPECT_NE(room.Reason().find(password ? "refused the password" : "gives no password"),
                  std::string::npos)
            << room.Reason();
    }
}

TEST_F(RoomTest, ABoxThatGoesAwayIsLinkedAgainWhenItComesBack) {
    // The first level request switches the box off for a while and closes its connection.
    SimFaultOptions outage;
    outage.outageCode = Cmd::Levels;
    outage.outageMs = 800;
    SimService sim(outage);
    auto room = Linked(sim);
    std::vector<RoomState> states;
    QObject::connect(room.get(), &Room::stateChanged,
                     [&](RoomState s, const QString&) { states.push_back(s); });
    room->WatchLevels(true);
    ASSERT_TRUE(WaitFor([&] { return room->State() == RoomState::Lost; }, 5000));
    EXPECT_EQ(room->Reason(), "the link to the box was lost");
    ASSERT_TRUE(WaitFor([&] { return room->State() == RoomState::Linked; }, 8000))
        << room->Reason();
    EXPECT_EQ(states.front(), RoomState::Lost);
    EXPECT_EQ(states.back(), RoomState::Linked);
    // Linked again, it works as before.
    EXPECT_FALSE(Run([&](Room::Done d) { room->Apply({{&Row("mic.volume"), 33}}, true, d); }));
}

} // namespace
} // namespace kv90::venue::test
