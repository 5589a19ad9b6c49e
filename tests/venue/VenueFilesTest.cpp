// The files the venue controller reads at start: the venue file and the token file. A fault
// refuses the whole file and names where it is.
#include "support/TestDir.h"
#include "venue/TokenStore.h"
#include "venue/VenueConfig.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kv90::venue {
namespace {

// The first room fills in the optional keys, while the second has only id and link, so one parse
// covers both given and defaulted values. Both TCP addresses are loopback, which matters because
// the fault cases below expect other addresses to be refused while KV90MIX_LOOPBACK_ONLY is 1.
constexpr const char* kGood = R"(
[service]
listen = "127.0.0.1:8790"
tokens = "/etc/kv90mix/tokens"
audit = "/var/lib/kv90mix/audit.jsonl"

[[room]]
id = "room7"
name = "Room 7"
link = "tcp 127.0.0.1:9761"
groups = ["floor2", "all"]
caps = { "Out*.voice.mix.music" = 80, "mic.volume" = 60 }
password_env = "ROOM7_PASSWORD"

[[room]]
id = "bar"
link = "serial /dev/ttyUSB0"
)";

TEST(VenueFile, TheDocumentedShapeIsRead) {
    auto c = VenueConfig::Parse(kGood, "venue.toml");
    ASSERT_TRUE(c) << c.error();
    const VenueConfig& v = c.value();
    EXPECT_EQ(v.service.listenHost, "127.0.0.1");
    EXPECT_EQ(v.service.listenPort, 8790);
    // Stops the test here on a wrong count, since the lines below index both rooms.
    ASSERT_EQ(v.rooms.size(), 2u);
    const RoomConfig& r = v.rooms[0];
    EXPECT_EQ(r.name, "Room 7");
    EXPECT_EQ(r.link.ip, 0x7F000001u);
    EXPECT_EQ(r.link.port, 9761);
    EXPECT_EQ(r.groups, (std::vector<std::string>{"floor2", "all"}));
    ASSERT_EQ(r.caps.size(), 2u);
    // The pattern is kept as written, with its star, and is not expanded into one cap for each
    // matching parameter.
    EXPECT_EQ(r.caps[0].pattern, "Out*.voice.mix.music");
    EXPECT_EQ(r.caps[0].max, 80);
    EXPECT_EQ(r.passwordEnv, "ROOM7_PASSWORD");
    EXPECT_EQ(v.rooms[1].name, "bar"); // the id stands in for a missing name
    EXPECT_EQ(v.rooms[1].link.kind, RoomLink::Kind::Serial);
    EXPECT_EQ(v.rooms[1].link.device, "/dev/ttyUSB0");
}

// Parses one faulty text after another and compares the start of each error. The two loopback rows
// need KV90MIX_LOOPBACK_ONLY=1 in the environment before the test runs.
TEST(VenueFile, FaultsAreRefusedNamingLineAndKey) {
    const std::string room = "[[room]]\nid = \"r1\"\nlink = \"tcp 127.0.0.1:9761\"\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // A fault is placed at the key that causes it. A missing link has no line of its own, so the
    // room's header line is given, and a file without rooms gets no line number at all. A room
    // whose id is unusable is named by its position, counted from 1, as in room[1].
    const Case cases[] = {
        {room + "pasword_env = \"X\"\n", "venue.toml:4: room r1: pasword_env: unknown key"},
        {room + "password = \"1234\"\n", "venue.toml:4: room r1: password: the password is never"},
        {room + "password_env = \"A\"\npassword_file = \"/x\"\n",
         "venue.toml:5: room r1: password_file: give password_env or password_file, not both"},
        {"[[room]]\nid = \"r1\"\nlink = \"tcp 10.0.0.7:9761\"\n",
         "venue.toml:3: room r1: link: KV90MIX_LOOPBACK_ONLY=1 allows only loopback boxes"},
        {"[[room]]\nid = \"r1\"\nlink = \"bluetooth\"\n", "venue.toml:3: room r1: link: give"},
        {"[[room]]\nid = \"room 1\"\nlink = \"usb\"\n", "venue.toml:2: room[1].id: use 1 to 32"},
        {room + room, "venue.toml:5: room r1: id: another room has this id"},
        {room + "caps = { \"InA.nothing\" = 3 }\n",
         "venue.toml:4: room r1: caps.InA.nothing: 'InA.nothing' is no parameter"},
        {room + "caps = { \"InC.source\" = 3 }\n",
         "venue.toml:4: room r1: caps.InC.source: InC.source takes no number to cap"},
        {room + "caps = { \"mic.volume\" = \"loud\" }\n",
         "venue.toml:4: room r1: caps.mic.volume: give the highest value as a number"},
        {"[service]\nlisten = \"127.0.0.1:99999\"\n" + room, "venue.toml:2: service.listen: give"},
        {"[service]\nlisten = \"10.1.1.1:8790\"\n" + room,
         "venue.toml:2: service.listen: KV90MIX_LOOPBACK_ONLY=1 allows only a loopback address"},
        {"[service]\nmax_body = 10\n" + room, "venue.toml:2: service.max_body: give a number"},
        {"[service]\n", "venue.toml: room: the file names no [[room]]"},
        {"[[room]]\nid = \"r1\"\n", "venue.toml:1: room r1: link: missing"},
        {"[[room]\n", "venue.toml:1:"},
    };
    for (const Case& c : cases) {
        auto v = VenueConfig::Parse(c.text, "venue.toml");
        ASSERT_FALSE(v) << c.text;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with check: 0 on a match, npos otherwise. The table can therefore leave out the
        // tail of a long message.
        EXPECT_EQ(v.error().rfind(c.message, 0), 0u) << v.error() << "\nfor\n" << c.text;
    }
}

