// Presets in the box, whole-unit upload and download, memory mode, module address, lock.
#include "model/PresetFiles.h"
#include "support/LinkFixture.h"
#include "support/LinkTestKit.h"

#include <QElapsedTimer>
#include <cstring>
#include <filesystem>

using namespace kv90;
using namespace kv90::test;
namespace fs = std::filesystem;

namespace {

// Every test here begins on a finished link to `box` over the net channel, so it can start an
// operation at once. The checks then compare what the box holds, what the model and host were
// told, and which frames are in `channels.log`. Tests that need a box which does not link straight
// away use LinkFixture directly.
class SequenceTest : public LinkFixture {
  protected:
    SimBox box;
    void SetUp() override {
        // The box has to be in place before LinkUp, which opens the link to it. A fatal failure
        // here makes GoogleTest skip the test body, so no test runs without a link.
        channels.netBox = &box;
        ASSERT_TRUE(LinkUp());
    }
    // Runs an operation and waits for the sequence to end (the host hears LinkReady).
    ::testing::AssertionResult Completes(const std::function<void()>& operation, int ms = 5000) {
        // LinkUp has already raised `ready`, so only a rise above the count taken here proves that
        // this operation ended. Idle is required in the same poll so that a following operation
        // starts from rest.
        const int before = host.ready;
        operation();
        if (WaitFor(
                [&] {
                    return host.ready > before && link->GetOperationState() == OperationState::Idle;
                },
                ms))
            return ::testing::AssertionSuccess();
        // The number of the state is printed because it shows at which step the sequence stopped.
        return ::testing::AssertionFailure()
               << "sequence did not end; state " << int(link->GetOperationState());
    }
    // The process id keeps test processes running side by side apart, and `name` keeps the files
    // of one process apart.
    static std::string TempPath(const std::string& name) {
        return (fs::temp_directory_path() / ("kv90seq-" + std::to_string(::getpid()) + "-" + name))
            .string();
    }
};

} // namespace

TEST_F(SequenceTest, StoreNamesThePresetInTheBoxAndTheLists) {
    // StorePreset counts slots from 0 while the box counts presets from 1: slot 4 becomes preset 5
    // in the box, in the frame and in CurrentPreset, but stays index 4 in `presetSlotUsed`.
    ASSERT_TRUE(Completes([&] { link->StorePreset(4, "Live"); }));
    EXPECT_TRUE(box.Eeprom().IsStored(5));
    // The name field is read as exactly 7 characters without relying on a terminator, so "Live"
    // must come back padded with three spaces.
    EXPECT_EQ(std::string(box.Eeprom().PresetImage(5).presetName, 7), "Live   ");
    EXPECT_EQ(host.presetNames[5], "Live   ");
    EXPECT_EQ(link->CurrentPreset(), 5);
    // Byte 5 of a sent frame is its command code and byte 6 the first byte after it, here the
    // preset number.
    EXPECT_EQ(LastSent(Cmd::StorePreset)->at(6), 5);
    EXPECT_EQ(host.progressMax, 2);
    EXPECT_FALSE(host.progressVisible);
    EXPECT_EQ(model.presetSlotUsed[4], 1);
}

TEST_F(SequenceTest, RecallReadsTheParameterBlocksAgain) {
    // The gain is set in the box itself, so the stored preset holds 5 while the live image later
    // holds 77. The model can then end at 5 only if the box recalled the preset before the blocks
    // were read.
    box.MutableImage().inputs[0].gain = 5;
    ASSERT_TRUE(Completes([&] { link->StorePreset(0, "A"); }));
    box.MutableImage().inputs[0].gain = 77; // edited at the box's front panel
    // The count covers the whole log, so the difference is taken to leave out blocks read before
    // the recall.
    const size_t before = CountSent(Cmd::ReadParamBlock);
    // RecallPreset takes the box's number, counted from 1, unlike StorePreset: 1 recalls what slot
    // 0 stored.
    ASSERT_TRUE(Completes([&] { link->RecallPreset(1); }));
    EXPECT_EQ(CountSent(Cmd::ReadParamBlock) - before, 32u);
    EXPECT_EQ(model.image.inputs[0].gain, 5);
    EXPECT_EQ(LastSent(Cmd::RecallPreset)->at(6), 1);
    EXPECT_EQ(host.progressMax, 32);
}

