// The link manager's sequences: presets in the box, whole-unit upload and download, memory
// mode, preset-file apply, the network address and the operation lock.
#include "link/LinkManager.h"
#include "link/NetworkAddress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kv90 {

namespace {

constexpr int kLinkMissLimitLong = 15;
constexpr int kLastRecord = kPresetRecordCount; // 17

std::string PaddedName(const std::string& name) {
    std::string padded = name.substr(0, 7);
    padded.resize(7, ' ');
    return padded;
}

} // namespace

std::string_view SequenceName(Sequence sequence) {
    switch (sequence) {
    case Sequence::UnitRead:
        return "unit read";
    case Sequence::Store:
        return "store";
    case Sequence::Recall:
        return "recall";
    case Sequence::FactoryDefault:
        return "factory default";
    case Sequence::MemoryMode:
        return "memory mode";
    case Sequence::Upload:
        return "upload";
    case Sequence::Download:
        return "download";
    case Sequence::Restart:
        return "restart";
    case Sequence::PresetFileApply:
        return "preset file";
    case Sequence::ModuleAddress:
        return "module address";
    case Sequence::Lock:
        return "lock";
    case Sequence::Unlock:
        return "unlock";
    case Sequence::ParameterRead:
        return "parameter read";
    }
    return "sequence";
}

std::string LinkManager::BoxStateNote(std::string* stateSid) const {
    auto state = [stateSid](const char* sid, std::string note) {
        *stateSid = sid;
        return note;
    };
    if (!active_) return {};
    switch (*active_) {
    case Sequence::Download:
        if (operationState_ == OperationState::DownloadStart)
            return state("SID_BOX_ERASED", " while the box was being erased for the download; its "
                                           "presets may be gone");
        if (operationState_ == OperationState::DownloadRecords)
            return state("SID_BOX_PARTIAL_DOWNLOAD",
                         " while the preset table was being written; the box holds a partial "
                         "download");
        return state("SID_BOX_PARTIAL_DOWNLOAD",
                     " during record " + std::to_string(downloadRecordIndex_) + " of " +
                         std::to_string(kLastRecord) + ", block " + std::to_string(downloadBlock_) +
                         "; the box holds a partial download");
    case Sequence::Restart:
        return state("SID_BOX_MAYBE_DONE",
                     " after the download, before the box acknowledged its restart");
    case Sequence::Upload:
        return state("SID_BOX_UNCHANGED", " while reading preset " +
                                              std::to_string(uploadPresetIndex_) +
                                              "; the box is unchanged and no file was written");
    case Sequence::PresetFileApply:
        return state("SID_BOX_PART_PRESET",
                     " while the preset was being sent; the box may hold part of it, all muted");
    case Sequence::UnitRead:
    case Sequence::ParameterRead:
        return state("SID_BOX_UNCHANGED", "; the box is unchanged");
    case Sequence::Store:
        if (operationState_ == OperationState::Store)
            return state("SID_BOX_NOT_STORED", "; the box has not stored the preset");
        return state("SID_BOX_MAYBE_DONE", "; the box may have stored the preset");
    default:
        return state("SID_BOX_MAYBE_DONE", "; the box may have done it, but the editor has not "
                                           "read the result");
    }
}

// --- whole-unit upload ------------------------------------------------------------------------

bool LinkManager::PresetStored(int number) const {
    if (number >= 1 && number <= 16) return model_.presetSlotUsed[size_t(number - 1)] != 0;
    return number == kLastRecord && model_.systemBlock[0] != 0;
}

