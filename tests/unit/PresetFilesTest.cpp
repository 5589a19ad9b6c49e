// Preset and unit files: exact bytes, the checks that refuse bad files, names, safe writes.
#include "model/PresetFiles.h"

#include "model/FileIo.h"
#include "model/ValueRanges.h"
#include "support/BoxRecords.h"
#include "support/TestDir.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv90;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
  protected:
    test::TestDir temp{"kv90files"};
    const fs::path& dir = temp.Path();

    std::string Put(const std::string& name, const Bytes& bytes) {
        const auto p = (dir / name).string();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return p;
    }
    static Bytes Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
};

Bytes DefaultPresetFile() {
    LUnitControl m;
    return EncodePresetFile(m.BuildPresetBody());
}

} // namespace

TEST_F(FilesTest, SavedDefaultPresetHasHeaderNameAndLineEnd) {
    LUnitControl m;
    const auto path = (dir / "default.prs").string();
    ASSERT_TRUE(SavePresetFile(m, path));
    const Bytes file = Slurp(path);
    ASSERT_EQ(file.size(), 1583u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 16), "**KV-90MIXV010**");
    EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 23), "KTV1   ");
    EXPECT_EQ(file[1581], 13);
    EXPECT_EQ(file[1582], 10);
    // File offset f holds image byte f - 15.
    for (size_t f = 16; f <= 1580; ++f)
        ASSERT_EQ(file[f], kDefaultImage.Bytes()[f - 15]) << f;
}

TEST_F(FilesTest, SavingWithAllMuteWritesItOffAndClearsTheModel) {
    LUnitControl m;
    m.SetMute(MuteTarget::All, true);
    m.SetMute(MuteTarget::Out3, true);
    const auto path = (dir / "muted.prs").string();
    ASSERT_TRUE(SavePresetFile(m, path));
    const Bytes file = Slurp(path);
    EXPECT_EQ(file[1548 + 15], 0x20);
    EXPECT_FALSE(m.GetMute(MuteTarget::All));
    EXPECT_TRUE(m.GetMute(MuteTarget::Out3));
}

TEST_F(FilesTest, PresetFileReadBackGivesTheBody) {
    LUnitControl m;
    m.image.inputs[2].gain = 99;
    const Bytes body = m.BuildPresetBody();
    const auto path = Put("x.prs", EncodePresetFile(body));
    auto read = ReadPresetFile(path);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value(), body);
}

TEST_F(FilesTest, BadPresetFilesAreRefused) {
    const Bytes good = DefaultPresetFile();
    Bytes shorter(good.begin(), good.end() - 1);
    Bytes longer = good;
    longer.push_back(0);
    Bytes badHeader = good;
    badHeader[5] = 'Z';
    // File offset of image byte i is i + 15; words are little-endian.
    auto word = [&](size_t imageOffset, unsigned v) {
        Bytes b = good;
        b[imageOffset + 15] = uint8_t(v & 0xFF);
        b[imageOffset + 16] = uint8_t(v >> 8);
        return b;
    };
    auto byte = [&](size_t imageOffset, uint8_t v) {
        Bytes b = good;
        b[imageOffset + 15] = v;
        return b;
    };
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"1582 bytes", shorter, "1582 bytes long"},
        {"1584 bytes", longer, "1584 bytes long"},
        {"one header character", badHeader, "header"},
        {"empty", Bytes{}, "0 bytes long"},
        {"a unit file", Bytes(kUnitFileSize, 100), "26793 bytes long"},
        // Values the box cannot hold, named by field.
        {"band gain word 36864", word(8, 36864),
         "inputs[0].slots[0].gain is 36864; it runs "
         "from 0 to 240"},
        {"frequency index 301", word(240 + 6 * 4 + 2, 301), "inputs[1].slots[4].freq is 301"},
        {"band type 7", byte(704 + 6 * 2 + 5, 7), "voiceOutputs[0].slots[2].type is 7"},
        {"Out3 high cut slope 11", byte(900 + 42 + 5, 11), "voiceOutputs[2].slots[7].type is 11"},
        {"key shift 11", word(472 + 224, 11), "inputs[2].keyShift is 11"},
        {"delay 4801", word(998 + 94, 4801), "voiceOutputs[3].delayB is 4801"},
        {"reverb time 200", word(1220, 200), "effects.reverbTime is 200"},
        {"dance mix 101", word(1468 + 72, 101), "danceOutputs[3].mix[0] is 101"},
        {"hi mode 3", word(1550, 3), "system.hiMode is 3"},
        {"control byte in the name", byte(1, 0x1B), "presetName holds byte 0x1B"},
    };
    for (const auto& c : cases) {
        auto r = ReadPresetFile(Put("bad.prs", c.bytes));
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
    }
    // The largest values of each range, and fields that mean nothing on their channel, pass.
    const Bytes edges[] = {word(8, 240),
                           word(472 + 224, 10),
                           word(998 + 94, 4800),
                           word(1220, 199),
                           word(8 + 224, 999) /* keyShift of InA */,
                           word(802 + 94, 9999) /* second delay of Out2 */};
    for (const Bytes& e : edges)
        EXPECT_TRUE(DecodePresetFile(e, e.size()));
    EXPECT_FALSE(FindOutOfRange(kDefaultImage, ImageSpan::Whole));
    EXPECT_FALSE(ReadPresetFile((dir / "missing.prs").string()));
    EXPECT_FALSE(ReadPresetFile(dir.string())); // a folder
}