TEST_F(SequenceTest, FactoryResetEmptiesTheBoxAndReadsItAgain) {
    ASSERT_TRUE(Completes([&] { link->StorePreset(2, "Gone"); }));
    // This edit bypasses the model. If the blocks were read before the reset took effect, the 3
    // would reach the model and the comparison with the default image would fail.
    box.MutableImage().inputs[1].gain = 3;
    ASSERT_TRUE(Completes([&] { link->FactoryReset(); }));
    EXPECT_FALSE(box.Eeprom().IsStored(3));
    EXPECT_EQ(model.presetSlotUsed[2], 0);
    EXPECT_EQ(model.image.inputs[1].gain, kDefaultImage.inputs[1].gain);
    EXPECT_EQ(link->LinkMissLimit(), 15); // until the next acknowledge
}

TEST_F(SequenceTest, MemoryModeIsSentAndRaisesTheMissLimitUntilTheAcknowledge) {
    for (int mode : {2, 1, 0}) {
        link->SetWorkingStatus(mode);
        // The limit is checked straight after the call, with no wait, so it must be raised before
        // SetWorkingStatus returns.
        EXPECT_EQ(link->LinkMissLimit(), 15);
        // Waiting for the limit to fall back to 5 as well as for the mode makes the 15 seen in the
        // next pass a new rise and not a leftover.
        ASSERT_TRUE(WaitFor(
            [&] { return box.Eeprom().MemoryMode() == mode && link->LinkMissLimit() == 5; }));
        EXPECT_EQ(model.image.system.workingStatus, mode);
    }
    // The loop ends with mode 0, so this is the text for 0.
    EXPECT_EQ(host.workingStatus, "Working Status : Memorize");
}

TEST_F(SequenceTest, UploadOfU02AndU05WritesTheUnitFile) {
    // Slots 1 and 4 leave gaps before and between the stored presets, so the upload has to pick
    // presets 2 and 5 out of empty ones.
    ASSERT_TRUE(Completes([&] { link->StorePreset(1, "Two"); }));
    ASSERT_TRUE(Completes([&] { link->StorePreset(4, "Five"); }));
    // The chosen name has a dot inside it and already ends in the extension. The path to expect is
    // therefore taken from PresetFileName and not built by hand.
    const std::string chosen = TempPath("room.backup.unt");
    host.unitFileName = chosen;
    const size_t before = channels.log.sent.size();
    // A fatal assertion inside the lambda leaves only the lambda. If the upload were refused,
    // Completes would go on to wait and the outer assertion would then stop the test.
    ASSERT_TRUE(Completes([&] { ASSERT_TRUE(link->UploadUnit()); }));
    const std::string saved = PresetFileName(chosen, ".unt");
    ASSERT_EQ(host.savedUnitFiles, std::vector<std::string>{saved});
    EXPECT_EQ(host.progressMax, 2);

    // select 2, blocks 0..31, select 5, blocks 0..31
    std::vector<int> selects;
    // The scan starts at `before` so that it sees only frames sent since the upload began, in the
    // order they were sent.
    for (size_t i = before; i < channels.log.sent.size(); ++i)
        if (channels.log.sent[i][5] == Cmd::SelectPreset)
            selects.push_back(channels.log.sent[i][6]);
    EXPECT_EQ(selects, (std::vector<int>{2, 5}));
    // Two presets of 32 blocks give 64. The count runs over the whole log, so it also shows that
    // no preset block was read before the upload.
    EXPECT_EQ(CountSent(Cmd::ReadPresetBlock), 64u);

    auto unit = ReadUnitFile(saved);
    ASSERT_TRUE(unit) << unit.error();
    // Record k belongs to preset k + 1, so presets 2 and 5 must fill records 1 and 4, and the
    // other fifteen must read as unused.
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ(UnitRecordInUse(unit.value().records[size_t(k)]), k == 1 || k == 4) << k;
    EXPECT_EQ(UnitRecordName(unit.value().records[4]), "Five   ");
    fs::remove(saved);
}

TEST_F(SequenceTest, UploadNeedsAStoredPreset) {
    // The box is new and holds no preset. The refusal comes back from the call itself, so there is
    // nothing to wait for.
    EXPECT_FALSE(link->UploadUnit());
    EXPECT_EQ(host.information, std::vector<std::string>{"SID_INFO_NO_SAVE_EXIST"});
}