bool LinkManager::UploadUnit(int fromPreset) {
    if (!connected_) {
        Messages().ShowInformation("SID_INFO_CON_FIRST", nullptr);
        return FailAtOnce(Sequence::Upload, "not linked to a box", "SID_INFO_CON_FIRST");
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
        Messages().ShowInformation("SID_INFO_NO_SAVE_EXIST", nullptr);
        return FailAtOnce(Sequence::Upload, "the box holds no stored preset",
                          "SID_INFO_NO_SAVE_EXIST");
    }
    // A select and 32 blocks per preset, the seventeenth record perhaps among them.
    BeginSequence(Sequence::Upload, SequenceSize{1 + (count + 1) * 33, 0});
    tmInLevelDet_.stop();
    Meters().ResetMeters();
    SendCommand(CM_MCS_READ_EEPROM(deviceAddress_, 0, int(kSystemBlockSize)), true);
    Progress().SetProgressPosition(uploadProgress_);
    Progress().SetProgressMax(count);
    Progress().SetProgressText(Text("SID_UPLOAD_PRESET"));
    Progress().ShowProgress(true);
    return true;
}

void LinkManager::OnEeprom(Payload p) {
    if (active_ != Sequence::Upload) return;
    SequenceProgressed();
    model_.StoreSystemBlock(p);
    // Resumed past the user presets with no seventeenth record: nothing is left to read.
    if (uploadPresetIndex_ == kLastRecord && !PresetStored(kLastRecord)) {
        uploadPresetIndex_ = kLastRecord + 1;
        EndSequence(Outcome::Done);
        StartSingleShot(tmPolling_, t_.polling);
        Progress().CloseProgress();
        StartSingleShot(tmUpload_, t_.upload);
        return;
    }
    SelectUploadPreset(uploadPresetIndex_, deviceAddress_);
}

bool LinkManager::ReadParameters() {
    if (!connected_) return FailAtOnce(Sequence::ParameterRead, "not linked to a box");
    BeginSequence(Sequence::ParameterRead);
    SetReplyTimeout(t_.sequenceReply);
    Send(Cmd::ReadParamBlock, 0, true);
    return true;
}

void LinkManager::SelectUploadPreset(int number, uint8_t address) {
    operationState_ = OperationState::UploadPreset;
    SendCommand(CM_MCS_CMD(address, Cmd::SelectPreset, number), true);
}

void LinkManager::OnPresetBlock(uint8_t address, Payload p) {
    if (p.empty() || active_ != Sequence::Upload) return;
    SequenceProgressed();
    model_.StorePresetRecord(uploadPresetIndex_, p);
    const int b = p[0];
    if (b <= 30) {
        SendCommand(CM_MCS_CMD(address, Cmd::ReadPresetBlock, b + 1), true);
        return;
    }
    do {
        ++uploadPresetIndex_;
    } while (uploadPresetIndex_ < 18 && !PresetStored(uploadPresetIndex_));
    if (uploadPresetIndex_ > kLastRecord) {
        // The box has given every stored preset: the upload is done; saving it is the
        // window's file step.
        EndSequence(Outcome::Done);
        StartSingleShot(tmPolling_, t_.polling);
        Progress().CloseProgress();
        StartSingleShot(tmUpload_, t_.upload);
        return;
    }
    SelectUploadPreset(uploadPresetIndex_, address);
    ++uploadProgress_;
    Progress().SetProgressPosition(uploadProgress_);
}

void LinkManager::SaveUpload() {
    tmInLevelDet_.start();
    // The upload has ended at its last block already. An upload under way now is a new one,
    // which only its own last block ends.
    const auto chosen = Files().AskUnitFileName();
    if (chosen) {
        const std::string path = PresetFileName(*chosen, ".unt");
        if (auto saved = SaveUnitFile(model_, path))
            Files().UnitFileSaved(path);
        else
            Messages().ReportFileError(path, saved.error());
    }
    Listener().LinkReady();
}

// --- whole-unit download ----------------------------------------------------------------------

