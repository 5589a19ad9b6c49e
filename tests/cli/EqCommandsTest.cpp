// kv90mix prs import-eq / export-eq, run in-process: the preset written, the report, the
// refusals, and the round trip through both text formats.
#include "EqCommands.h"

#include "FileCommands.h"
#include "eqfile/EqImport.h"
#include "eqfile/EqTextParser.h"
#include "model/PresetFiles.h"
#include "support/CliOutcome.h"
#include "support/TestDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace kv90;
using namespace kv90::cli;

namespace {

using Outcome = test::CliOutcome;

// A room-measurement program's list: ten filters, two empty entries, one high-pass.
constexpr const char* kRoomList = "Filter Settings file\n"
                                  "\n"
                                  "Room EQ V5.20\n"
                                  "Dated: 12-Mar-2024 21:14:03\n"
                                  "\n"
                                  "Notes:Room 3, microphone A\n"
                                  "\n"
                                  "Equaliser: Generic\n"
                                  "Filter  1: ON  PK       Fc   47.5 Hz  Gain  -8.0 dB  Q  5.00\n"
                                  "Filter  2: ON  PK       Fc   63.0 Hz  Gain  -5.0 dB  Q  2.00\n"
                                  "Filter  3: ON  None\n"
                                  "Filter  4: ON  PK       Fc    125 Hz  Gain  -3.5 dB  Q  4.00\n"
                                  "Filter  5: ON  LS       Fc   90.0 Hz  Gain   2.5 dB\n"
                                  "Filter  6: ON  PK       Fc    315 Hz  Gain  -6.3 dB  Q 11.30\n"
                                  "Filter  7: ON  HP       Fc   35.0 Hz\n"
                                  "Filter  8: ON  PK       Fc  1,250 Hz  Gain   1.8 dB  Q  3.00\n"
                                  "Filter  9: ON  None\n"
                                  "Filter 10: ON  PK       Fc  2,500 Hz  Gain  -2.4 dB  Q  7.10\n"
                                  "Filter 11: ON  HS       Fc  8,000 Hz  Gain  -1.5 dB  Q  0.71\n"
                                  "Filter 12: OFF PK       Fc  4,000 Hz  Gain   3.0 dB  Q  2.00\n";

// Gives each test its own folder with a preset (in) and the room list as a text file (list). Tests
// run the prs commands in-process through Prs, then read the presets back with Body and compare
// bytes, so a change anywhere in the body shows up, not only in the bands a test looks at.
class EqCliTest : public ::testing::Test {
  protected:
    test::TestDir dir{"kv90eq"};
    std::string in, list;

    void SetUp() override {
        in = dir.File("in.prs");
        auto m = std::make_unique<LUnitControl>();
        // The upper half of the first value is the frequency index and the lower half the gain
        // index; the second value holds the type in its high byte and the Q index in its low byte.
        // The slot belongs to another input than InA, so an import that reset the rest of the
        // preset would be noticed.
        m->image.inputs[1].slots[4].Set((99u << 16) | 77u, 0x0105); // something to keep
        ASSERT_TRUE(SavePresetFile(*m, in).ok());
        list = Put("room.txt", kRoomList);
    }

    std::string Put(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a command opens the path. Binary mode keeps the line ends as written.
        std::ofstream(dir.File(name), std::ios::binary) << text;
        return dir.File(name);
    }
    static Bytes Body(const std::string& path) {
        auto body = ReadPresetFile(path);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is
        // recorded here and the caller gets an empty body.
        EXPECT_TRUE(body.ok()) << path;
        return body.ok() ? body.value() : Bytes{};
    }
    static Outcome Prs(const std::vector<std::string>& args) {
        return test::RunCli(RunPresetCommand, args);
    }
};

// A slot of a preset body (the body is the image from byte 1 on).
FilterSlot SlotOf(const Bytes& body, size_t imageOffset) {
    FilterSlot s;
    // Image byte 1 is body byte 0, hence the minus one. The copy avoids reading a struct from an
    // address that may not be aligned for it. Nothing is checked against the size of the body, so
    // the caller must know that it is complete.
    std::memcpy(&s, body.data() + imageOffset - 1, sizeof s);
    return s;
}
size_t InASlot(int slot) {
    // Holds for InA alone: it counts from the start of the inputs, which relies on InA being the
    // first record and on the slots being the first thing in it.
    return offsetof(UnitImage, inputs) + size_t(slot) * sizeof(FilterSlot);
}

} // namespace

