// The box as a client meets it: the unit read, edits, presets, upload, download, lock,
// module address and addressing, all through frames built and parsed by the test itself.
#include "sim/SimBox.h"
#include "support/WireClient.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace kv90;
using namespace kv90::test;

namespace {

// Drives a simulated box with raw request frames and checks both the replies and the parameter
// blocks read back afterwards. Requests pass through Must or Ack into the SimBox that the fixture
// holds; ReadBlocks and ReadUnit chain such requests into whole-image reads. All state sits in
// that one box, so order matters within a test: a preset is selected before its blocks are read,
// and a locked box is opened before it takes edits. Start replaces the box, which is how a test
// gets another configuration or a clean state.
constexpr uint8_t kBox = 1;
constexpr size_t kInC = 472; // image offset of the music input record
// The gain word lies 216 bytes into an input record, so the music gain is at 472 + 216 = 688, low
// byte first.
constexpr size_t kInCGain = kInC + 216;
constexpr size_t kInAGain = 8 + 216;

// The defaults are values a good read does not leave behind: current stays at -1 if the reply is
// missing, so a failed read cannot pass for preset 0.
struct UnitRead {
    std::string id;
    uint8_t lock = 0;
    // One byte per user preset, U01 at index 0: 255 for a stored preset, 0 for an empty slot.
    Wire table;
    int current = -1;
    std::vector<std::string> names;
    Wire raw; // 32 blocks of 50 bytes
};

class BoxLink : public ::testing::Test {
  protected:
    void Start(const SimConfig& config) { box = std::make_unique<SimBox>(config); }
    void SetUp() override { Start({}); }

    // The lambda looks up box at the time of each call, so it reaches whichever box Start created
    // last.
    Link link() {
        return [this](const Wire& w) { return box->Feed(w); };
    }
    // Sends one request and expects one well-formed reply with the given code. Failures are
    // recorded without ending the test, and a missing reply comes back as an empty ParsedReply, so
    // callers check the payload size or use at() before they index. Byte 5 of a request is its
    // code, used here to label failures.
    ParsedReply Must(const Wire& request, uint8_t expectedCode) {
        auto r = Ask(link(), request);
        EXPECT_TRUE(r.has_value()) << "no single well-formed reply to code " << int(request[5]);
        if (!r) return {};
        EXPECT_EQ(r->code, expectedCode) << "reply to code " << int(request[5]);
        // Checked against the configured address, not the one in the request, because a box at
        // address 2 also answers requests sent to 1 and must still name itself as 2.
        EXPECT_EQ(r->source, box->Config().address);
        return *r;
    }
    // Code 1 is the plain acknowledge. The box also gives it to requests it ignores, so Ack alone
    // does not show that anything changed; the tests read the state back for that.
    void Ack(const Wire& request) { Must(request, 1); }

    // Joins 32 blocks into 32 * 50 = 1600 bytes. Each reply is the block number followed by 50
    // bytes, hence the 51. A reply of another size ends the loop with a short result, which the
    // callers catch by asserting the 1600 before they index.
    Wire ReadBlocks(uint8_t requestCode, uint8_t replyCode) {
        Wire raw;
        for (int b = 0; b < 32; ++b) {
            const ParsedReply r = Must(Frame(kBox, requestCode, {b}), replyCode);
            EXPECT_EQ(r.payload.size(), 51u);
            if (r.payload.size() != 51) return raw;
            EXPECT_EQ(r.payload[0], b);
            raw.insert(raw.end(), r.payload.begin() + 1, r.payload.end());
        }
        return raw;
    }
    Wire WorkingImage() { return ReadBlocks(39, 36); }

    // The read an editor makes after linking: presence, identification, lock status,
    // preset table, current preset, the names, the 32 parameter blocks.
    UnitRead ReadUnit() {
        UnitRead u;
        Must(Frame(kBox, 16), 16);
        const ParsedReply id = Must(Frame(kBox, 82), 82);
        u.id.assign(id.payload.begin(), id.payload.end());
        const ParsedReply lock = Must(Frame(kBox, 44), 44);
        // The size checks in this function keep a failed Must, which returns an empty payload,
        // from turning into an out-of-range read.
        if (lock.payload.size() > 5) u.lock = lock.payload[5];
        u.table = Must(Frame(kBox, 34), 34).payload;
        const ParsedReply cur = Must(Frame(kBox, 20), 20);
        if (!cur.payload.empty()) u.current = cur.payload[0];
        // Names are requested from 0, so names[2] belongs to U03. The reply is the index byte and
        // seven characters, with no terminator.
        for (int i = 0; i < 16; ++i) {
            const ParsedReply n = Must(Frame(kBox, 41, {i}), 41);
            EXPECT_EQ(n.payload.size(), 8u);
            if (n.payload.size() == 8) u.names.emplace_back(n.payload.begin() + 1, n.payload.end());
        }
        u.raw = WorkingImage();
        return u;
    }

