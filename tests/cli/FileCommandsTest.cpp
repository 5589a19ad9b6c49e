// kv90mix prs/unt commands, run in-process: outputs, exit codes and refusals.
#include "FileCommands.h"

#include "model/PresetFiles.h"
#include "support/BoxRecords.h"
#include "support/CliOutcome.h"
#include "support/TestDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace kv90;
using namespace kv90::cli;
namespace fs = std::filesystem;

namespace {

using Outcome = test::CliOutcome;

// Runs the preset and unit file commands in-process and judges them by exit code, standard output
// and standard error. Input files live in a directory owned by the fixture and come from the tool
// itself, from an LUnitControl saved to disk, or from raw bytes when the file has to be broken.
// The JSON check goes further than named fields: WithOrder parses the output while noting key
// order, and Lay then turns that tree back into bytes for comparison with the default image.
// WithOrder has to come first, because Lay walks objects by the "__order" list it adds.
class CliTest : public ::testing::Test {
  protected:
    test::TestDir dir{"kv90cli"};

    // Only names a place in the test directory and creates nothing, so it also serves for files
    // that must be missing.
    std::string Path(const std::string& name) const { return dir.File(name); }

    static Outcome Prs(const std::vector<std::string>& args) {
        return test::RunCli(RunPresetCommand, args);
    }
    static Outcome Unt(const std::vector<std::string>& args) {
        return test::RunCli(RunUnitCommand, args);
    }
    // The stream is a temporary, so it is flushed and closed before the path is returned and a
    // command can read the whole file. Binary mode keeps a 0x0A byte from being expanded on
    // platforms that translate line ends.
    std::string Put(const std::string& name, const Bytes& bytes) {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return Path(name);
    }
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function returning a string.
    std::string SavePreset(const std::string& name, LUnitControl& m) {
        EXPECT_TRUE(SavePresetFile(m, Path(name)));
        return Path(name);
    }
};

// Lays the JSON back into image bytes, field by field in layout order: slots as word, word,
// byte, byte; the name as 7 characters; every other number as a word.
void Lay(const QJsonValue& v, const QString& key, Bytes& out) {
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // WithOrder adds no "__order" to an object holding "q", so a slot arrives here with
        // exactly its four keys.
        if (o.contains("q") && o.size() == 4) {
            for (const char* k : {"gain", "freq"}) {
                const int w = o[k].toInt();
                // Low byte first: a frequency of 267 (0x010B) becomes 0B 01.
                out.push_back(uint8_t(w));
                out.push_back(uint8_t(w >> 8));
            }
            // These two take one byte each, making a slot six bytes: gain 112, freq 45, q 0, type
            // 3 gives 70 00 2D 00 00 03.
            out.push_back(uint8_t(o["q"].toInt()));
            out.push_back(uint8_t(o["type"].toInt()));
            return;
        }
        // QJsonObject sorts its keys, so walk them in the order the document gave them.
        for (const QString& k : o.value("__order").toVariant().toStringList())
            Lay(o[k], k, out);
        return;
    }
    // Elements follow one another with no count or separator, so a mix of 0, 90, 0, 0 is simply
    // eight bytes.
    if (v.isArray()) {
        for (const QJsonValue& e : v.toArray())
            Lay(e, key, out);
        return;
    }
    // One byte per character with no terminator; the padding blanks in "KTV1   " count, or
    // everything after the name would shift.
    if (v.isString()) {
        for (QChar c : v.toString())
            out.push_back(uint8_t(c.unicode()));
        return;
    }
    const int w = v.toInt();
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
}

// Keys in document order (QJsonObject would sort them).
QJsonValue WithOrder(const std::string& json, size_t& pos);

} // namespace

