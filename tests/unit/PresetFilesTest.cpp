// Preset and unit files: exact bytes, the checks that refuse bad files, names, safe writes.
#include "model/PresetFiles.h"

#include "model/FileIo.h"
#include "support/TestDir.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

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
    };
    for (const auto& c : cases) {
        auto r = ReadPresetFile(Put("bad.prs", c.bytes));
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << c.what << ": " << r.error();
    }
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
    for (int b = 0; b < 32; ++b) {
        Bytes block(51, uint8_t(0x30 + b % 10));
        block[0] = uint8_t(b);
        if (b == 0) block[1] = kStoredPresetMark;
        m.StorePresetRecord(1, block);
        m.StorePresetRecord(3, block);
    }
    m.presetSlotUsed[0] = 1;
    m.presetSlotUsed[2] = 1;
    for (size_t i = 0; i < kSystemBlockSize; ++i)
        m.systemBlock[i] = uint8_t(i + 0);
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
            EXPECT_EQ(file[at + 2], 0x30);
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
    EXPECT_EQ(read.value().systemBlock[18], 18);
    ASSERT_EQ(read.value().records.size(), 17u);
    EXPECT_TRUE(UnitRecordInUse(read.value().records[2]));
    EXPECT_FALSE(UnitRecordInUse(read.value().records[1]));
    EXPECT_EQ(read.value().records[0].size(), 1572u);
}

TEST_F(FilesTest, UnitFileCutsShortAndLongFiles) {
    Bytes file(kUnitFileSize, 100);
    std::memcpy(file.data(), kFileHeader.data(), 16);
    // Just long enough: the last record keeps the bytes it has.
    Bytes minimal(file.begin(), file.begin() + kUnitFileMinSize + 1);
    auto r = DecodeUnitFile(minimal, minimal.size());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value().records.size(), 16u);
    EXPECT_EQ(r.value().records.back().size(), kUnitFileMinSize + 1 - 35 - 15 * 1574);

    Bytes tooShort(file.begin(), file.begin() + kUnitFileMinSize);
    EXPECT_FALSE(ReadUnitFile(Put("short.unt", tooShort)));
    Bytes badHeader = file;
    badHeader[15] = '!';
    auto bad = ReadUnitFile(Put("bad.unt", badHeader));
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("header"), std::string::npos);
    Bytes longer = file;
    longer.resize(file.size() + 5000, 7);
    auto lr = ReadUnitFile(Put("long.unt", longer));
    ASSERT_TRUE(lr);
    EXPECT_EQ(lr.value().records.size(), 17u);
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