    std::unique_ptr<SimBox> box;
};

// The image is 1568 bytes, 32 fewer than the 1600 of a full block read, so comparisons cut the
// read to the image length first.
Wire DefaultImageBytes() {
    const auto b = kDefaultImage.Bytes();
    return Wire(b.begin(), b.end());
}

} // namespace

TEST_F(BoxLink, FreshBoxReadsAsTheDefaultImage) {
    const UnitRead u = ReadUnit();
    EXPECT_EQ(u.id, "KV-90MIX V010 20150725");
    EXPECT_EQ(u.lock, 0);
    EXPECT_EQ(u.table, Wire(16, 0));
    EXPECT_EQ(u.current, 0);
    ASSERT_EQ(u.names.size(), 16u);
    EXPECT_EQ(u.names[0], "Default");
    ASSERT_EQ(u.raw.size(), 1600u);
    EXPECT_EQ(Wire(u.raw.begin(), u.raw.begin() + 1568), DefaultImageBytes());
}

// Each case starts a new box, sends its commands, and looks at a single word of the image. Words
// are low byte first, so a payload of 0x34, 0x12 reads back as 0x1234. Band 3 of a mic lies at 3 *
// 6 = 18 bytes into its record, with its frequency two bytes further on. The low cut slope is the
// high byte of its word: slope 4 reads as 0x0400. Mute and bypass words hold one bit per channel,
// so channel 4 gives 1 << 4 = 16. A signed byte is widened on storage: 0xFE becomes 0xFFFE.
TEST_F(BoxLink, ParameterCommandsShowInLaterReads) {
    struct Case {
        const char* what;
        std::vector<Wire> commands;
        size_t offset; // image offset of a 16-bit word
        uint16_t expected;
    };
    const Case cases[] = {
        {"music gain", {Frame(kBox, 52, {2, 50, 0})}, kInCGain, 50},
        {"mic B band 3", {Frame(kBox, 51, {1, 3, 130, 0, 200, 0, 30, 2})}, 240 + 18, 130},
        {"mic B band 3 freq", {Frame(kBox, 51, {1, 3, 130, 0, 200, 0, 30, 2})}, 240 + 20, 200},
        {"all mute", {Frame(kBox, 53, {13, 1})}, 1548, 1},
        {"Out2 mute, then all mute off",
         {Frame(kBox, 53, {4, 1}), Frame(kBox, 53, {13, 0})},
         1548,
         16},
        {"dance set mix", {Frame(kBox, 69, {2}), Frame(kBox, 63, {3, 1, 33})}, 1228 + 74, 33},
        {"voice set untouched by a dance edit",
         {Frame(kBox, 69, {2}), Frame(kBox, 63, {3, 1, 33})},
         704 + 74,
         90},
        {"Out3 low cut keeps gain", {Frame(kBox, 50, {5, 40, 0, 4})}, 936 + 2, 40},
        {"Out3 low cut slope", {Frame(kBox, 50, {5, 40, 0, 4})}, 936 + 4, 0x0400},
        {"Out3 high cut", {Frame(kBox, 49, {5, 250, 0, 3})}, 942 + 2, 250},
        {"echo words", {Frame(kBox, 59, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0})}, 1154, 4},
        {"echo right side", {Frame(kBox, 68, {7, 0, 8, 0, 1, 0})}, 1160, 1},
        {"echo to stereo: its own right delay", {Frame(kBox, 72, {1})}, 1148, 178},
        {"echo to mono: its own left repeat",
         {Frame(kBox, 59, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0}), Frame(kBox, 72, {0})},
         1150,
         60},
        {"echo to mono: its own left delay", {Frame(kBox, 72, {0})}, 1146, 200},
        {"Out1 right delay", {Frame(kBox, 56, {10, 0x34, 0x12})}, 704 + 94, 0x1234},
        {"compressor threshold", {Frame(kBox, 48, {6, 3, 0, 9, 0, 99, 0, 100, 0})}, 998 + 86, 100},
        {"key shift", {Frame(kBox, 62, {8})}, kInC + 224, 8},
        {"effect volume", {Frame(kBox, 98, {7, 66})}, 1224, 66},
        {"channel EQ bypass", {Frame(kBox, 75, {4, 1})}, 1566, 16},
        {"BBE band gain, signed", {Frame(kBox, 111, {2, 0xFE, 60, 0, 4})}, kInC + 206, 0xFFFE},
        {"mic copy A to B", {Frame(kBox, 52, {0, 33, 0}), Frame(kBox, 71, {0})}, 240 + 216, 33},
        {"mic link off", {Frame(kBox, 71, {3})}, 1554, 0},
        {"memory mode", {Frame(kBox, 106, {1})}, 1560, 1},
        // Indices the box does not have change nothing.
        {"gain of an output", {Frame(kBox, 52, {4, 50, 0})}, kInCGain, 0},
        {"band beyond the slots", {Frame(kBox, 51, {3, 40, 1, 0, 1, 0, 1, 1})}, 704, 120},
        {"low cut on Out1", {Frame(kBox, 50, {3, 99, 0, 4})}, 704 + 36 + 2, 230},
        {"short payload", {Frame(kBox, 52, {2})}, kInCGain, 0},
    };
    // The restart keeps cases independent; without it, an edit from one case could satisfy or
    // spoil the expectation of a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start({});
        // Every command must be acknowledged, including those with a bad index or a short payload,
        // whose cases then expect the default value to be still in place.
        for (const Wire& cmd : c.commands)
            Ack(cmd);
        const Wire raw = WorkingImage();
        ASSERT_EQ(raw.size(), 1600u);
        EXPECT_EQ(Word(raw, c.offset), c.expected);
    }
}