TEST_F(SequenceTest, DownloadSkipsEmptyRecordsAndEndsUnlinked) {
    // Presets 2 and 4 are stored with 3 left empty between them, so the download has a gap to
    // skip.
    ASSERT_TRUE(Completes([&] { link->StorePreset(1, "Two"); }));
    ASSERT_TRUE(Completes([&] { link->StorePreset(3, "Four"); }));
    const std::string chosen = TempPath("down");
    host.unitFileName = chosen;
    ASSERT_TRUE(Completes([&] { ASSERT_TRUE(link->UploadUnit()); }));
    auto unit = ReadUnitFile(chosen + ".unt");
    ASSERT_TRUE(unit);
    // The content now lives in `unit`, so the file can go before the download starts.
    fs::remove(chosen + ".unt");

    // Into a fresh box on a new link.
    SimBox fresh;
    // The new box is set before the old link is closed, so the next LinkUp connects to it. Presets
    // found in it later can only have come from the download.
    channels.netBox = &fresh;
    link->Disconnect();
    ASSERT_TRUE(LinkUp());
    const size_t before = channels.log.sent.size();
    ASSERT_TRUE(link->StartDownload(unit.value()));
    // The window is checked with no wait after StartDownload, so it must be disabled before that
    // call returns.
    EXPECT_FALSE(host.windowEnabled);
    EXPECT_FALSE(host.progressModal);
    // A download ends in a restart of the box and the loss of the transport, not in a new
    // LinkReady, so Completes could not be used here.
    ASSERT_TRUE(WaitFor([&] { return !link->HasTransport(); }));
    EXPECT_TRUE(host.windowEnabled);
    EXPECT_TRUE(fresh.Eeprom().IsStored(2));
    EXPECT_TRUE(fresh.Eeprom().IsStored(4));
    EXPECT_FALSE(fresh.Eeprom().IsStored(3));
    EXPECT_EQ(std::string(fresh.Eeprom().PresetImage(4).presetName, 7), "Four   ");

    // Erase, system block, two records of 32 blocks (the last of 16 bytes), reset.
    std::vector<int> codes = SentCodes(before);
    EXPECT_EQ(codes.front(), Cmd::FactoryDefault);
    EXPECT_EQ(codes[1], Code::WriteEeprom);
    // Two used records of 32 blocks give 64 frames; a frame for an empty record would raise the
    // count.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), Code::Download), 64);
    EXPECT_EQ(codes.back(), Code::McuReset);
    // The loop keeps the latest match, which is block 31 of the second record. The pointer leads
    // into the log itself and is read after the transport is gone.
    const Bytes* last = nullptr;
    for (size_t i = before; i < channels.log.sent.size(); ++i)
        if (channels.log.sent[i][5] == Code::Download && channels.log.sent[i][6] == 31)
            last = &channels.log.sent[i];
    ASSERT_NE(last, nullptr);
    // The last block carries only the 16 bytes left of the record, which makes a frame of 27
    // bytes.
    EXPECT_EQ(last->size(), 9u + 2 + 16);
    EXPECT_EQ(host.progressPositions.back(), 18);
}

TEST_F(SequenceTest, DownloadWithoutPresetsStillErasesWritesAndResets) {
    UnitFileContent empty;
    // Seventeen records filled with the unused mark stand for a unit file without presets.
    empty.records.assign(17, Bytes(kPresetRecordSize, kUnusedRecordByte));
    const size_t before = channels.log.sent.size();
    ASSERT_TRUE(link->StartDownload(empty));
    ASSERT_TRUE(WaitFor([&] { return !link->HasTransport(); }));
    // The whole list is compared, so a single Download frame for an unused record would fail the
    // test.
    EXPECT_EQ(SentCodes(before),
              (std::vector<int>{Cmd::FactoryDefault, Code::WriteEeprom, Code::McuReset}));
}

TEST_F(SequenceTest, PresetFileApplyClosesItsProgressOnTheNextLevelReport) {
    // The body is built in a separate model. The gain of 66 can then reach the fixture's model and
    // the box only through ApplyPresetFile.
    LUnitControl source;
    source.image.inputs[2].gain = 66;
    const Bytes body = source.BuildPresetBody();
    ASSERT_TRUE(Completes([&] { ASSERT_TRUE(link->ApplyPresetFile(body)); }));
    EXPECT_EQ(link->ProcessMarker(), 0);
    EXPECT_FALSE(host.progressVisible);
    // The box is polled for the value because this test does not require the gain to have arrived
    // by the time of LinkReady. The next test checks that stricter order.
    ASSERT_TRUE(WaitFor([&] { return box.Image().inputs[2].gain == 66; }));
    EXPECT_EQ(model.image.inputs[2].gain, 66);
}