bool LinkManager::StartDownload(const UnitFileContent& unit) {
    if (!connected_) {
        Messages().ShowInformation("SID_INFO_CON_FIRST", nullptr);
        return FailAtOnce(Sequence::Download, "not linked to a box", "SID_INFO_CON_FIRST");
    }
    // The erase and the system block are slow; then 32 blocks for each record in use.
    const auto inUse = std::count_if(unit.records.begin(), unit.records.end(), [](const Bytes& r) {
        return r.size() > 1 && r[1] == kStoredPresetMark;
    });
    BeginSequence(Sequence::Download, SequenceSize{int(inUse) * 32 + 1, 2});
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
    tmInLevelDet_.stop();
    Meters().ResetMeters();
    SetReplyTimeout(t_.longReply);
    linkMissLimit_ = kLinkMissLimitLong;
    operationState_ = OperationState::DownloadStart;
    Send(Cmd::FactoryDefault, true);
    Status().SetMainWindowEnabled(false);
    Progress().SetProgressText(Text("SID_DOWNLOAD_PRESET"));
    Progress().SetProgressPosition(0);
    Progress().SetProgressMax(16);
    Progress().ShowProgress(false);
    return true;
}

void LinkManager::SendDownloadBlock(int record, int block, size_t from, int count) {
    const auto& r = downloadRecords_[size_t(downloadRecordIndex_ - 1)];
    std::copy_n(r.begin() + long(from), count, blockBuffer_.begin());
    downloadBlock_ = block;
    SendCommand(CM_MCS_DOWNLOAD(deviceAddress_, record, block, count, blockBuffer_), true);
}

void LinkManager::SendNextRecord() {
    while (downloadRecordIndex_ < 18) {
        const auto& r = downloadRecords_[size_t(downloadRecordIndex_ - 1)];
        if (r[1] == kStoredPresetMark) {
            linkMissLimit_ = kLinkMissLimitLong;
            SendDownloadBlock(r[0] - 1, 0, 1, int(kUploadBlockSize));
            return;
        }
        ++downloadRecordIndex_;
        Progress().SetProgressPosition(downloadRecordIndex_);
    }
    FinishDownload();
}