// Renames and stores the settings as U03, then changes gain and name again, so that the stored
// copy and the working image differ. The later recall must bring back 77 and "Song A " rather than
// 10 and "Other  ".
TEST_F(BoxLink, StoreThenRecallBringsTheSettingsBack) {
    Ack(Frame(kBox, 52, {2, 77, 0}));
    Ack(Frame(kBox, 38, {'S', 'o', 'n', 'g', ' ', 'A', ' ', 1, 2, 3, 4, 5, 6, 7}));
    Ack(Frame(kBox, 33, {3}));
    Ack(Frame(kBox, 52, {2, 10, 0}));
    Ack(Frame(kBox, 38, {'O', 't', 'h', 'e', 'r', ' ', ' ', 1, 2, 3, 4, 5, 6, 7}));

    UnitRead u = ReadUnit();
    // Storing to preset 3 marks table entry 3 - 1 = 2 and also makes 3 the current preset, without
    // any recall.
    EXPECT_EQ(u.table[2], 255);
    EXPECT_EQ(u.table[0], 0);
    EXPECT_EQ(u.current, 3);
    EXPECT_EQ(u.names[2], "Song A ");
    EXPECT_EQ(Word(u.raw, kInCGain), 10);
    // The 14 bytes after the name are not written into the image.
    const Wire defaults = DefaultImageBytes();
    EXPECT_EQ(Wire(u.raw.begin() + 8, u.raw.begin() + 15),
              Wire(defaults.begin() + 8, defaults.begin() + 15));

    Ack(Frame(kBox, 32, {3}));
    u = ReadUnit();
    EXPECT_EQ(Word(u.raw, kInCGain), 77);
    EXPECT_EQ(std::string(u.raw.begin() + 1, u.raw.begin() + 8), "Song A ");

    // An empty slot recalls nothing; F01 is the factory image.
    Ack(Frame(kBox, 32, {9}));
    EXPECT_EQ(Word(WorkingImage(), kInCGain), 77);
    Ack(Frame(kBox, 32, {0}));
    const Wire raw = WorkingImage();
    // Byte 0 is left out of the comparison; the name starts at byte 1.
    EXPECT_EQ(Wire(raw.begin() + 1, raw.begin() + 1568),
              Wire(defaults.begin() + 1, defaults.end()));
    EXPECT_EQ(Must(Frame(kBox, 20), 20).payload.at(0), 0);
}