TEST_F(LinkFixture, LockedBoxAsksForThePasswordUntilItIsRight) {
    SimConfig config;
    config.lockPassword = "1234";
    SimBox box(config);
    channels.netBox = &box;
    std::vector<std::string> tries = {"9999", "1234"};
    host.onUnlockDialog = [&] {};
    Make();
    link->LinkButtonClick();
    // A locked box stops the link at the password dialog, so LinkReady must still be at 0. This is
    // why the test cannot use SequenceTest, whose SetUp demands a finished link.
    ASSERT_TRUE(WaitFor([&] { return host.unlockShows == 1; }));
    EXPECT_EQ(link->GetOperationState(), OperationState::Locked);
    EXPECT_EQ(host.ready, 0);

    // A wrong password leaves the link waiting: the second attempt goes out without another click
    // on the link button.
    link->SubmitUnlock("9999");
    ASSERT_TRUE(WaitFor([&] { return !host.messages.empty(); }));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Password Error!!"});
    link->SubmitUnlock("1234");
    ASSERT_TRUE(WaitFor([&] { return host.ready == 1; }));
    EXPECT_FALSE(host.unlockVisible);
    // The read goes on with the preset table, sent so that it may replace.
    EXPECT_EQ(CountSent(Cmd::PresetTable), 1u);
    const Bytes* submit = LastSent(Code::PassSubmit);
    // Byte 6 is zero and the characters of the password follow from byte 7.
    EXPECT_EQ(Bytes(submit->begin() + 6, submit->begin() + 11), (Bytes{0, '1', '2', '3', '4'}));
}

TEST_F(LinkFixture, UnlockWithoutAnAnswerTimesOutAndUnlinks) {
    SimConfig config;
    config.lockPassword = "ab";
    SimBox box(config);
    channels.netBox = &box;
    Make();
    link->LinkButtonClick();
    ASSERT_TRUE(WaitFor([&] { return host.unlockShows == 1; }));
    // The box goes quiet only after the dialog is shown, so the lock itself was reported and just
    // the answer to the password is missing.
    channels.last->GoSilent(false);
    link->SubmitUnlock("ab");
    ASSERT_TRUE(WaitFor([&] { return !link->HasTransport(); }));
    // This text differs from the one for a wrong password, so the test tells an unanswered attempt
    // from a refused one.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Check Time Out!"});
    EXPECT_FALSE(host.unlockVisible);
}

TEST_F(SequenceTest, SettingTheLockUnlinks) {
    link->SetLock("ab");
    ASSERT_TRUE(WaitFor([&] { return !link->HasTransport(); }));
    EXPECT_TRUE(box.LockActive());
    const Bytes* set = LastSent(Code::SetLock);
    // A password shorter than four characters is filled up with zero bytes: "ab" travels as 'a',
    // 'b', 0, 0.
    EXPECT_EQ(Bytes(set->begin() + 6, set->begin() + 10), (Bytes{'a', 'b', 0, 0}));
}

TEST_F(LinkFixture, ModuleAddressIsAdoptedOverUsbAndCanBeChanged) {
    SimConfig config;
    config.moduleIp = {10, 0, 0, 7};
    SimBox box(config);
    channels.hid = true;
    channels.usbBox = &box;
    ASSERT_TRUE(LinkUp());
    EXPECT_EQ(link->ModuleIp(), 0x0A000007u);
    ASSERT_TRUE(WaitFor([&] { return link->LinkIp() == 0x0A000007u; }));
    EXPECT_EQ(channels.log.sockets.back(), 0x0A000007u);
    EXPECT_TRUE(host.menuVisible["UnitIpAddrChange"]);

    const size_t before = CountSent(Cmd::SetModuleIp);
    link->SetModuleIp(0x0A000007u); // the same address: nothing is sent
    EXPECT_EQ(CountSent(Cmd::SetModuleIp), before);
    link->SetModuleIp(0x0A000009u);
    // The frame is looked up straight after the call, so it must be logged before SetModuleIp
    // returns. The box's own change is waited for.
    const Bytes* set = LastSent(Cmd::SetModuleIp);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->at(3), 253);
    EXPECT_EQ(Bytes(set->begin() + 6, set->begin() + 10), (Bytes{10, 0, 0, 9}));
    ASSERT_TRUE(WaitFor([&] { return box.ModuleIp() == std::array<uint8_t, 4>{10, 0, 0, 9}; }));
}