TEST(PresetFileNames, DropEverythingFromTheFirstDotOfTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/a/my.set/live.set", "/home/a/my.set/live.prs"},
        {"/home/a/live", "/home/a/live.prs"},
        {"/home/a/live.prs", "/home/a/live.prs"},
        {"/home/a/live.2024.final.prs", "/home/a/live.prs"},
        {"live", "live.prs"},
        {"/home/a/.hidden", "/home/a/.prs"},
    };
    for (const auto& [chosen, saved] : cases)
        EXPECT_EQ(PresetFileName(chosen, ".prs"), saved) << chosen;
    EXPECT_EQ(PresetFileName("/x/room.b.c", ".unt"), "/x/room.unt");
}

TEST_F(FilesTest, UnitFileHoldsUsedRecordsAndFillsTheRest) {
    LUnitControl m;
    test::StoreBoxPreset(m, 1, kDefaultImage);
    test::StoreBoxPreset(m, 3, kDefaultImage);
    m.systemBlock[1] = m.systemBlock[3] = kStoredPresetMark;
    m.systemBlock[17] = 2;  // power-on memory mode U01
    m.systemBlock[18] = 16; // current preset U16
    const auto path = (dir / "room.unt").string();
    ASSERT_TRUE(SaveUnitFile(m, path));
    const Bytes file = Slurp(path);
    ASSERT_EQ(file.size(), 26793u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 16), "**KV-90MIXV010**");
    for (int k = 0; k < 17; ++k) {
        const size_t at = 35 + 1574 * size_t(k);
        const bool used = k == 0 || k == 2;
        if (used) {
            EXPECT_EQ(file[at], k + 1);
            EXPECT_EQ(file[at + 1], kStoredPresetMark);
            EXPECT_EQ(file[at + 2], 'K'); // the name "KTV1   "
        } else {
            EXPECT_TRUE(std::all_of(file.begin() + at, file.begin() + at + 1572,
                                    [](uint8_t b) { return b == 100; }))
                << "record " << k + 1;
        }
        EXPECT_EQ(file[at + 1572], 13);
        EXPECT_EQ(file[at + 1573], 10);
    }
    // Record 17 follows the first byte of the system block (here 0: unused).
    auto read = ReadUnitFile(path);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value().systemBlock, m.systemBlock);
    ASSERT_EQ(read.value().records.size(), 17u);
    EXPECT_TRUE(UnitRecordInUse(read.value().records[2]));
    EXPECT_FALSE(UnitRecordInUse(read.value().records[1]));
    EXPECT_EQ(read.value().records[0].size(), 1572u);
}

// A unit file is taken only whole: its exact size, its header, every record closed by CR LF,
// each record in use numbered for its place and holding values the box can keep, and a
// system block whose flags name only records that hold a preset and whose memory mode and
// current preset are ones the box has.
TEST_F(FilesTest, BadUnitFilesAreRefusedNamingWhy) {
    LUnitControl m;
    test::StoreBoxPreset(m, 2, kDefaultImage);
    m.systemBlock[2] = kStoredPresetMark;
    const Bytes good = EncodeUnitFile(m);
    ASSERT_TRUE(DecodeUnitFile(good, good.size())) << DecodeUnitFile(good, good.size()).error();

    const size_t record2 = 35 + 1574; // record of preset 2
    auto with = [&](size_t at, uint8_t v) {
        Bytes b = good;
        b[at] = v;
        return b;
    };
    Bytes longer = good;
    longer.resize(good.size() + 5000, 7);
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"truncated", Bytes(good.begin(), good.begin() + 25200), "25200 bytes long"},
        {"longer", longer, "31793 bytes long"},
        {"header", with(15, '!'), "header"},
        {"record end", with(record2 + 1572, 'x'), "record 2 does not end with CR LF"},
        {"record number", with(record2, 9), "record 2 is marked as preset 9"},
        // InC gain (image byte 472 + 216) of preset 2 at 200.
        {"value out of range", with(record2 + 1 + 688, 200),
         "record 2: inputs[2].gain is 200; it runs from 0 to 100"},
        {"system block of 0xFF",
         [&] {
             Bytes b = good;
             std::fill_n(b.begin() + 16, kSystemBlockSize, 0xFF);
             return b;
         }(),
         "system block byte 0 (the flag of record 17) is 255 but record 17 holds no preset"},
        {"flag without record", with(16 + 5, 0xFF),
         "system block byte 5 (the flag of U05) is 255 but record 5 holds no preset"},
        {"odd flag", with(16 + 2, 0x01), "system block byte 2 (the flag of U02) is 1; it must be"},
        {"memory mode", with(16 + 17, 3),
         "system block byte 17 (the power-on memory mode) is 3; it must be 0, 1 or 2"},
        {"current preset", with(16 + 18, 17),
         "system block byte 18 (the current preset) is 17; it runs from 0 to 16"},
    };
    for (const auto& c : cases) {
        auto r = ReadUnitFile(Put("bad.unt", c.bytes));
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
    }
    // A record not in use is skipped by a download whatever it holds.
    EXPECT_TRUE(ReadUnitFile(Put("unused.unt", with(35 + 1574 * 5 + 700, 0xEE))));
}