TEST(VenueFile, ListeningBeyondLoopbackNeedsTokens) {
    // The loopback guard is off here, as on a real venue's machine.
    unsetenv("KV90MIX_LOOPBACK_ONLY");
    // A USB link has no network address, so only the listen address can bring the loopback rules
    // into play.
    const std::string room = "[[room]]\nid = \"r1\"\nlink = \"usb\"\n";
    // The two texts differ only in the tokens line, so that line alone must decide between refusal
    // and acceptance.
    auto open = VenueConfig::Parse("[service]\nlisten = \"0.0.0.0:8790\"\n" + room, "v");
    auto guarded = VenueConfig::Parse(
        "[service]\nlisten = \"0.0.0.0:8790\"\ntokens = \"/etc/kv90mix/tokens\"\n" + room, "v");
    // Set again before the first assertion, because a failing ASSERT leaves the function at once
    // and later tests in this process would run without the guard.
    setenv("KV90MIX_LOOPBACK_ONLY", "1", 1);
    ASSERT_FALSE(open);
    EXPECT_NE(open.error().find("listening beyond loopback needs a token file"), std::string::npos);
    EXPECT_TRUE(guarded) << guarded.error();
}

TEST(TokenFile, LinesAreCheckedAndSecretsFound) {
    // The comment and the blank line between entries must be skipped without an error.
    auto store = TokenStore::Parse("# who may call\n"
                                   "alice installer 0123456789abcdefXYZ\n"
                                   "\n"
                                   "bar staff fedcba9876543210abc\n",
                                   "tokens");
    ASSERT_TRUE(store) << store.error();
    const auto alice = store.value().Find("0123456789abcdefXYZ");
    ASSERT_TRUE(alice);
    EXPECT_EQ(alice->name, "alice");
    EXPECT_EQ(alice->role, Role::Installer);
    EXPECT_EQ(store.value().Find("fedcba9876543210abc")->role, Role::Staff);
    // A prefix, a longer text or another case is no token.
    for (const char* wrong :
         {"0123456789abcdef", "0123456789abcdefXYZ0", "0123456789ABCDEFXYZ", ""})
        EXPECT_FALSE(store.value().Find(wrong)) << wrong;

    // These messages are compared whole, so an error that repeated the secret would fail. In the
    // duplicate case the secrets differ in their last letter, leaving the name as the only clash.
    const std::pair<const char*, const char*> bad[] = {
        {"alice admin 0123456789abcdefXYZ\n", "tokens:1: alice: the role is installer or staff"},
        {"alice staff short\n", "tokens:1: alice: the secret needs at least 16 characters"},
        {"alice staff\n", "tokens:1: give NAME ROLE SECRET"},
        {"a staff 0123456789abcdefXYZ\na staff 0123456789abcdefXYQ\n",
         "tokens:2: a: another token has this name"},
        {"# nobody\n", "tokens: holds no token"},
    };
    for (const auto& [text, message] : bad) {
        auto r = TokenStore::Parse(text, "tokens");
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error(), message);
    }
}

// Loads the same file under two modes, so only the permission bits can change the outcome: 0644
// lets others read and is refused, while 0640 lets just the owner and group read and is accepted.
TEST(TokenFile, AFileOthersMayReadIsRefused) {
    test::TestDir dir("venue-tokens");
    const std::string path = (dir.Path() / "tokens").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its mode is set and it is loaded.
    std::ofstream(path) << "alice installer 0123456789abcdefXYZ\n";
    ::chmod(path.c_str(), 0644);
    auto open = TokenStore::Load(path);
    ASSERT_FALSE(open);
    EXPECT_NE(open.error().find("other users may read it"), std::string::npos);
    ::chmod(path.c_str(), 0640);
    EXPECT_TRUE(TokenStore::Load(path));
}

} // namespace
} // namespace kv90::venue