namespace {

// Runs `start` and waits for the link to report the end of `sequence`.
const SequenceResult* AwaitEnd(RecordingLinkHost& host, Sequence sequence,
                               const std::function<void()>& start) {
    // The position is taken before `start` runs, because a sequence that cannot start may report
    // its failure from inside that call.
    const size_t from = host.sequences.size();
    start();
    const SequenceResult* found = nullptr;
    WaitFor([&] {
        // The first matching report is kept and reports of other sequences are passed over.
        for (size_t i = from; i < host.sequences.size() && !found; ++i)
            if (host.sequences[i].sequence == sequence) found = &host.sequences[i];
        return found != nullptr;
    });
    // Null means that the wait ran out. Otherwise the pointer leads into the host's own list and
    // is no copy, so it should be read before further reports are added.
    return found;
}

} // namespace

// The end of a sequence is reported once its effect is in the box, never before.
TEST_F(SequenceTest, EverySequenceReportsItsEndWhenTheBoxHoldsItsEffect) {
    LUnitControl source;
    source.image.inputs[2].gain = 66;
    const Bytes body = source.BuildPresetBody();
    const std::string unitPath = TempPath("events");
    struct Case {
        Sequence sequence;
        std::function<void()> start;
        std::function<bool()> effect; // what the box holds when the end is reported
    };
    // The order matters. Store creates preset 3, which Recall and Upload then use; FactoryDefault
    // erases it after them. Lock comes last because setting it drops the link.
    const Case cases[] = {
        {Sequence::Store, [&] { link->StorePreset(2, "Evt"); },
         [&] { return box.Eeprom().IsStored(3); }},
        {Sequence::MemoryMode, [&] { link->SetWorkingStatus(2); },
         [&] { return box.Eeprom().MemoryMode() == 2; }},
        {Sequence::PresetFileApply, [&] { link->ApplyPresetFile(body); },
         [&] { return box.Image().inputs[2].gain == 66 && !box.Image().system.muteFlags; }},
        {Sequence::Recall, [&] { link->RecallPreset(3); },
         [&] { return model.image.inputs[2].gain == box.Image().inputs[2].gain; }},
        {Sequence::Upload,
         [&] {
             host.unitFileName = unitPath;
             link->UploadUnit();
         },
         [&] { return UnitRecordName(model.PresetRecord(3)) == "Evt    "; }},
        {Sequence::ModuleAddress, [&] { link->SetModuleIp(0x7F000009u); },
         [&] {
             return box.ModuleIp() == std::array<uint8_t, 4>{127, 0, 0, 9};
         }},
        {Sequence::FactoryDefault, [&] { link->FactoryReset(); },
         [&] { return !box.Eeprom().IsStored(3) && model.presetSlotUsed[2] == 0; }},
        {Sequence::Lock, [&] { link->SetLock("ab"); }, [&] { return box.LockActive(); }},
    };
    for (const Case& c : cases) {
        const size_t before = host.sequences.size();
        const SequenceResult* r = AwaitEnd(host, c.sequence, c.start);
        ASSERT_NE(r, nullptr) << SequenceName(c.sequence);
        EXPECT_TRUE(r->Done()) << SequenceName(c.sequence) << ": " << r->reason;
        // The effect is checked once, without waiting. A report that came too early would find the
        // box unchanged and fail here.
        EXPECT_TRUE(c.effect()) << SequenceName(c.sequence);
        // One report per sequence.
        EXPECT_EQ(host.sequences.size(), before + 1) << SequenceName(c.sequence);
        // The next case starts only when no sequence is active, so its report and its count are
        // not mixed with this one.
        WaitFor([&] { return !link->ActiveSequence(); });
    }
    fs::remove(unitPath + ".unt");
}

