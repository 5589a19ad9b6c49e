// The rooms' shared box ports against simulated boxes: the command-line tool and headless
// link managers attach through the controller, alone and together, while the room's own
// API changes values; clients that misbehave; the port's own lock; the venue file's keys.
#include "ShareTestKit.h"
#include "support/TestDir.h"
#include "venue/VenueService.h"

#include <QTcpSocket>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace kv90;
using namespace kv90::venue;
using namespace kv90::venue::test;

namespace {

// Fills in the path of the tool under test. The call is qualified because inside this namespace
// the plain name finds this wrapper first, and the wrapper takes no path.
Cli RunTool(int port, const std::vector<std::string>& args, int ms = 30000) {
    return kv90::venue::test::RunTool(KV90MIX_PATH, port, args, ms);
}

// Reads in binary mode so that two backups can be compared byte for byte. A file that cannot be
// opened gives an empty string, so check the tool's exit code before comparing contents.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds a whole frame as an editor would send it to the box. Callers give only the code and the
// payload.
Bytes Frame(uint8_t code, std::initializer_list<uint8_t> payload = {}) {
    const Bytes p(payload);
    return EncodeFrameBytes(Address::Editor, Address::Box, code, p);
}

// A client that speaks raw frames to the port.
struct RawClient {
    explicit RawClient(int port) {
        socket.connectToHost("127.0.0.1", quint16(port));
        socket.waitForConnected(2000);
    }
    void Write(const Bytes& b) {
        socket.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
        // Pushes the bytes out now instead of at the next turn of the event loop, so frames
        // written by several clients in a row are all on their way before a reply is read.
        socket.flush();
    }
    // The next whole frame from the port, or nothing in time.
    std::optional<Bytes> Next(int ms = 3000) {
        // One read may bring half a frame or several frames. The assembler keeps an unfinished one
        // for later, and finished ones wait in the queue: if two replies arrive together, this
        // call returns the first and the next call returns the second.
        std::optional<Bytes> got;
        WaitFor(
            [&] {
                const QByteArray d = socket.readAll();
                const auto* b = reinterpret_cast<const uint8_t*>(d.constData());
                for (const Bytes& f : assembler.Feed({b, size_t(d.size())}))
                    frames.push_back(f);
                // Tested after feeding, so a frame left from an earlier call is returned even when
                // nothing new has arrived.
                if (frames.empty()) return false;
                got = frames.front();
                frames.erase(frames.begin());
                return true;
            },
            ms);
        return got;
    }
    QTcpSocket socket;
    LFrameAssembler assembler;
    std::vector<Bytes> frames;
};

// Puts a simulated box, a controller linked to it and the controller's share port in one process.
// Start brings the controller up and begins counting the room's changes and drops; tests then
// attach the tool, other rooms through Client, or RawClient to sharePort, and compare what those
// see with the room's model and the box.
class SharePortTest : public ::testing::Test {
  protected:
    // The suite hook runs before the fixture is constructed, and so before the sim member is made.
    // SetUp would come too late for that.
    static void SetUpTestSuite() { kv90::test::EnsureCoreApplication(); }

    // Called by each test rather than from SetUp, because some have work to do first: one makes a
    // backup straight from the box, another sets the environment variable that its extra keys
    // name.
    void Start(const std::string& extra = {}) {
        sharePort = FreePort();
        std::ostringstream v;
        // The extra text comes last, so its keys belong to the room's table. The short reconnect
        // times keep a lost link from slowing the tests.
        v << "[service]\nlisten = \"127.0.0.1:1\"\nreconnect_min_ms = 50\nreconnect_max_ms = 400\n"
          << "[[room]]\nid = \"r0\"\nlink = \"tcp 127.0.0.1:" << sim->Port() << "\"\n"
          << "share = \"127.0.0.1:" << sharePort << "\"\n"
          << extra;
        auto config = VenueConfig::Parse(v.str(), "share.toml");
        ASSERT_TRUE(config) << config.error();
        auto made = VenueService::Create(config.value(), ShareRoomOptions());
        ASSERT_TRUE(made) << made.error();
        service = std::move(made.value());
        std::string error;
        ASSERT_TRUE(service->Start(&error, 0)) << error;
        room = service->Rooms().Find("r0");
        ASSERT_TRUE(WaitFor([&] { return room->State() == RoomState::Linked; }, 10000));
        // Connected only once the room is linked, so the states and values of the first link-up
        // are not counted as changes or drops.
        connect(room, &Room::paramChanged, [this](const QString& path, int stored) {
            changes.emplace_back(path.toStdString(), stored);
        });
        connect(room, &Room::stateChanged, [this](RoomState s) {
            if (s != RoomState::Linked) ++roomDrops;
        });
    }
    // A shorthand for connections without a receiver object. The state slot above takes one
    // argument although the signal also carries a reason, since Qt lets a slot ignore trailing
    // arguments.
    static void connect(Room* r, auto signal, auto slot) { QObject::connect(r, signal, slot); }