TEST_F(BoxLink, UploadReadsEveryStoredPreset) {
    SimConfig config;
    config.presets = 3;
    Start(config);
    // The payload is a low address byte, a high address byte and a count: 19 bytes from address 0.
    // Byte 0 marks the installer's F01.
    const Wire system = Must(Frame(kBox, 25, {0, 0, 19}), 25).payload;
    ASSERT_EQ(system.size(), 19u);
    EXPECT_EQ(system[0], 0); // no installer's F01
    const Wire table = Must(Frame(kBox, 34), 34).payload;
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(table[n - 1], n <= 3 ? 255 : 0);
        if (table[n - 1] != 255) continue;
        // Code 36 picks the preset that the following code 40 reads refer to, so it has to come
        // before them. Presets count from 1 here.
        Ack(Frame(kBox, 36, {n}));
        const Wire record = ReadBlocks(40, 40);
        ASSERT_EQ(record.size(), 1600u);
        EXPECT_EQ(record[0], 0xFF);
        char name[8];
        // Seven characters and the terminator fill the buffer exactly: preset 2 gives "USER02 ".
        std::snprintf(name, sizeof name, "USER%02d ", n);
        EXPECT_EQ(std::string(record.begin() + 1, record.begin() + 8), name);
        EXPECT_EQ(Word(record, kInCGain), 5 * n);
    }
    // Preset blocks before any selection are only acknowledged.
    Start(config);
    Ack(Frame(kBox, 40, {0}));
}

TEST_F(BoxLink, DownloadRewritesThePresetsAndTheResetBringsThemUp) {
    SimConfig config;
    config.presets = 4;
    Start(config);
    // A unit with U02 and the installer's F01 (preset 17), powered on from U01... which the
    // file does not hold, so the box falls back to the factory image.
    Wire preset2 = DefaultImageBytes();
    preset2[0] = 0xFF;
    // Bytes 1 to 7 hold the name; copying 7 bytes leaves the terminator of the literal out of the
    // image.
    std::memcpy(preset2.data() + 1, "DOWN 02", 7);
    preset2[kInCGain] = 42;
    Wire preset17 = DefaultImageBytes();
    preset17[0] = 0xFF;
    std::memcpy(preset17.data() + 1, "FACTORY", 7);
    Wire system(19, 0);
    // Index 0 marks F01 and index n marks user preset n, so these two lines announce F01 and U02.
    system[0] = 0xFF;
    system[2] = 0xFF;
    system[17] = 1; // power on from F01

    // Code 35 empties the four presets the box started with, so only what is written below can be
    // found afterwards.
    Ack(Frame(kBox, 35));
    Wire write = {0, 0, 19};
    write.insert(write.end(), system.begin(), system.end());
    Ack(Frame(kBox, 26, write));
    // Records count from 0: preset 2 goes to record 1 and preset 17 to record 16.
    for (const auto& [record, image] : {std::pair{1, preset2}, std::pair{16, preset17}}) {
        for (int b = 0; b < 32; ++b) {
            // The last block carries 16 bytes, so 31 * 50 + 16 = 1566 bytes of each 1568-byte
            // image are sent. The final comparison stops at 1566 for that reason.
            const size_t count = b < 31 ? 50 : 16;
            Wire p = {uint8_t(b), uint8_t(record)};
            p.insert(p.end(), image.begin() + 50 * b, image.begin() + 50 * b + count);
            EXPECT_EQ(Must(Frame(kBox, 37, p), 37).payload, Wire{uint8_t(b)});
        }
    }
    // This edit must not outlive the reset: the gain read afterwards is the 0 of the F01 record,
    // not 99.
    Ack(Frame(kBox, 52, {2, 99, 0}));
    Ack(Frame(kBox, 4));
    EXPECT_TRUE(box->TakeResetRequest());

    const UnitRead u = ReadUnit();
    // The table covers the 16 user presets. F01 is stored too, but shows in byte 0 of the system
    // bytes instead.
    Wire expectedTable(16, 0);
    expectedTable[1] = 255;
    EXPECT_EQ(u.table, expectedTable);
    EXPECT_EQ(u.names[1], "DOWN 02");
    EXPECT_EQ(u.names[3], "Default"); // erased by the download
    EXPECT_EQ(std::string(u.raw.begin() + 1, u.raw.begin() + 8), "FACTORY");
    EXPECT_EQ(Word(u.raw, kInCGain), 0);
    EXPECT_EQ(Must(Frame(kBox, 25, {0, 0, 19}), 25).payload, system);
    Ack(Frame(kBox, 36, {2}));
    const Wire back = ReadBlocks(40, 40);
    EXPECT_EQ(Wire(back.begin(), back.begin() + 1566),
              Wire(preset2.begin(), preset2.begin() + 1566));
}

