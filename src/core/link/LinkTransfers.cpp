#include "link/LinkTransfers.h"

#include "link/LinkViews.h"
#include "link/SequenceControl.h"
#include "link/SingleShot.h"

#include <algorithm>
#include <utility>

namespace kv90 {

namespace {

constexpr int kLastRecord = kPresetRecordCount; // 17

} // namespace

LinkTransfers::LinkTransfers(Hooks hooks, SequenceControl& sequences, LUnitControl& model,
                             const LinkTimings& timings)
    : hooks_(std::move(hooks)), sequences_(sequences), model_(model), t_(timings) {
    MakeSingleShot(save_, [this] { SaveUpload(); });
}

// --- whole-unit upload ------------------------------------------------------------------------

bool LinkTransfers::PresetStored(int number) const {
    if (number >= 1 && number <= 16) return model_.presetSlotUsed[size_t(number - 1)] != 0;
    return number == kLastRecord && model_.systemBlock[0] != 0;
}

bool LinkTransfers::Upload(int fromPreset) {
    if (!hooks_.connected()) {
        hooks_.messages().ShowInformation("SID_INFO_CON_FIRST", nullptr);
        return sequences_.FailAtOnce(Sequence::Upload, "not linked to a box", "SID_INFO_CON_FIRST");
    }
    uploadPresetIndex_ = 255;
    uploadProgress_ = 0;
    int count = 0;
    for (int i = 0; i < 16; ++i)
        if (model_.presetSlotUsed[size_t(i)]) {
            ++count;
            if (i + 1 < fromPreset)
                ++uploadProgress_;
            else if (uploadPresetIndex_ == 255)
                uploadPresetIndex_ = i + 1;
        }
    // Going on past the user presets: the seventeenth record is read if the box holds it.
    if (count > 0 && uploadPresetIndex_ == 255) uploadPresetIndex_ = kLastRecord;
    if (count == 0) {
        hooks_.messages().ShowInformation("SID_INFO_NO_SAVE_EXIST", nullptr);
        return sequences_.FailAtOnce(Sequence::Upload, "the box holds no stored preset",
                                     "SID_INFO_NO_SAVE_EXIST");
    }
    // A select and 32 blocks per preset, the seventeenth record perhaps among them.
    sequences_.Begin(Sequence::Upload, SequenceSize{1 + (count + 1) * 33, 0});
    hooks_.levels(false);
    hooks_.send(CM_MCS_READ_EEPROM(hooks_.address(), 0, int(kSystemBlockSize)));
    ProgressView& progress = hooks_.progress();
    progress.SetProgressPosition(uploadProgress_);
    progress.SetProgressMax(count);
    progress.SetProgressText(hooks_.text("SID_UPLOAD_PRESET"));
    progress.ShowProgress(true);
    return true;
}

void LinkTransfers::OnEeprom(std::span<const uint8_t> p) {
    if (sequences_.Active() != Sequence::Upload) return;
    sequences_.Progressed();
    model_.StoreSystemBlock(p);
    // Resumed past the user presets with no seventeenth record: nothing is left to read.
    if (uploadPresetIndex_ == kLastRecord && !PresetStored(kLastRecord)) {
        uploadPresetIndex_ = kLastRecord + 1;
        UploadDone();
        return;
    }
    SelectUploadPreset(uploadPresetIndex_, hooks_.address());
}

void LinkTransfers::SelectUploadPreset(int number, uint8_t address) {
    hooks_.awaitAck(OperationState::UploadPreset);
    hooks_.send(CM_MCS_CMD(address, Cmd::SelectPreset, number));
}

void LinkTransfers::OnPresetBlock(uint8_t address, std::span<const uint8_t> p) {
    if (p.empty() || sequences_.Active() != Sequence::Upload) return;
    sequences_.Progressed();
    model_.StorePresetRecord(uploadPresetIndex_, p);
    const int b = p[0];
    if (b <= 30) {
        hooks_.send(CM_MCS_CMD(address, Cmd::ReadPresetBlock, b + 1));
        return;
    }
    do {
        ++uploadPresetIndex_;
    } while (uploadPresetIndex_ < 18 && !PresetStored(uploadPresetIndex_));
    if (uploadPresetIndex_ > kLastRecord) {
        // The box has given every stored preset: the upload is done; saving it is the
        // window's file step.
        UploadDone();
        return;
    }
    SelectUploadPreset(uploadPresetIndex_, address);
    ++uploadProgress_;
    hooks_.progress().SetProgressPosition(uploadProgress_);
}

void LinkTransfers::UploadDone() {
    sequences_.End(Outcome::Done, {}, {});
    hooks_.pollSoon();
    hooks_.progress().CloseProgress();
    StartSingleShot(save_, t_.upload);
}

void LinkTransfers::SaveUpload() {
    hooks_.levels(true);
    // The upload has ended at its last block already. An upload under way now is a new one,
    // which only its own last block ends.
    const auto chosen = hooks_.files().AskUnitFileName();
    if (chosen) {
        const std::string path = PresetFileName(*chosen, ".unt");
        if (auto saved = SaveUnitFile(model_, path))
            hooks_.files().UnitFileSaved(path);
        else
            hooks_.messages().ReportFileError(path, saved.error());
    }
    hooks_.listener().LinkReady();
}

// --- whole-unit download ----------------------------------------------------------------------

bool LinkTransfers::Download(const UnitFileContent& unit) {
    if (!hooks_.connected()) {
        hooks_.messages().ShowInformation("SID_INFO_CON_FIRST", nullptr);
        return sequences_.FailAtOnce(Sequence::Download, "not linked to a box",
                                     "SID_INFO_CON_FIRST");
    }
    // The erase and the system block are slow; then 32 blocks for each record in use.
    const auto inUse = std::count_if(unit.records.begin(), unit.records.end(), [](const Bytes& r) {
        return r.size() > 1 && r[1] == kStoredPresetMark;
    });
    sequences_.Begin(Sequence::Download, SequenceSize{int(inUse) * 32 + 1, 2});
    downloadBlock_ = 0;
    downloadSystemBlock_ = unit.systemBlock;
    // Records the file lacks are taken as unused.
    downloadRecords_.assign(size_t(kLastRecord), {});
    for (size_t k = 0; k < downloadRecords_.size(); ++k) {
        auto& r = downloadRecords_[k];
        if (k < unit.records.size())
            std::copy(unit.records[k].begin(), unit.records[k].end(), r.begin());
        else
            r.fill(kUnusedRecordByte);
    }
    downloadRecordIndex_ = 1;
    hooks_.levels(false);
    hooks_.replyTimeout(t_.longReply);
    hooks_.longMissLimit();
    hooks_.awaitAck(OperationState::DownloadStart);
    hooks_.send(CM_MCS_CMD(hooks_.address(), Cmd::FactoryDefault));
    hooks_.status().SetMainWindowEnabled(false);
    ProgressView& progress = hooks_.progress();
    progress.SetProgressText(hooks_.text("SID_DOWNLOAD_PRESET"));
    progress.SetProgressPosition(0);
    progress.SetProgressMax(16);
    progress.ShowProgress(false);
    return true;
}

void LinkTransfers::Acknowledged(OperationState state) {
    switch (state) {
    case OperationState::UploadPreset:
        hooks_.replyTimeout(t_.sequenceReply);
        hooks_.send(CM_MCS_CMD(hooks_.address(), Cmd::ReadPresetBlock, 0));
        break;
    case OperationState::DownloadStart:
        hooks_.send(
            CM_MCS_WRITE_EEPROM(hooks_.address(), 0, int(kSystemBlockSize), downloadSystemBlock_));
        hooks_.awaitAck(OperationState::DownloadRecords);
        break;
    case OperationState::DownloadRecords:
        SendNextRecord();
        break;
    default:
        break;
    }
}

void LinkTransfers::SendDownloadBlock(int record, int block, size_t from, int count) {
    const auto& r = downloadRecords_[size_t(downloadRecordIndex_ - 1)];
    std::copy_n(r.begin() + long(from), count, blockBuffer_.begin());
    downloadBlock_ = block;
    hooks_.send(CM_MCS_DOWNLOAD(hooks_.address(), record, block, count, blockBuffer_));
}

void LinkTransfers::SendNextRecord() {
    while (downloadRecordIndex_ < 18) {
        const auto& r = downloadRecords_[size_t(downloadRecordIndex_ - 1)];
        if (r[1] == kStoredPresetMark) {
            hooks_.longMissLimit();
            SendDownloadBlock(r[0] - 1, 0, 1, int(kUploadBlockSize));
            return;
        }
        ++downloadRecordIndex_;
        hooks_.progress().SetProgressPosition(downloadRecordIndex_);
    }
    FinishDownload();
}

void LinkTransfers::OnDownloadBlock(std::span<const uint8_t> p) {
    if (p.empty() || sequences_.Active() != Sequence::Download || downloadRecordIndex_ < 1 ||
        downloadRecordIndex_ > kLastRecord)
        return;
    sequences_.Progressed();
    const int b = p[0];
    if (b >= 31) {
        ++downloadRecordIndex_;
        hooks_.progress().SetProgressPosition(downloadRecordIndex_);
        if (downloadRecordIndex_ > kLastRecord)
            FinishDownload();
        else
            SendNextRecord();
    } else if (b <= 29) {
        const int n = b + 1;
        SendDownloadBlock(downloadRecordIndex_ - 1, n, size_t(1 + 50 * n), int(kUploadBlockSize));
    } else {
        SendDownloadBlock(downloadRecordIndex_ - 1, 31, 1551, 16);
    }
}

void LinkTransfers::FinishDownload() {
    // Every record's last block is acknowledged: the box holds the whole file.
    sequences_.End(Outcome::Done, {}, {});
    ProgressView& progress = hooks_.progress();
    progress.CloseProgress();
    progress.SetProgressText("");
    hooks_.status().SetMainWindowEnabled(true);
    // The box takes up what it now holds only when it restarts. The link is closed once the
    // box has acknowledged the restart, not before: a restart frame that was lost is resent
    // like any other, and one never acknowledged is a failure, not a restart.
    sequences_.Begin(Sequence::Restart, std::nullopt);
    hooks_.send(CM_MCS_MCU_RESET(hooks_.address()));
    // Once it has, the link closes (see the end of a sequence) and is made again when the box
    // is back.
    hooks_.relinkAfterRestart();
    sequences_.EndWhenAnswered();
}

} // namespace kv90