// Checks the output twice: a sample of fields by name, which gives readable failures, then the
// complete byte sequence, which catches a field the sample leaves out.
TEST_F(CliTest, NewPresetShowsTheFactoryDefaultsAsJson) {
    const Outcome made = Prs({"new", Path("d.prs")});
    ASSERT_EQ(made.code, kExitOk) << made.err;
    const Outcome shown = Prs({"show", Path("d.prs"), "--json"});
    ASSERT_EQ(shown.code, kExitOk) << shown.err;

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(shown.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = doc.object();
    EXPECT_EQ(root["presetName"].toString(), "KTV1   ");
    const QJsonArray inputs = root["inputs"].toArray();
    ASSERT_EQ(inputs.size(), 3);
    const QJsonObject inA = inputs[0].toObject();
    EXPECT_EQ(inA["slots"].toArray().size(), 34);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(inA["slots"].toArray()[21].toObject(),
              (QJsonObject{{"gain", 112}, {"freq", 45}, {"q", 0}, {"type", 3}}));
    EXPECT_EQ(inA["slots"].toArray()[17].toObject()["q"].toInt(), 7);
    EXPECT_EQ(inA["gain"].toInt(), 80);
    EXPECT_EQ(inA["fbtLevel"].toInt(), 2);
    const QJsonObject inC = inputs[2].toObject();
    EXPECT_EQ(inC["keyShift"].toInt(), 5);
    EXPECT_EQ(inC["exciterHighFreq"].toInt(), 242);
    EXPECT_EQ(inC["dvdGain"].toInt(), 100);
    const QJsonArray voice = root["voiceOutputs"].toArray();
    ASSERT_EQ(voice.size(), 4);
    EXPECT_EQ(voice[2].toObject()["mix"].toArray(), (QJsonArray{0, 90, 0, 0}));
    EXPECT_EQ(voice[2].toObject()["slots"].toArray()[7].toObject()["freq"].toInt(), 71);
    EXPECT_EQ(voice[0].toObject()["compRelease"].toInt(), 499);
    // Reserved words are printed as well; dropping one would shift the bytes behind it in the
    // comparison at the end.
    EXPECT_EQ(voice[0].toObject()["reserved"].toInt(), 90);
    const QJsonObject fx = root["effects"].toObject();
    EXPECT_EQ(fx["echoSlots"].toArray()[4].toObject(),
              (QJsonObject{{"gain", 120}, {"freq", 267}, {"q", 4}, {"type", 4}}));
    EXPECT_EQ(fx["reverbTime"].toInt(), 121);
    EXPECT_EQ(fx["effectLimit"].toInt(), 100);
    EXPECT_EQ(root["danceOutputs"].toArray().size(), 4);
    EXPECT_EQ(root["danceOutputs"].toArray()[2].toObject()["mix"].toArray(),
              (QJsonArray{0, 90, 0, 0}));
    const QJsonObject sys = root["system"].toObject();
    EXPECT_EQ(sys["hiMode"].toInt(), 1);
    EXPECT_EQ(sys["micLink"].toInt(), 1);
    EXPECT_EQ(sys["micLimit"].toInt(), 100);

    // Every stored integer is there, in layout order: laid back into bytes it is the image.
    size_t pos = 0;
    Bytes laid;
    Lay(WithOrder(shown.out, pos), "", laid);
    const auto image = kDefaultImage.Bytes();
    // The range covers image bytes 1 to 1565 and leaves out byte 0. Comparing whole vectors also
    // compares their length, so an extra, missing or misplaced field fails.
    EXPECT_EQ(laid, Bytes(image.begin() + 1, image.begin() + 1566));
}

// Sets a few stored numbers whose readable form is known and looks for that form in the report.
TEST_F(CliTest, TextReportReadsInPhysicalUnits) {
    LUnitControl m;
    // 4800 steps print as 100.00ms, which is 48 steps to the millisecond; 34.40M is the distance
    // covered in that time at 344 metres a second.
    m.image.voiceOutputs[0].delayA = 4800;
    m.image.effects.reverbTime = 99;
    // Stored 0 is the lowest shift, shown as b5, and does not mean "no shift".
    m.image.inputs[2].keyShift = 0;
    const Outcome shown = Prs({"show", SavePreset("a.prs", m)});
    ASSERT_EQ(shown.code, kExitOk);
    // Searching for fragments leaves the rest of the layout free, but the blanks inside a fragment
    // must match exactly.
    for (const char* text :
         {"preset name \"KTV1   \"", "InC  music", "Out3 subwoofer (voice set)",
          "100.00ms (34.40M)", "1.00s", "keyShift        b5", "band 12   Peak        1.00KHz",
          "low cut   BW -12       55.7Hz", "high cut  LK -24      101.5Hz", "1:3.0"})
        EXPECT_NE(shown.out.find(text), std::string::npos) << text;
}

// Both controls start from the same defaults, so the two fields set on b are the only differences
// there can be.
TEST_F(CliTest, DiffListsEveryDifferenceAndSetsTheExitCode) {
    LUnitControl a, b;
    b.image.inputs[2].gain = 50;
    b.image.inputs[0].slots[3].freq = 70;
    const std::string pa = SavePreset("a.prs", a), pb = SavePreset("b.prs", b);
    const Outcome same = Prs({"diff", pa, pa});
    EXPECT_EQ(same.code, kExitOk);
    const Outcome differ = Prs({"diff", pa, pb});
    EXPECT_EQ(differ.code, kExitDifferent);
    // An exact match also rules out further lines and fixes the order: inputs[0] comes first
    // although inputs[2] was changed first. The frequency carries its physical value, the gain
    // only its number.
    EXPECT_EQ(differ.out,
              "inputs[0].slots[3].freq: 61 (80.6Hz) -> 70 (99.2Hz)\ninputs[2].gain: 0 -> 50\n");
}

// Each broken file is derived from a valid one by a single kind of damage, so a refusal can be
// tied to that damage.
TEST_F(CliTest, BadFilesAndUsageExitTwoWithOneLineAndWriteNothing) {
    LUnitControl m;
    const Bytes good = EncodePresetFile(m.BuildPresetBody());
    Bytes header = good;
    // The length stays right, so only the header check can refuse this file.
    header[0] = 'X';
    // One byte short here and one byte over below: the length has to match exactly in both
    // directions.
    const std::string shortFile = Put("short.prs", Bytes(good.begin(), good.end() - 1));
    const std::string longFile = Put("long.prs", [&] {
        Bytes l = good;
        l.push_back(1);
        return l;
    }());
    const std::string badHeader = Put("header.prs", header);
    const std::string goodFile = Put("good.prs", good);
    // The word is stored low byte first, so 00 90 reads as 0x9000, which is 36864. Header and
    // length stay valid, leaving the value itself as the reason for refusal.
    Bytes hostile = good;
    hostile[16 + 7] = 0x00; // InA band 1 gain word 36864 (file offset f is image byte f - 15)
    hostile[16 + 8] = 0x90;
    const std::string hostileFile = Put("hostile.prs", hostile);
    Bytes unit = EncodeUnitFile(m);
    const std::string truncatedUnit = Put("cut.unt", Bytes(unit.begin(), unit.begin() + 25200));
    const struct {
        std::vector<std::string> args;
        // Picks the command: true runs the unit command, false the preset command.
        bool unit;
        std::string mentions;
    } cases[] = {
        {{"show", shortFile}, false, shortFile},
        {{"show", longFile, "--json"}, false, longFile},
        {{"show", badHeader}, false, "header"},
        {{"diff", goodFile, badHeader}, false, badHeader},
        {{"show", Path("missing.prs")}, false, "missing.prs"},
        {{"new", Path("no/such/dir/x.prs")}, false, "x.prs"},
        {{"show"}, false, "usage"},
        {{"frobnicate"}, false, "usage"},
        {{"show", goodFile}, true, goodFile}, // a preset file is no unit file
        // Values the box cannot hold are refused, naming the field, not shown as nonsense.
        {{"show", hostileFile}, false, "inputs[0].slots[0].gain is 36864"},
        {{"diff", goodFile, hostileFile}, false, "inputs[0].slots[0].gain is 36864"},
        {{"show", truncatedUnit}, true, "25200 bytes long"},
    };
    for (const auto& c : cases) {
        const Outcome r = c.unit ? Unt(c.args) : Prs(c.args);
        EXPECT_EQ(r.code, kExitUsage) << c.mentions;
        // In the diff cases the first file loads properly and only the second is refused, yet
        // nothing may have been printed by then.
        EXPECT_TRUE(r.out.empty()) << c.mentions;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // One newline means one complete message line, and that holds for the usage text too.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The "new" case names a directory that does not exist; the command must fail without creating
    // its parents.
    EXPECT_FALSE(fs::exists(Path("no")));
}

// Fills presets 2 and 5 only, so the listing has to show gaps as well as names.
TEST_F(CliTest, UnitShowListsRecordsAndNames) {
    LUnitControl m;
    test::StoreBoxPreset(m, 2, kDefaultImage, "Ballad ");
    test::StoreBoxPreset(m, 5, kDefaultImage, "Rock 5 ");
    // A non-zero byte at index 2 shows that the block is printed in order and as two-digit hex.
    m.systemBlock[2] = 0xFF;
    m.systemBlock[17] = 2;
    ASSERT_TRUE(SaveUnitFile(m, Path("room.unt")));
    const Outcome text = Unt({"show", Path("room.unt")});
    ASSERT_EQ(text.code, kExitOk) << text.err;
    EXPECT_NE(text.out.find("system block: 00 00 FF 00"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("U02  \"Ballad \""), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("U05  \"Rock 5 \""), std::string::npos);
    EXPECT_NE(text.out.find("U01  (empty)"), std::string::npos);
    // The last record is labelled with # where the ones checked above carry U.
    EXPECT_NE(text.out.find("#17  (empty)"), std::string::npos);

    const Outcome json = Unt({"show", Path("room.unt"), "--json"});
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(root["systemBlock"].toArray().size(), 19);
    const QJsonArray records = root["records"].toArray();
    ASSERT_EQ(records.size(), 17);
    // The array counts from 0 and presets from 1, so U02 is records[1]. Unused records stay in the
    // array, which keeps that relation intact.
    EXPECT_EQ(records[1].toObject()["name"].toString(), "Ballad ");
    EXPECT_FALSE(records[0].toObject()["used"].toBool());
}

namespace {

// A tiny reader for our own JSON output that keeps object key order in "__order".
void SkipSpace(const std::string& s, size_t& pos) {
    // The cast matters: isspace is undefined for a negative char.
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
        ++pos;
}

// Expects pos on the opening quote and leaves it behind the closing one. Escapes are not decoded,
// so the text read must contain none.
QString ReadString(const std::string& s, size_t& pos) {
    std::string out;
    for (++pos; pos < s.size() && s[pos] != '"'; ++pos)
        out += s[pos];
    ++pos;
    return QString::fromStdString(out);
}

// Recursive reader that leaves pos just behind the value it returns, which is how the callers find
// the next comma or bracket. It indexes without checking for the end, so the text must be
// well-formed; the test has QJsonDocument accept it first.
QJsonValue WithOrder(const std::string& s, size_t& pos) {
    SkipSpace(s, pos);
    if (s[pos] == '{') {
        QJsonObject o;
        QStringList order;
        ++pos;
        for (SkipSpace(s, pos); s[pos] != '}'; SkipSpace(s, pos)) {
            const QString key = ReadString(s, pos);
            SkipSpace(s, pos);
            ++pos; // ':'
            o[key] = WithOrder(s, pos);
            // The object itself sorts its keys, so document order survives only in this list.
            order << key;
            SkipSpace(s, pos);
            if (s[pos] == ',') ++pos;
        }
        ++pos;
        // A fifth key would make Lay miss the slot and write q and type as words instead of bytes.
        if (!o.contains("q")) o["__order"] = QJsonArray::fromStringList(order);
        return o;
    }
    if (s[pos] == '[') {
        QJsonArray a;
        ++pos;
        for (SkipSpace(s, pos); s[pos] != ']'; SkipSpace(s, pos)) {
            a.append(WithOrder(s, pos));
            SkipSpace(s, pos);
            if (s[pos] == ',') ++pos;
        }
        ++pos;
        return a;
    }
    if (s[pos] == '"') return ReadString(s, pos);
    // Reads integers only. A value such as true gives an empty run of digits, on which stoi throws
    // and the test fails.
    size_t end = pos;
    while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '-'))
        ++end;
    const int v = std::stoi(s.substr(pos, end - pos));
    pos = end;
    return v;
}

} // namespace