// Mode 0 keeps the working settings, so the edited 60 survives; mode 1 starts from the factory
// image with gain 0 and preset 0; mode 2 reloads the current preset, which brings back its 5.
TEST_F(BoxLink, MemoryModeDecidesWhatAResetStartsFrom) {
    struct Case {
        int mode;
        uint16_t musicGain;
        int current;
    };
    // U01 of --presets 1 has music gain 5; the edit before the reset sets 60.
    for (const Case c : {Case{0, 60, 1}, Case{1, 0, 0}, Case{2, 5, 1}}) {
        SCOPED_TRACE(c.mode);
        SimConfig config;
        config.presets = 1;
        Start(config);
        Ack(Frame(kBox, 32, {1}));
        Ack(Frame(kBox, 52, {2, 60, 0}));
        Ack(Frame(kBox, 106, {c.mode}));
        Ack(Frame(kBox, 4));
        const Wire raw = WorkingImage();
        EXPECT_EQ(Word(raw, kInCGain), c.musicGain);
        // The mode itself must survive the reset even where the rest of the image is replaced, or
        // the next reset would follow another mode.
        EXPECT_EQ(Word(raw, 1560), c.mode);
        EXPECT_EQ(Must(Frame(kBox, 20), 20).payload.at(0), c.current);
    }
}

// Code 35 is acknowledged in both cases, so a client cannot tell from the reply whether anything
// was erased. Byte 43 of the level reply tells it: 1 when forbidden.
TEST_F(BoxLink, FactoryDefaultErasesUnlessTheBoxForbidsIt) {
    for (bool forbidden : {false, true}) {
        SCOPED_TRACE(forbidden);
        SimConfig config;
        config.presets = 5;
        config.factoryLocked = forbidden;
        Start(config);
        Ack(Frame(kBox, 52, {2, 60, 0}));
        Ack(Frame(kBox, 35));
        const UnitRead u = ReadUnit();
        EXPECT_EQ(u.table[4], forbidden ? 255 : 0);
        EXPECT_EQ(Word(u.raw, kInCGain), forbidden ? 60 : 0);
        const Wire levels = Must(Frame(kBox, 64), 64).payload;
        ASSERT_EQ(levels.size(), 44u);
        EXPECT_EQ(levels[43], forbidden ? 1 : 0);
    }
}

// The password is four bytes, padded with zeros, and all four count: "abc" is refused where "ab"
// was set. The second byte of the code 45 reply is 1 for accepted and 0 for refused. Lock status
// and password requests are still answered while the box is locked.
TEST_F(BoxLink, LockKeepsTheBoxClosedUntilThePasswordIsGiven) {
    Ack(Frame(kBox, 47, {'a', 'b', 0, 0}));
    EXPECT_EQ(Must(Frame(kBox, 44), 44).payload.at(5), 1);
    // Locked: edits and reads are acknowledged and do nothing.
    Ack(Frame(kBox, 52, {2, 50, 0}));
    Ack(Frame(kBox, 39, {0}));
    Ack(Frame(kBox, 34));
    EXPECT_EQ(Must(Frame(kBox, 45, {0, 'a', 'b', 'c', 0}), 45).payload, (Wire{0, 0}));
    EXPECT_EQ(Must(Frame(kBox, 44), 44).payload.at(5), 1);
    EXPECT_EQ(Must(Frame(kBox, 45, {0, 'a', 'b', 0, 0}), 45).payload, (Wire{0, 1}));
    EXPECT_EQ(Must(Frame(kBox, 44), 44).payload.at(5), 0);
    // Shows that the edit sent while locked was dropped, not kept for later.
    EXPECT_EQ(Word(WorkingImage(), kInCGain), 0);
    Ack(Frame(kBox, 52, {2, 50, 0}));
    EXPECT_EQ(Word(WorkingImage(), kInCGain), 50);

    // The next link meets the locked box again; four zero bytes take the lock away.
    box->LinkClosed();
    EXPECT_EQ(Must(Frame(kBox, 44), 44).payload.at(5), 1);
    Must(Frame(kBox, 45, {0, 'a', 'b', 0, 0}), 45);
    Ack(Frame(kBox, 47, {0, 0, 0, 0}));
    box->LinkClosed();
    EXPECT_EQ(ReadUnit().lock, 0);
}