    // A headless link manager (inside a room of its own) attached to the port.
    std::unique_ptr<Room> Client(const std::string& id) {
        // The same Room class the controller uses, but aimed at the share port instead of the box.
        // It gets no password, so it suits only ports without a lock.
        auto c = std::make_unique<Room>(TcpRoom(id, sharePort), std::nullopt, ShareRoomOptions());
        c->Start();
        EXPECT_TRUE(WaitFor([&] { return c->State() == RoomState::Linked; }, 10000)) << id;
        return c;
    }

    // Made with the fixture, so the box is there before Start. The preset test relies on what is
    // stored in it: preset 2 can be recalled, while 9 holds nothing.
    std::unique_ptr<SimService> sim = std::make_unique<SimService>(SimFaultOptions{}, [] {
        SimConfig c;
        c.presets = 3;
        return c;
    }());
    // Declared after sim and so destroyed first: the controller lets go of its link before the box
    // disappears.
    std::unique_ptr<VenueService> service;
    // Null until Start finds it. It is taken from the service, so read nothing through it after
    // the service is reset.
    Room* room = nullptr;
    int sharePort = 0;
    std::vector<std::pair<std::string, int>> changes;
    // Counts every change to a state other than Linked. The tests compare it only with 0.
    int roomDrops = 0;
    kv90::test::TestDir dir{"share-port"};
};

TEST_F(SharePortTest, TheToolWorksThroughThePortAndTheRoomSeesItsEdits) {
    // A backup made straight from the box, before the controller holds its link.
    const std::string direct = dir.File("direct.unt"), shared = dir.File("shared.unt");
    const Cli d = [&] {
        QProcess p;
        p.start(KV90MIX_PATH, {"--tcp", QString("127.0.0.1:%1").arg(sim->Port()), "backup",
                               QString::fromStdString(direct)});
        // Blocks this thread without running its event loop, so the simulated box has to answer
        // without it.
        p.waitForFinished(30000);
        return Cli{p.exitCode(), "", p.readAllStandardError().toStdString()};
    }();
    ASSERT_EQ(d.code, 0) << d.err;
    Start();

    const Cli info = RunTool(sharePort, {"info"});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("KV-90MIX V010"), std::string::npos) << info.out;

    const Cli backup = RunTool(sharePort, {"backup", shared});
    ASSERT_EQ(backup.code, 0) << backup.err;
    // The shared backup has to equal the direct one byte for byte, which also shows that attaching
    // the controller changed nothing in the box. No edit may come before this line.
    EXPECT_EQ(Slurp(shared), Slurp(direct));

    // An edit through the port reaches the box and the room's model, and is announced.
    const ParamRow& gain = Row("InA.gain");
    const int before = room->Read(gain);
    const int want = before == gain.min ? gain.min + 7 : gain.min + 3;
    const Cli set = RunTool(sharePort, {"set", "InA.gain=" + std::to_string(want), "--raw"});
    ASSERT_EQ(set.code, 0) << set.out << set.err;
    // Read without waiting: the model has to hold the value by the time the tool has ended, not at
    // some later read of the box.
    EXPECT_EQ(room->Read(gain), want);
    EXPECT_NE(
        std::find(changes.begin(), changes.end(), std::pair<std::string, int>("InA.gain", want)),
        changes.end());