TEST_F(SequenceTest, SequencesThatCannotRunOrLoseTheLinkReportFailure) {
    // Nothing stored: the upload cannot start.
    const SequenceResult* r = AwaitEnd(host, Sequence::Upload, [&] { link->UploadUnit(); });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->outcome, Outcome::Failed);
    EXPECT_EQ(r->sid, "SID_INFO_NO_SAVE_EXIST");

    // The box goes quiet in the middle of a download: a failure that says how far it got.
    UnitFileContent unit;
    unit.records.assign(17, Bytes(kPresetRecordSize, kUnusedRecordByte));
    // A used record needs its number in byte 0 and the stored mark in byte 1. Index 3 therefore
    // carries number 4, which is the "record 4" looked for in the reason below.
    unit.records[3] = Bytes(kPresetRecordSize, 0);
    unit.records[3][0] = 4;
    unit.records[3][1] = kStoredPresetMark;
    int downloadBlocks = 0;
    channels.log.onTransmit = [&](const Bytes& frame) {
        // The counter moves only on Download frames, because the code is compared first. The fifth
        // one lies inside the 32 blocks of the record, so the failure falls in the middle of it.
        if (frame[5] == Code::Download && ++downloadBlocks == 5) channels.last->GoSilent(true);
    };
    r = AwaitEnd(host, Sequence::Download, [&] { link->StartDownload(unit); });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->outcome, Outcome::Failed);
    EXPECT_NE(r->reason.find("during record 4 of 17"), std::string::npos) << r->reason;
    // The hook refers to a local counter and is taken out once the download has ended.
    channels.log.onTransmit = nullptr;

    // Not linked any more.
    r = AwaitEnd(host, Sequence::Recall, [&] { link->RecallPreset(1); });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->outcome, Outcome::Failed);
}