TEST_F(BoxLink, StartsLockedWhenAskedTo) {
    SimConfig config;
    config.lockPassword = "1234";
    Start(config);
    EXPECT_EQ(Must(Frame(kBox, 44), 44).payload.at(5), 1);
    EXPECT_EQ(Must(Frame(kBox, 45, {0, '1', '2', '3', '4'}), 45).payload, (Wire{0, 1}));
    Ack(Frame(kBox, 4)); // a restart locks it again
    EXPECT_EQ(Must(Frame(kBox, 44), 44).payload.at(5), 1);
}

TEST_F(BoxLink, NetworkModuleAddress) {
    EXPECT_EQ(Must(Frame(253, 176), 176).payload, (Wire{192, 168, 2, 1}));
    Ack(Frame(253, 184, {10, 0, 0, 7}));
    EXPECT_EQ(Must(Frame(253, 176), 176).payload, (Wire{10, 0, 0, 7}));
    EXPECT_EQ(Must(Frame(kBox, 64), 64).payload.at(42), 1);
    // Other codes sent to the module's address are not the box's business.
    EXPECT_TRUE(box->Feed(Frame(253, 16)).empty());

    SimConfig config;
    config.networkModule = false;
    Start(config);
    EXPECT_EQ(Must(Frame(253, 176), 176).payload, (Wire{0, 0, 0, 0}));
    EXPECT_EQ(Must(Frame(kBox, 64), 64).payload.at(42), 0);
}

TEST_F(BoxLink, AnswersFromItsOwnAddressOnly) {
    SimConfig config;
    config.address = 2;
    Start(config);
    EXPECT_EQ(Must(Frame(kBox, 16), 16).source, 2); // the default address still reaches it
    EXPECT_EQ(Must(Frame(2, 16), 16).source, 2);
    EXPECT_TRUE(box->Feed(Frame(7, 16)).empty());
    // Neither the presence query nor the other code may be answered on 255.
    EXPECT_TRUE(box->Feed(Frame(255, 17)).empty());
    EXPECT_TRUE(box->Feed(Frame(255, 16)).empty()); // broadcasts get no answer
}

TEST_F(BoxLink, EepromReadsStayInsideTheAddressSpace) {
    // Twelve bytes are sent to 0xFFF8, but the space ends at 0xFFFF, so 8 fit and the last 4 are
    // discarded. The final read from address 0 also proves that they did not wrap round to the
    // start.
    Ack(Frame(kBox, 26, {0xF8, 0xFF, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(Must(Frame(kBox, 25, {0xF8, 0xFF, 100}), 25).payload, (Wire{1, 2, 3, 4, 5, 6, 7, 8}));
    // The length byte of a frame counts the code as well, so 255 - 1 = 254 data bytes are the most
    // one reply can hold.
    EXPECT_EQ(Must(Frame(kBox, 25, {0, 0x10, 255}), 25).payload.size(), 254u);
    // A count of 128 or more carries no data and writes nothing.
    Ack(Frame(kBox, 26, {0, 0, 200}));
    EXPECT_EQ(Must(Frame(kBox, 25, {0, 0, 19}), 25).payload, Wire(19, 0));
}

TEST_F(BoxLink, ShortAndOddRequestsAreAcknowledged) {
    // These sit just outside the valid ranges, such as block 32 of 0 to 31, or are cut short or
    // unknown. They all go to the same box, and the full read at the end shows that none of them
    // upset it.
    for (const Wire& w : {Frame(kBox, 39, {32}), Frame(kBox, 41, {17}), Frame(kBox, 25, {0}),
                          Frame(kBox, 37, {32, 0}), Frame(kBox, 37, {0, 17}), Frame(kBox, 33, {0}),
                          Frame(kBox, 33, {17}), Frame(kBox, 32, {17}), Frame(kBox, 45, {0, 1}),
                          Frame(kBox, 200), Frame(kBox, 106, {3})}) {
        SCOPED_TRACE(int(w[5]));
        Ack(w);
    }
    EXPECT_EQ(ReadUnit().raw.size(), 1600u);
}