TEST_F(FilesTest, FailedWriteLeavesTheOldFileAndNoLeftovers) {
    const auto path = Put("keep.prs", Bytes{1, 2, 3});
    EXPECT_FALSE(WriteFileAtomically((dir / "no-such-folder" / "x.prs").string(), Bytes{1}));
    ASSERT_TRUE(WriteFileAtomically(path, Bytes{9}));
    EXPECT_EQ(Slurp(path), Bytes{9});
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1u); // no temporary left behind
}

// What is not a regular file (a folder, a FIFO nobody writes to) is refused at once.
TEST_F(FilesTest, OnlyRegularFilesAreReadAndNothingWaitsOnAFifo) {
    const std::string fifo = (dir / "pipe.prs").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {fifo, dir.string()}) {
        auto r = ReadPresetFile(path);
        ASSERT_FALSE(r) << path;
        EXPECT_NE(r.error().find("not a regular file"), std::string::npos) << r.error();
        EXPECT_FALSE(WriteFileAtomically(path, Bytes{1}));
    }
}

// A replaced file keeps its mode; a read-only one is replaced only when the caller says so,
// and stays read-only; a symbolic link still points at the new file.
TEST_F(FilesTest, ReplacingKeepsTheModeAndReadOnlyFilesUnlessAllowed) {
    const auto mode = [](const std::string& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    };
    const struct {
        mode_t before;
        Replace replace;
        bool replaced;
    } cases[] = {
        {0640, Replace::Writable, true},
        {0600, Replace::Writable, true},
        {0444, Replace::Writable, false},
        {0444, Replace::EvenLocked, true},
    };
    for (const auto& c : cases) {
        const std::string path = Put("m.prs", Bytes{1, 2, 3});
        ::chmod(path.c_str(), c.before);
        const auto r = WriteFileAtomically(path, Bytes{9}, c.replace);
        EXPECT_EQ(bool(r), c.replaced) << std::oct << c.before;
        EXPECT_EQ(Slurp(path), c.replaced ? Bytes{9} : Bytes({1, 2, 3})) << std::oct << c.before;
        EXPECT_EQ(mode(path), c.before);
        if (!c.replaced) {
            EXPECT_NE(r.error().find("read-only"), std::string::npos);
        }
        ::chmod(path.c_str(), 0644);
        fs::remove(path);
    }
    const std::string real = Put("real.prs", Bytes{1});
    const std::string link = (dir / "link.prs").string();
    fs::create_symlink(real, link);
    ASSERT_TRUE(WriteFileAtomically(link, Bytes{7}));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(real), Bytes{7});
}

// New files are created as the umask says; replaced ones keep their mode (above).
TEST_F(FilesTest, NewFilesHonourTheUmask) {
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        const mode_t saved = ::umask(mask);
        const std::string path = (dir / "new.prs").string();
        const auto r = WriteFileAtomically(path, Bytes{1});
        ::umask(saved);
        ASSERT_TRUE(r) << r.error();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
        fs::remove(path);
    }
}

// In a sticky world-writable folder (as /tmp), a link another user planted is not followed,
// and no link leads a write into another user's file: the file it names stays as it was.
TEST_F(FilesTest, PlantedLinksAreRefusedAndTheirTargetsUntouched) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to give files to another user";
    constexpr uid_t kOther = 65534;
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const std::string secret = Put("secret.prs", Bytes{1, 2, 3});
    ::chmod(secret.c_str(), 0600);
    const std::string theirs = Put("theirs.prs", Bytes{4, 5});
    ASSERT_EQ(::chown(theirs.c_str(), kOther, kOther), 0);

    const struct {
        const char* what;
        std::string target;
        uid_t linkOwner;
        const char* reason;
    } cases[] = {
        {"planted by another user", secret, kOther, "made by another user"},
        {"ours, to another user's file", theirs, 0, "file of another user"},
    };
    for (const auto& c : cases) {
        const fs::path link = shared / "live.prs";
        const Bytes before = Slurp(c.target);
        fs::create_symlink(c.target, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const auto r = WriteFileAtomically(link.string(), Bytes{9});
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
        EXPECT_TRUE(CannotReplace(link.string())) << c.what;
        EXPECT_EQ(Slurp(c.target), before) << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        fs::remove(link);
    }
    // A link of our own to a file of our own is still followed.
    const fs::path link = shared / "mine.prs";
    fs::create_symlink(secret, link);
    ASSERT_TRUE(WriteFileAtomically(link.string(), Bytes{7}));
    EXPECT_EQ(Slurp(secret), Bytes{7});
}