// An answer the sequence cannot use (here a well-formed status reply where a block or an
// acknowledge belongs) is no progress: the sequence must not wait for ever but end as failed
// once its time-outs have passed, saying what the box holds. The box kept answering, so the
// link stays and the next sequence runs on it.
TEST_F(SequenceTest, AnAnswerTheSequenceCannotUseEndsItWithinItsTimeOuts) {
    box.MutableImage().inputs[0].gain = 9;
    // Upload and Recall need a stored preset to work on; without it they would fail for a
    // different reason than the spoiled answer.
    ASSERT_TRUE(Completes([&] { link->StorePreset(0, "One"); }));
    UnitFileContent unit;
    unit.records.assign(17, Bytes(kPresetRecordSize, kUnusedRecordByte));
    Bytes record(kPresetRecordSize, 0);
    record[0] = 1;
    std::copy(kDefaultImage.Bytes().begin(), kDefaultImage.Bytes().end(), record.begin() + 1);
    // The image is copied from byte 1 on, so the mark replaces its first byte and has to be
    // written after the copy.
    record[1] = kStoredPresetMark;
    unit.records[0] = record;
    struct Case {
        Sequence sequence;
        uint8_t spoiled; // the command whose answer is replaced
        std::function<void()> start;
    };
    // Download comes last because it begins by erasing the presets that the cases before it rely
    // on.
    const Case cases[] = {
        {Sequence::Upload, Cmd::ReadPresetBlock, [&] { link->UploadUnit(); }},
        {Sequence::Recall, Cmd::RecallPreset, [&] { link->RecallPreset(1); }},
        {Sequence::Store, Cmd::StorePreset, [&] { link->StorePreset(1, "Two"); }},
        {Sequence::Download, Code::Download, [&] { link->StartDownload(unit); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SequenceName(c.sequence));
        if (!link->IsLinked()) {
            ASSERT_TRUE(LinkUp());
        }
        bool spoiled = false;
        channels.log.rewrite = [&](const Bytes& frame, std::optional<Bytes> reply) {
            // Only the first answer to the chosen command is replaced; later ones pass unchanged.
            // The failure must therefore come from one unusable answer and not from a box that
            // stays wrong.
            if (spoiled || frame[5] != c.spoiled) return reply;
            spoiled = true;
            return std::optional<Bytes>(EncodeReplyFrame(1, Reply::InputFlags, Bytes{0}));
        };
        const SequenceResult* r = AwaitEnd(host, c.sequence, c.start);
        channels.log.rewrite = nullptr;
        // Without this check a sequence that failed before it sent the chosen command would look
        // like a pass.
        ASSERT_TRUE(spoiled);
        ASSERT_NE(r, nullptr) << "still waiting";
        EXPECT_EQ(r->outcome, Outcome::Failed);
        EXPECT_NE(r->reason.find("the box answered, but not as the"), std::string::npos)
            << r->reason;
        EXPECT_EQ(r->sid, "SID_SEQ_NO_PROGRESS");
        EXPECT_FALSE(r->stateSid.empty());
        EXPECT_TRUE(link->IsLinked());
        EXPECT_EQ(link->GetOperationState(), OperationState::Idle);
        EXPECT_FALSE(host.progressVisible);
        EXPECT_TRUE(host.windowEnabled);
    }
}

TEST_F(LinkFixture, CancellingTheUnlockCancelsTheUnitRead) {
    SimConfig config;
    config.lockPassword = "77";
    SimBox box(config);
    channels.netBox = &box;
    Make();
    link->LinkButtonClick();
    ASSERT_TRUE(WaitFor([&] { return host.unlockShows == 1; }));
    link->SubmitUnlock("12");
    // The wrong password has to be answered before the cancel, or the list of ends below would
    // lack the failed Unlock.
    ASSERT_TRUE(WaitFor([&] { return !host.messages.empty(); }));
    link->CancelUnlock();
    std::vector<std::pair<Sequence, Outcome>> ends;
    for (const auto& s : host.sequences)
        ends.emplace_back(s.sequence, s.outcome);
    // One wrong password and one cancel give three ends: the refused attempt, the attempt that was
    // still open, and the unit read that was waiting behind the lock.
    EXPECT_EQ(ends, (std::vector<std::pair<Sequence, Outcome>>{
                        {Sequence::Unlock, Outcome::Failed},
                        {Sequence::Unlock, Outcome::Cancelled},
                        {Sequence::UnitRead, Outcome::Cancelled}}));
}

namespace {

// A unit file whose records 1 and 2 hold presets named `FIRST` and `SECOND`, each with its
// own effect volume (late in the record, so a record cut off half-way lacks it).
UnitFileContent TwoPresetUnit() {
    UnitFileContent unit;
    unit.records.assign(17, Bytes(kPresetRecordSize, kUnusedRecordByte));
    const char* names[] = {"FIRST  ", "SECOND "};
    for (int k = 0; k < 2; ++k) {
        UnitImage image = kDefaultImage;
        // The names are padded to 7 characters and just those are copied, so the terminator stays
        // out of the field.
        std::memcpy(image.presetName, names[k], 7);
        // Record 1 gets 40 and record 2 gets 41, so a check can tell which record's late part has
        // arrived.
        image.effects.effectVolume = uint16_t(40 + k);
        Bytes record(kPresetRecordSize, 0);
        record[0] = uint8_t(k + 1);
        std::copy(image.Bytes().begin(), image.Bytes().end(), record.begin() + 1);
        // This overwrites the first byte of the image copied above, so the order of the two steps
        // must stay.
        record[1] = kStoredPresetMark;
        unit.records[size_t(k)] = record;
    }
    return unit;
}

} // namespace

// Cancel in the middle of a backup and of a restore: the sequence ends at once as cancelled,
// says what the box holds, sends nothing more for it, and the link goes on as before.
TEST_F(SequenceTest, CancelStopsABackupAndARestoreWhereTheyStand) {
    // Slots 0 and 2 become presets 1 and 3, so the second preset the backup reads is number 3, as
    // its expected reason says.
    ASSERT_TRUE(Completes([&] { link->StorePreset(0, "One"); }));
    ASSERT_TRUE(Completes([&] { link->StorePreset(2, "Three"); }));
    host.unitFileName = TempPath("cancelled");

    struct Case {
        Sequence sequence;
        uint8_t code; // the step the user cancels at
        int at;       // which one of them
        std::function<void()> start;
        const char* stateSid;
        const char* said; // part of the reason
    };
    const UnitFileContent unit = TwoPresetUnit();
    // At 32 blocks each, the 40th block is the 8th of the second preset or record: 40 - 32 = 8.
    // Both cases are thus cancelled with one finished and the next begun.
    const Case cases[] = {
        {Sequence::Upload, Cmd::ReadPresetBlock, 40, [&] { link->UploadUnit(); },
         "SID_BOX_UNCHANGED", "while reading preset 3"},
        {Sequence::Download, Code::Download, 40, [&] { link->StartDownload(unit); },
         "SID_BOX_PARTIAL_DOWNLOAD", "during record 2 of 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SequenceName(c.sequence));
        int seen = 0;
        channels.log.onTransmit = [&](const Bytes& frame) {
            // The cancel comes from inside the transmit hook, while the frame is on its way. One
            // step is then still in flight when the sequence ends.
            if (frame[5] == c.code && ++seen == c.at) link->CancelSequence();
        };
        const SequenceResult* r = AwaitEnd(host, c.sequence, c.start);
        channels.log.onTransmit = nullptr;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->outcome, Outcome::Cancelled);
        EXPECT_EQ(r->sid, "SID_SEQ_CANCELLED");
        EXPECT_EQ(r->stateSid, c.stateSid);
        EXPECT_NE(r->reason.find(c.said), std::string::npos) << r->reason;
        // The step in flight is answered; nothing follows it.
        const size_t steps = CountSent(c.code);
        EXPECT_TRUE(WaitFor([&] { return channels.last->Idle(); }));
        const size_t levels = CountSent(Cmd::Levels);
        EXPECT_TRUE(WaitFor([&] { return CountSent(Cmd::Levels) > levels + 2; }))
            << "the level requests did not start again";
        EXPECT_EQ(CountSent(c.code), steps);
        EXPECT_TRUE(link->IsLinked());
        EXPECT_EQ(link->GetOperationState(), OperationState::Idle);
        EXPECT_FALSE(host.progressVisible);
        EXPECT_TRUE(host.windowEnabled);
    }
    // The backup wrote no file; the restore left the box with record 1 whole, record 2 begun
    // but not finished, and no restart.
    EXPECT_TRUE(host.savedUnitFiles.empty());
    EXPECT_FALSE(fs::exists(TempPath("cancelled") + ".unt"));
    EXPECT_EQ(CountSent(Code::McuReset), 0u);
    ASSERT_TRUE(box.Eeprom().IsStored(1));
    EXPECT_EQ(std::string(box.Eeprom().PresetImage(1).presetName, 7), "FIRST  ");
    EXPECT_EQ(box.Eeprom().PresetImage(1).effects.effectVolume, 40);
    // Preset 2 already counts as stored and has its name after 8 of 32 blocks. Only the effect
    // volume, which comes late in the record, shows that the rest is missing.
    ASSERT_TRUE(box.Eeprom().IsStored(2));
    EXPECT_EQ(std::string(box.Eeprom().PresetImage(2).presetName, 7), "SECOND ");
    EXPECT_NE(box.Eeprom().PresetImage(2).effects.effectVolume, 41);
    EXPECT_FALSE(box.Eeprom().IsStored(3)); // erased by the restore

    // The link is whole: a store after the cancelled restore works.
    ASSERT_TRUE(Completes([&] { link->StorePreset(4, "Five"); }));
    EXPECT_TRUE(box.Eeprom().IsStored(5));
}

// A box that takes the backup's first request for something else answers it with a plain
// acknowledge: the backup makes no progress and ends as failed within its bound, though the
// box keeps answering. A box that answers every block request with block 0 keeps "moving"
// without ever finishing: the bound ends that one.
TEST_F(SequenceTest, ABackupThatNeverFinishesEndsWithinItsBound) {
    ASSERT_TRUE(Completes([&] { link->StorePreset(0, "One"); }));
    struct Case {
        const char* what;
        // These hooks keep no state and change each matching answer, unlike the single spoiled
        // answer in the test above.
        std::function<std::optional<Bytes>(const Bytes&, std::optional<Bytes>)> rewrite;
        const char* sid;
    };
    const Case cases[] = {
        {"acknowledge for the system block",
         [](const Bytes& frame, std::optional<Bytes> reply) {
             if (frame[5] == Code::ReadEeprom) return std::optional<Bytes>(ReplyFrame(Reply::Ack));
             return reply;
         },
         "SID_SEQ_NO_PROGRESS"},
        {"block 0 for ever",
         [](const Bytes& frame, std::optional<Bytes> reply) {
             if (frame[5] == Cmd::ReadPresetBlock)
                 return std::optional<Bytes>(EncodeReplyFrame(1, Reply::PresetBlock, Bytes(51, 0)));
             return reply;
         },
         "SID_SEQ_OVERDUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        channels.log.rewrite = c.rewrite;
        QElapsedTimer clock;
        clock.start();
        int budget = 0;
        const SequenceResult* r = AwaitEnd(host, Sequence::Upload, [&] {
            link->UploadUnit();
            // The budget is read inside `start`, while the upload is running; the check for a
            // value above 0 confirms that there was a bound to measure against.
            budget = link->SequenceBudgetMs();
        });
        channels.log.rewrite = nullptr;
        ASSERT_NE(r, nullptr) << "still waiting";
        EXPECT_EQ(r->outcome, Outcome::Failed);
        // The two ids separate a backup that got no further from one that kept receiving blocks
        // until its whole time was used up.
        EXPECT_EQ(r->sid, c.sid) << r->reason;
        EXPECT_EQ(r->stateSid, "SID_BOX_UNCHANGED");
        EXPECT_GT(budget, 0);
        // The clock starts before the upload does, and the extra 500 ms leave room for that and
        // for the polling of the wait.
        EXPECT_LE(clock.elapsed(), budget + 500);
        EXPECT_TRUE(link->IsLinked());
        EXPECT_TRUE(host.savedUnitFiles.empty());
    }
}