TEST_F(EqCliTest, ImportsATenFilterListIntoInA) {
    const std::string out = dir.File("out.prs");
    const Outcome r = Prs({"import-eq", in, "--channel", "InA", "--from", list, "-o", out});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_TRUE(r.err.empty());

    const Bytes before = Body(in), after = Body(out);
    // Stops the test before SlotOf could read past the end of a short body.
    ASSERT_EQ(after.size(), kPresetBodySize);
    // Bands in the order of the list; the high-pass is the low cut. {freq Hz, gain 0.1 dB, Q
    // index, type}: the Q values are table entries, so their index is exact.
    struct Band {
        // The None entries and the high-pass use up no band, so Filter 8 of the list becomes band
        // 6 and Filter 12 becomes band 9. Types are 0 for PK, 1 for LS and 2 for HS. Filter 5 is a
        // shelf without a Q and gets index 10, the same as the shelf with Q 0.71.
        double hz;
        int gainSteps, qIndex, type;
    } const bands[] = {
        {47.5, -80, 44, 0}, {63, -50, 28, 0},   {125, -35, 40, 0},
        {90, 25, 10, 1},    {315, -63, 58, 0},  {1250, 18, 35, 0},
        {2500, -24, 50, 0}, {8000, -15, 10, 2}, {4000, 30, 28, 0},
    };
    for (int b = 0; b < 9; ++b) {
        const FilterSlot s = SlotOf(after, InASlot(b));
        // The gain index counts tenths of a dB from the 0 dB index, so the -8.0 dB of the first
        // filter is 80 steps below it.
        EXPECT_EQ(s.freq, IndexOfFreq(bands[b].hz)) << b;
        // The OFF filter (band 9) was imported bypassed; a preset file keeps such a band flat.
        EXPECT_EQ(s.gain, kGainIndexZeroDb + (b == 8 ? 0 : bands[b].gainSteps)) << b;
        EXPECT_EQ(s.q, bands[b].qIndex) << b;
        EXPECT_EQ(s.type, bands[b].type) << b;
    }
    // Bands 10..20: flat peaks at their default frequency and Q.
    for (int b = 9; b < 20; ++b) {
        const FilterSlot s = SlotOf(after, InASlot(b));
        const BandValue d = LUnitControl::DefaultBand(ChannelIndex::InA, b);
        // Only the lower half, the gain, is forced to 120, the flat value; the upper half keeps
        // the frequency of the default band.
        EXPECT_EQ(s.GainFreq(), (d.gainFreq & 0xFFFF0000u) | 120u) << b;
        // Masking to the low byte keeps the default Q and expects type 0, a peak, whatever type
        // the default band has.
        EXPECT_EQ(s.QType(), d.qType & 0xFF) << b;
    }
    const FilterSlot cut = SlotOf(after, InASlot(kMicLowCutSlot));
    const FilterSlot cutBefore = SlotOf(before, InASlot(kMicLowCutSlot));
    EXPECT_EQ(cut.freq, IndexOfFreq(35));
    EXPECT_EQ(cut.type, 3); // BW -12
    // A high-pass line has no gain, so the gain already stored in the low cut slot must survive
    // the import.
    EXPECT_EQ(cut.gain, cutBefore.gain);
    // Nothing outside InA's bands and low cut moved.
    const size_t from = InASlot(0) - 1, to = InASlot(kMicLowCutSlot + 1) - 1;
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + long(from), after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + long(to), before.end(), after.begin() + long(to)));

    // The report: a line per filter with its line number and place, then the rest.
    for (const char* part :
         {"InA: 10 filters from " /* the path follows */, "(room-measurement filter settings)",
          "  line 9 -> band 1: PK 47.5 Hz -8.0 dB Q 5 -> ",
          "  line 15 -> low cut: HP 35.0 Hz -> BW -12 at ",
          "  line 20 -> band 9: OFF PK 4000.0 Hz +3.0 dB Q 2 -> ", " bypassed",
          "  bands 10-20: flat (0 dB), not in the file\n", "  2 empty (None) entries skipped\n",
          "largest difference between the requested and the box's curve, 20 Hz to 20 kHz: ",
          "wrote "})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    // One heading, ten filter lines, then four closing lines: flat bands, skipped entries, largest
    // difference and the path written.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 10 + 4);

    // The same as JSON, with the figures of the core's own import.
    const std::string outJson = dir.File("json.prs");
    // The options come in another order than in the first run, and the preset written must still
    // be the same.
    const Outcome j =
        Prs({"import-eq", in, "--json", "--from", list, "--channel", "InA", "-o", outJson});
    ASSERT_EQ(j.code, kExitOk) << j.err;
    EXPECT_EQ(Body(outJson), after);
    QJsonParseError error{};
    const QJsonObject root =
        QJsonDocument::fromJson(QByteArray::fromStdString(j.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << j.out;
    // The expected figures come from the core import of the same text, so the command is checked
    // for passing them on unchanged, not for the arithmetic behind them.
    const EqImport core = SnapEqFilters(ParseEqText(kRoomList).filters, 0);
    EXPECT_EQ(root["channel"].toString(), "InA");
    // An input has no voice and dance sets, so there is no set to name.
    EXPECT_TRUE(root["set"].isNull());
    EXPECT_EQ(root["format"].toString(), "rew");
    const QJsonArray filters = root["filters"].toArray();
    ASSERT_EQ(filters.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const QJsonObject f = filters[i].toObject();
        const EqSnappedFilter& s = core.filters[size_t(i)];
        EXPECT_EQ(f["line"].toInt(), s.requested.line);
        EXPECT_EQ(f["snapped"].toObject()["freqIndex"].toInt(), s.freqIndex);
        EXPECT_EQ(f["target"].toString(), s.slot == EqSlot::Band ? "band" : "lowCut");
    }
    // The None entries are not in the array, so the high-pass, Filter 7 of the list, is element 5
    // and the OFF filter is element 9.
    EXPECT_EQ(filters[5].toObject()["snapped"].toObject()["slopeText"].toString(), "BW -12");
    EXPECT_EQ(filters[9].toObject()["on"].toBool(), false);
    EXPECT_EQ(root["flatBands"].toArray().size(), 11);
    EXPECT_EQ(root["emptyFilters"].toInt(), 2);
    // The number has been through JSON text, so it is compared with a tolerance.
    EXPECT_NEAR(root["maxDifferenceDb"].toDouble(), core.maxDifferenceDb, 1e-9);
    // Rules out that the two figures agree merely because both are zero.
    EXPECT_GT(core.maxDifferenceDb, 0.0);
}

TEST_F(EqCliTest, RefusesBadListsAndWritesNothing) {
    const std::string out = dir.File("out.prs");
    std::string bad = kRoomList;
    bad.replace(bad.find("Filter  6: ON  PK"), 17, "Filter  6: ON  NO");
    const std::string badList = Put("bad.txt", bad);
    std::string eleven = "Filter: ON PK Fc 40 Hz Gain -1 dB Q 2\n";
    for (int i = 0; i < 10; ++i)
        eleven += eleven.substr(0, eleven.find('\n') + 1);
    struct Case {
        std::vector<std::string> args;
        std::string err; // the whole line, or its start when it ends in "..."
    } const cases[] = {
        {{"import-eq", in, "--channel", "InA", "--from", badList, "-o", out},
         "kv90mix: " + badList + ":14: a notch filter (NO) is not a filter the box has\n"},
        {{"import-eq", in, "--channel", "Out2", "--from", list, "-o", out},
         "kv90mix: " + list +
             ": 10 filters need a band, but Out2 has 6 bands (lines 16, 18, "
             "19 and 20 left over)\n"},
        {{"import-eq", in, "--channel", "Out3", "--from",
          Put("x.txt", eleven + "Q: 1\nFilter: "
                                "ON X\n"),
          "-o", out},
         "kv90mix: " + dir.File("x.txt") +
             ":12: 'Q:' lines are not imported; only Preamp and "
             "Filter lines are (and 1 more bad line: 13)\n"},
        {{"import-eq", in, "--channel", "InA", "--from", dir.File("none.txt"), "-o", out},
         "kv90mix: " + dir.File("none.txt") + ": cannot open..."},
        {{"import-eq", dir.File("none.prs"), "--channel", "InA", "--from", list, "-o", out},
         "kv90mix: " + dir.File("none.prs") + ": cannot open..."},
        {{"import-eq", in, "--channel", "InA", "--from", list, "-o",
          dir.File("no/such/folder/out.prs")},
         "kv90mix: " + dir.File("no/such/folder/out.prs") + ": its folder " +
             dir.File("no/such/folder") + " does not exist\n"},
        {{"import-eq", in, "--channel", "InA", "--from", list},
         "kv90mix: prs import-eq: no --output given; usage: ..."},
        {{"import-eq", in, "--channel", "InA", "-o", out},
         "kv90mix: prs import-eq: no --from given; usage: ..."},
        {{"import-eq", in, "--channel", "Out9", "--from", list, "-o", out},
         "kv90mix: prs import-eq: unknown channel 'Out9' (one of InA, ..."},
        {{"import-eq", in, "--channel", "Out1", "--set", "party", "--from", list, "-o", out},
         "kv90mix: prs import-eq: unknown output set 'party' (one of voice, dance); usage: ..."},
        {{"import-eq", "--channel", "InA", "--from", list, "-o", out},
         "kv90mix: prs import-eq: no preset file given; usage: ..."},
        {{"import-eq", in, "--from", list, "-o", out},
         "kv90mix: prs import-eq: no --channel given; usage: ..."},
        {{"import-eq", in, "--channel", "InA", "--from", list, "-o"},
         "kv90mix: prs import-eq: --output needs a value; usage: ..."},
        {{"export-eq", in, "--channel", "InA", "--format", "csv"},
         "kv90mix: prs export-eq: unknown format 'csv' (one of apo, rew); usage: ..."},
        {{"export-eq", in, "--channel", "InA", "--csv"},
         "kv90mix: prs export-eq: unknown option '--csv'; usage: ..."},
        {{"export-eq", in, in, "--channel", "InA"},
         "kv90mix: prs export-eq: unexpected argument '" + in + "'; usage: ..."},
    };
    for (const Case& c : cases) {
        const Outcome r = Prs(c.args);
        EXPECT_EQ(r.code, kExitUsage) << c.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // The three dots are a mark of this table and not part of the message; they are cut off
        // and the rest is compared as a prefix.
        if (c.err.ends_with("..."))
            EXPECT_EQ(r.err.rfind(c.err.substr(0, c.err.size() - 3), 0), 0u) << r.err;
        else
            EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // The rows share one output path, so it must still be absent after each of them. This is
        // why the check with an existing output comes after the loop.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.err;
    }
    // An existing output stays as it was.
    std::filesystem::copy_file(in, out);
    EXPECT_EQ(Prs({"import-eq", in, "--channel", "InA", "--from", badList, "-o", out}).code,
              kExitUsage);
    EXPECT_EQ(Body(out), Body(in));
}

TEST_F(EqCliTest, ExportedBandsImportBackExactlyIntoTheChosenSet) {
    // Out1 with different voice and dance bands; the preset selects the dance set.
    auto m = std::make_unique<LUnitControl>();
    // The formulas give the two sets different values in every band, so a mix-up cannot pass. For
    // b = 4 both have frequency index 140, but voice has gain index 94, Q index 24 and type 0,
    // while dance has 138, 14 and 1. No gain is the flat 120, so each band has something to
    // export.
    for (int b = 0; b < 9; ++b) {
        m->image.voiceOutputs[0].slots[b].Set(uint32_t(100 + 10 * b) << 16 | uint32_t(90 + b),
                                              uint16_t(20 + b));
        m->image.danceOutputs[0].slots[b].Set(uint32_t(40 + 25 * b) << 16 | uint32_t(150 - 3 * b),
                                              uint16_t((b % 3) << 8 | (10 + b)));
    }
    // Commands without --set work on the set selected here.
    m->image.system.hiMode = uint16_t(HiMode::Dance);
    const std::string preset = dir.File("sets.prs");
    ASSERT_TRUE(SavePresetFile(*m, preset).ok());

    for (const char* format : {"apo", "rew"}) {
        const Outcome ex = Prs({"export-eq", preset, "--channel", "Out1", "--format", format});
        ASSERT_EQ(ex.code, kExitOk) << ex.err;
        // The nine bands follow one heading line in the apo format and five in the rew format.
        EXPECT_EQ(std::count(ex.out.begin(), ex.out.end(), '\n'),
                  std::string(format) == "apo" ? 1 + 9 : 5 + 9)
            << ex.out;
        const std::string text = Put(std::string("out1.") + format, ex.out);
        const std::string back = dir.File(std::string("back-") + format + ".prs");
        const Outcome im =
            Prs({"import-eq", preset, "--channel", "Out1", "--from", text, "-o", back});
        ASSERT_EQ(im.code, kExitOk) << im.err;
        EXPECT_NE(im.out.find("Out1 (dance set): 9 filters"), std::string::npos) << im.out;
        // The text must carry enough digits for each value to snap back to the index it came from;
        // then the requested and the resulting curve do not differ.
        EXPECT_NE(im.out.find("0.00 dB at"), std::string::npos) << im.out;
        // Covers the whole body, so the import may not touch the voice set or any other channel
        // either.
        EXPECT_EQ(Body(back), Body(preset)) << format;
    }

    // The dance bands into the voice set: voice changes, dance and the selected set stay.
    const Outcome dance = Prs({"export-eq", preset, "--channel", "Out1"});
    const std::string text = Put("dance.txt", dance.out);
    const std::string mixed = dir.File("mixed.prs");
    ASSERT_EQ(Prs({"import-eq", preset, "--channel", "Out1", "--set", "voice", "--from", text, "-o",
                   mixed})
                  .code,
              kExitOk);
    const Outcome voice = Prs({"export-eq", mixed, "--channel", "Out1", "--set", "voice"});
    // Compares from the first line end on, so the heading may differ between the sets while all
    // band lines must match.
    EXPECT_EQ(voice.out.substr(voice.out.find('\n')), dance.out.substr(dance.out.find('\n')));
    // Without --set this reads the dance set again, heading included, which shows that writing the
    // voice set left it alone.
    EXPECT_EQ(Prs({"export-eq", mixed, "--channel", "Out1"}).out, dance.out);
    auto reread = std::make_unique<LUnitControl>();
    // The body goes in from image byte 1 on, the reverse of the shift in SlotOf.
    std::memcpy(reread->image.Bytes().data() + 1, Body(mixed).data(), kPresetBodySize);
    EXPECT_EQ(reread->image.system.hiMode, uint16_t(HiMode::Dance));
}