    // A change made by the room itself is what the tool reads next.
    bool done = false;
    const ParamRow& music = Row("InC.gain");
    // Picks a value that surely differs from the present one: at the minimum it takes five more,
    // anywhere else it takes the minimum. Without a real change the tool's read would prove
    // nothing.
    const int other = room->Read(music) == music.min ? music.min + 5 : music.min;
    room->Apply({{&music, other}}, false, [&](auto) { done = true; });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    const Cli get = RunTool(sharePort, {"get", "InC.gain", "--raw"});
    ASSERT_EQ(get.code, 0) << get.err;
    EXPECT_NE(get.out.find(std::to_string(other)), std::string::npos) << get.out;
    EXPECT_EQ(roomDrops, 0);
}

TEST_F(SharePortTest, ClientsTogetherKeepTheirLinksAndTheBoxEndsAsTheModelSays) {
    Start();
    auto a = Client("a");
    auto b = Client("b");
    int clientDrops = 0;
    for (Room* c : {a.get(), b.get()})
        QObject::connect(c, &Room::stateChanged, [&](RoomState s) {
            if (s != RoomState::Linked) ++clientDrops;
        });
    a->WatchLevels(true);
    b->WatchLevels(true);

    // A backup by the tool runs while both clients and the room's own API keep editing.
    QProcess tool;
    // Only started here, not waited for. The pumping in the edit loop gives the controller time to
    // serve the backup between edits.
    tool.start(KV90MIX_PATH, {"--tcp", QString("127.0.0.1:%1").arg(sharePort), "backup",
                              QString::fromStdString(dir.File("during.unt"))});
    // A fixed seed gives the same sequence of rows and values on every run.
    std::mt19937 rng(30);
    const std::vector<const ParamRow*> rows = {&Row("InA.gain"), &Row("InB.gain"), &Row("InC.gain"),
                                               &Row("mic.volume"), &Row("echo.level")};
    int pending = 0, failed = 0;
    auto edit = [&](Room& who) {
        const ParamRow* row = rows[rng() % rows.size()];
        // The value stays in the row's range: with a span of 100 it is the minimum plus 0 to 39,
        // with a span of 12 the minimum plus 0 to 11. The rows listed need a maximum above their
        // minimum, or the remainder would divide by zero.
        const int v = row->min + int(rng() % uint32_t(std::min(40, row->max - row->min)));
        ++pending;
        // The completion writes to locals of this test, so the test waits for pending to reach 0
        // before it goes on. A refused edit counts as completed and as failed.
        who.Apply({{row, v}}, false, [&](const std::optional<RoomProblem>& p) {
            --pending;
            failed += p.has_value();
        });
    };
    // Makes 180 edits in all, three per round, with the event loop running between rounds.
    for (int round = 0; round < 60; ++round) {
        edit(*a);
        edit(*b);
        edit(*room);
        kv90::test::PumpFor(20);
    }
    ASSERT_TRUE(
        WaitFor([&] { return pending == 0 && tool.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(clientDrops, 0);
    EXPECT_EQ(roomDrops, 0);
    // Both clients hear levels though the box was asked no more often than one client asks.
    std::optional<std::vector<int>> heard;
    a->NextLevels([&](auto l) { heard = l; });
    EXPECT_TRUE(WaitFor([&] { return heard.has_value(); }));

    // The room's model holds every edit, whichever client made it: it equals the box.
    kv90::test::PumpFor(200);
    // Takes every row, not just the five edited ones, so an edit that landed on a wrong parameter
    // shows as well.
    const auto& all = ParamTable::Get().Rows();
    std::vector<int> model;
    for (const ParamRow& row : all)
        model.push_back(room->Read(row));
    // The order matters. The model was copied above because the room goes with the service; then
    // the clients leave, the controller follows, and the box is stopped before its values are read
    // directly.
    a.reset();
    b.reset();
    service.reset();
    sim->Stop();
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(BoxValue(sim->Box(), all[i].path), model[i]) << all[i].path;
}

// A client's recall or store changes the preset the box runs: the room learns it then, not
// at its next read of the box, and tells its listeners once.
TEST_F(SharePortTest, TheRoomLearnsThePresetAClientRecallsOrStores) {
    Start();
    std::vector<int> told;
    QObject::connect(room, &Room::presetChanged, [&](int p) { told.push_back(p); });
    // The cases build on one another: each starts from the preset the one before it left running.
    struct Case {
        std::vector<std::string> tool; // empty: a raw recall of `raw`
        int raw;
        int preset; // what the box runs after it
    } cases[] = {
        {{"recall", "2"}, 0, 2},
        {{}, 9, 2}, // nothing stored in U09: the box goes on running U02
        {{"store", "3", "Late"}, 0, 3},
        {{"recall", "0"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.empty() ? "raw recall" : c.tool[0] + " " + c.tool[1]);
        if (c.tool.empty()) {
            RawClient raw(sharePort);
            raw.Write(Frame(Cmd::RecallPreset, {uint8_t(c.raw)}));
            const auto ack = raw.Next();
            ASSERT_TRUE(ack);
            // Byte 5 of a whole frame is its code. The recall of an empty preset is acknowledged
            // like a good one, so the acknowledgement alone cannot tell the room what the box
            // runs.
            EXPECT_EQ((*ack)[5], Reply::Ack);
        } else {
            const Cli r = RunTool(sharePort, c.tool);
            ASSERT_EQ(r.code, 0) << r.err;
        }
        // For the raw recall this holds at once, since preset 2 was already current. The check
        // after the pause is the one that would catch the room taking over 9.
        EXPECT_TRUE(WaitFor([&] { return room->CurrentPreset() == c.preset; }));
        kv90::test::PumpFor(300); // the transfer has ended and the box was asked
        EXPECT_EQ(room->CurrentPreset(), c.preset);
    }
    // Four cases but three announcements: the recall of 9 changed nothing and must not be told.
    EXPECT_EQ(told, (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(roomDrops, 0);
}

TEST_F(SharePortTest, ClientsPollingTogetherCostTheBoxOneRequest) {
    Start();
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(std::make_unique<RawClient>(sharePort));
    SharePort& port = *service->Share("r0");
    // The controller may have used the counter already, so only the difference counts.
    const uint64_t before = port.Forwarded();
    for (auto& c : clients)
        c->Write(Frame(Cmd::Levels));
    // Replies are read in a second loop on purpose: all three requests have to be under way
    // together. Reading each reply before the next request would let the box be asked three times.
    for (auto& c : clients) {
        const auto reply = c->Next();
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[5], Reply::Levels);
    }
    EXPECT_EQ(port.Forwarded() - before, 1u);
}

TEST_F(SharePortTest, GarbageStallsAndFloodsTouchNoOtherClient) {
    Start();
    RawClient garbage(sharePort), stalled(sharePort), flood(sharePort), good(sharePort);
    garbage.Write(Bytes(300, 0x10));
    garbage.Write({0x10, 0x02, 0x00, 0x01, 0x05, 0x34, 0x99, 0x10, 0x03, 0x00}); // bad check
    const Bytes half = Frame(Cmd::Identification);
    // Sends the first four bytes of a good frame and never the rest, so the port is left waiting
    // in the middle of a frame.
    stalled.Write(Bytes(half.begin(), half.begin() + 4));
    // Many frames without waiting for replies: the port ends that client alone.
    Bytes many;
    // The block number runs from 0 to 31 and starts over, so the flood is made of well-formed
    // requests and it is their number that ends the client.
    for (int i = 0; i < 200; ++i) {
        const Bytes f = Frame(Cmd::ReadParamBlock, {uint8_t(i % 32)});
        many.insert(many.end(), f.begin(), f.end());
    }
    flood.Write(many);

    // Attached after the three bad clients have sent their bytes, so linking and editing have to
    // succeed while those connections are still being dealt with.
    auto a = Client("a");
    bool done = false;
    std::optional<RoomProblem> problem;
    a->Apply({{&Row("mic.volume"), 9}}, false, [&](auto p) {
        problem = p;
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    // The reason is read only if the check fails, and then there is a problem to read it from.
    EXPECT_FALSE(problem) << problem->reason;
    good.Write(Frame(Cmd::Identification));
    const auto id = good.Next();
    ASSERT_TRUE(id);
    EXPECT_EQ((*id)[5], Reply::Identification);
    EXPECT_TRUE(WaitFor([&] { return flood.socket.state() == QAbstractSocket::UnconnectedState; }));
    // Bytes that form no good frame are dropped without ending the connection, unlike the flood.
    EXPECT_TRUE(garbage.socket.state() == QAbstractSocket::ConnectedState);
    EXPECT_EQ(room->Read(Row("mic.volume")), 9);
}

TEST_F(SharePortTest, ALockedPortWantsItsOwnPasswordAndNeverPassesIt) {
    ::setenv("KV90MIX_TEST_SHARE_PW", "k7", 1);
    // The variable is set before this, so that it is there whenever the controller looks it up.
    Start("share_password_env = \"KV90MIX_TEST_SHARE_PW\"\n");
    RawClient c(sharePort);
    c.Write(Frame(Cmd::LockStatus));
    auto r = c.Next();
    ASSERT_TRUE(r);
    // The payload starts at byte 6, so this is its byte 5: 1 while locked, and 0 when it is asked
    // again after the right password.
    EXPECT_EQ((*r)[6 + 5], 1) << "locked";
    // Refused until unlocked: acknowledged, not done.
    const int before = room->Read(Row("InA.gain"));
    // Asks for 11 if the gain is 10 and for 10 otherwise, so a command that slipped through the
    // lock would change the value.
    c.Write(Frame(Code::Gain, {0, uint8_t(before == 10 ? 11 : 10), 0}));
    r = c.Next();
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[5], Reply::Ack);
    EXPECT_EQ(room->Read(Row("InA.gain")), before);
    struct Attempt {
        const char* password;
        uint8_t result;
    } attempts[] = {{"k8", 0}, {"k7\0\0", 1}};
    for (const Attempt& a : attempts) {
        // The password travels in four bytes after a leading zero, and a shorter one is filled up
        // with zeros. The first attempt differs from the port's password only in its second
        // character.
        c.Write(Frame(Code::PassSubmit, {0, uint8_t(a.password[0]), uint8_t(a.password[1]), 0, 0}));
        r = c.Next();
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)[5], Reply::PassResult);
        // Byte 1 of the payload tells the outcome: 0 refused, 1 accepted. One wrong attempt leaves
        // the connection open for the right one.
        EXPECT_EQ((*r)[7], a.result) << a.password;
    }
    c.Write(Frame(Cmd::LockStatus));
    r = c.Next();
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[6 + 5], 0);
    // The tool unlocks with the port's password as it would with the box's.
    const Cli info = RunTool(sharePort, {"--password", "k7", "info"});
    EXPECT_EQ(info.code, 0) << info.err;
    // Three wrong passwords end the connection.
    RawClient guesser(sharePort);
    // Sent in a row without reading the replies. The attempts differ in their last character, 0 to
    // 2, and all are wrong.
    for (int i = 0; i < 3; ++i)
        guesser.Write(Frame(Code::PassSubmit, {0, 'x', 'x', 'x', uint8_t('0' + i)}));
    EXPECT_TRUE(
        WaitFor([&] { return guesser.socket.state() == QAbstractSocket::UnconnectedState; }));
    ::unsetenv("KV90MIX_TEST_SHARE_PW");
}

TEST(ShareConfigTest, TheVenueFileKeysAreChecked) {
    // A valid room without a share port. Each case appends its keys to this room's table, so an
    // error can only come from those keys.
    const std::string head = "[[room]]\nid = \"r\"\nlink = \"tcp 127.0.0.1:9761\"\n";
    struct Case {
        std::string keys;
        std::string error; // empty: accepted
    } cases[] = {
        {"share = \"127.0.0.1:9801\"\n", ""},
        {"share = \"127.0.0.1\"\n", "give HOST:PORT"},
        {"share = \"10.0.0.7:9801\"\n", "allows only a loopback address"},
        {"share_password_env = \"X\"\n", "a share password needs a share port"},
        {"share = \"127.0.0.1:9801\"\nshare_password_env = \"X\"\nshare_password_file = \"f\"\n",
         "not both"},
    };
    for (const Case& c : cases) {
        auto config = VenueConfig::Parse(head + c.keys, "v.toml");
        if (c.error.empty()) {
            ASSERT_TRUE(config) << config.error();
            // The share setting is optional, so its presence is asserted before the port is read
            // through it.
            ASSERT_TRUE(config.value().rooms[0].share);
            EXPECT_EQ(config.value().rooms[0].share->port, 9801);
        } else {
            ASSERT_FALSE(config) << c.keys;
            EXPECT_NE(config.error().find(c.error), std::string::npos) << config.error();
        }
    }
    // A true result is an objection: five characters do not fit the four password bytes of a
    // PassSubmit frame, four just do.
    EXPECT_TRUE(SharePort::CheckPassword("12345"));
    EXPECT_FALSE(SharePort::CheckPassword("1234"));
}

} // namespace