void LinkManager::OnDownloadBlock(Payload p) {
    if (p.empty() || active_ != Sequence::Download || downloadRecordIndex_ < 1 ||
        downloadRecordIndex_ > kLastRecord)
        return;
    SequenceProgressed();
    const int b = p[0];
    if (b >= 31) {
        ++downloadRecordIndex_;
        Progress().SetProgressPosition(downloadRecordIndex_);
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

void LinkManager::FinishDownload() {
    // Every record's last block is acknowledged: the box holds the whole file.
    EndSequence(Outcome::Done);
    Progress().CloseProgress();
    Progress().SetProgressText("");
    Status().SetMainWindowEnabled(true);
    // The box takes up what it now holds only when it restarts. The link is closed once the
    // box has acknowledged the restart, not before: a restart frame that was lost is resent
    // like any other, and one never acknowledged is a failure, not a restart.
    BeginSequence(Sequence::Restart);
    SendCommand(CM_MCS_MCU_RESET(deviceAddress_), true);
    // Once it has, the link closes (see EndSequence) and is made again when the box is back.
    relinkAfterDisconnect_ = autoRelink_;
    EndWhenAnswered();
}

// --- presets in the box -----------------------------------------------------------------------

void LinkManager::StorePreset(int index, const std::string& name) {
    const std::string padded = PaddedName(name);
    operationState_ = OperationState::Store;
    if (!connected_)
        FailAtOnce(Sequence::Store, "not linked to a box");
    else if (index < 0 || index >= 16)
        FailAtOnce(Sequence::Store, "no user preset " + std::to_string(index + 1));
    if (connected_ && index >= 0 && index < 16) {
        BeginSequence(Sequence::Store);
        tmInLevelDet_.stop();
        Meters().ResetMeters();
        currentPreset_ = index + 1;
        model_.presetSlotUsed[size_t(index)] = 1;
        model_.SetPresetName(std::span(reinterpret_cast<const uint8_t*>(padded.data()), 7));
        Status().SetCurrentPresetLabel(PresetKeyText(index + 1), padded);
        SetReplyTimeout(t_.longReply);
        SendCommand(CM_MCS_PRESETNAME(deviceAddress_, model_.image.Bytes().subspan<1, 14>()), true);
        Progress().SetProgressText(Text("SID_STORE_PRESET"));
        Progress().SetProgressPosition(0);
        Progress().SetProgressMax(2);
        Progress().ShowProgress(true);
    }
    if (index >= 0 && index < 16) Presets().PresetListNameChanged(index + 1, padded);
}

void LinkManager::RecallPreset(int number) {
    operationState_ = OperationState::Recall;
    if (!connected_) {
        FailAtOnce(Sequence::Recall, "not linked to a box");
        return;
    }
    BeginSequence(Sequence::Recall);
    tmInLevelDet_.stop();
    Meters().ResetMeters();
    SetReplyTimeout(t_.longReply);
    currentPreset_ = number;
    Send(Cmd::RecallPreset, number, true);
    Progress().SetProgressText(Text("SID_LOAD_PRESET"));
    Progress().SetProgressPosition(0);
    Progress().SetProgressMax(32);
    Progress().ShowProgress(true);
}

bool LinkManager::FactoryReset() {
    if (!connected_) {
        Messages().ShowInformation("SID_INFO_CON_FIRST", nullptr);
        return FailAtOnce(Sequence::FactoryDefault, "not linked to a box", "SID_INFO_CON_FIRST");
    }
    BeginSequence(Sequence::FactoryDefault);
    operationState_ = OperationState::FactoryReset;
    tmInLevelDet_.stop();
    Meters().ResetMeters();
    linkMissLimit_ = kLinkMissLimitLong;
    SetReplyTimeout(t_.longReply);
    Send(Cmd::FactoryDefault, true);
    return true;
}

void LinkManager::SetWorkingStatus(int mode) {
    static const char* const kModes[] = {"SID_MEMORIZE", "SID_FORGET", "SID_U01"};
    if (mode < 0 || mode > 2) return;
    BeginSequence(Sequence::MemoryMode);
    // The menu's captions, without their mnemonics.
    Status().SetWorkingStatusText(StripMnemonic(Text("SID_WORK_STATUS")) + " : " +
                                  StripMnemonic(Text(kModes[mode])));
    model_.image.system.workingStatus = mode;
    Send(Cmd::MemoryMode, mode, true);
    SetReplyTimeout(t_.longReply);
    linkMissLimit_ = kLinkMissLimitLong;
    EndWhenAnswered();
}

bool LinkManager::ApplyPresetFile(std::span<const uint8_t> body) {
    if (body.size() < kPresetBodySize)
        return FailAtOnce(Sequence::PresetFileApply, "the preset body is too short");
    BeginSequence(Sequence::PresetFileApply);
    model_.SetMute(MuteTarget::All, true);
    model_.ApplyPresetBody(body);
    Model().RefreshAll();
    processMarker_ = kProcessMarkerClose;
    if (connected_) Progress().ShowProgress(true);
    EndWhenAnswered();
    return true;
}

// --- network address --------------------------------------------------------------------------

void LinkManager::SetLinkIp(uint32_t ip) {
    linkIp_ = ip;
    channels_.DeactivateSocket();
    if (ip != 0) channels_.ActivateSocket(ip);
}

void LinkManager::ApplyLinkIp() {
    SetLinkIp(linkIp_);
}

void LinkManager::SetModuleIp(uint32_t ip) {
    BeginSequence(Sequence::ModuleAddress);
    if (ip == linkIp_) {
        EndSequence(Outcome::Cancelled, "the address is the link address already");
        return;
    }
    linkIp_ = ip;
    const auto o = OctetsOf(ip);
    SendCommand(CM_MCS_CMD(Address::NetworkModule, Cmd::SetModuleIp, o[0], o[1], o[2], o[3]), true);
    EndWhenAnswered();
}

// --- operation lock ---------------------------------------------------------------------------

void LinkManager::SetLock(const std::string& password) {
    BeginSequence(Sequence::Lock);
    SendCommand(CM_MCS_SET_LOCK(deviceAddress_, password), true);
    EndWhenAnswered();
    StartSingleShot(tmLockClose_, t_.lockClose);
}

} // namespace kv90
