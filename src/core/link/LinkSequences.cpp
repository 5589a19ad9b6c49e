// The link manager's sequences: presets in the box, whole-unit upload and download, memory
// mode, preset-file apply, the network address and the operation lock.
#include "link/LinkManager.h"
#include "link/LinkTexts.h"
#include "link/NetworkAddress.h"

#include <algorithm>
#include <cstring>

namespace kv90 {

namespace {

constexpr int kLinkMissLimitLong = 15;
constexpr int kLastRecord = kPresetRecordCount; // 17
constexpr int kUnlockTicks = 30;

std::string PaddedName(const std::string& name) {
    std::string padded = name.substr(0, 7);
    padded.resize(7, ' ');
    return padded;
}

} // namespace

// --- whole-unit upload ------------------------------------------------------------------------

bool LinkManager::PresetStored(int number) const {
    if (number >= 1 && number <= 16) return model_.presetSlotUsed[size_t(number - 1)] != 0;
    return number == kLastRecord && model_.systemBlock[0] != 0;
}

bool LinkManager::UploadUnit() {
    if (!connected_) {
        host_.ShowInformation("SID_INFO_CON_FIRST", nullptr);
        return false;
    }
    uploadPresetIndex_ = 255;
    uploadProgress_ = 0;
    int count = 0;
    for (int i = 0; i < 16; ++i)
        if (model_.presetSlotUsed[size_t(i)]) {
            ++count;
            if (uploadPresetIndex_ == 255) uploadPresetIndex_ = i + 1;
        }
    if (count == 0) {
        host_.ShowInformation("SID_INFO_NO_SAVE_EXIST", nullptr);
        return false;
    }
    tmInLevelDet_.stop();
    host_.ResetMeters();
    SendCommand(CM_MCS_READ_EEPROM(deviceAddress_, 0, int(kSystemBlockSize)), true);
    host_.SetProgressPosition(0);
    host_.SetProgressMax(count);
    host_.SetProgressText(Text("SID_UPLOAD_PRESET"));
    host_.ShowProgress(true);
    return true;
}

void LinkManager::OnEeprom(Payload p) {
    model_.StoreSystemBlock(p);
    SelectUploadPreset(uploadPresetIndex_, deviceAddress_);
}

void LinkManager::SelectUploadPreset(int number, uint8_t address) {
    operationState_ = OpUploadPreset;
    SendCommand(CM_MCS_CMD(address, Cmd::SelectPreset, number), true);
}

void LinkManager::OnPresetBlock(uint8_t address, Payload p) {
    if (p.empty()) return;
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
        StartSingleShot(tmPolling_, t_.polling);
        host_.CloseProgress();
        StartSingleShot(tmUpload_, t_.upload);
        return;
    }
    SelectUploadPreset(uploadPresetIndex_, address);
    ++uploadProgress_;
    host_.SetProgressPosition(uploadProgress_);
}

void LinkManager::SaveUpload() {
    tmInLevelDet_.start();
    const auto chosen = host_.AskUnitFileName();
    if (chosen) {
        const std::string path = PresetFileName(*chosen, ".unt");
        if (auto saved = SaveUnitFile(model_, path))
            host_.UnitFileSaved(path);
        else
            host_.ReportFileError(path, saved.error());
    }
    host_.LinkReady();
}

// --- whole-unit download ----------------------------------------------------------------------

bool LinkManager::StartDownload(const UnitFileContent& unit) {
    if (!connected_) {
        host_.ShowInformation("SID_INFO_CON_FIRST", nullptr);
        return false;
    }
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
    host_.ResetMeters();
    SetReplyTimeout(t_.longReply);
    linkMissLimit_ = kLinkMissLimitLong;
    operationState_ = OpDownloadStart;
    Send(Cmd::FactoryDefault, true);
    host_.SetMainWindowEnabled(false);
    host_.SetProgressText(Text("SID_DOWNLOAD_PRESET"));
    host_.SetProgressPosition(0);
    host_.SetProgressMax(16);
    host_.ShowProgress(false);
    return true;
}

void LinkManager::SendDownloadBlock(int record, int block, size_t from, int count) {
    const auto& r = downloadRecords_[size_t(downloadRecordIndex_ - 1)];
    std::copy_n(r.begin() + long(from), count, blockBuffer_.begin());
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
        host_.SetProgressPosition(downloadRecordIndex_);
    }
    FinishDownload();
}

void LinkManager::OnDownloadBlock(Payload p) {
    if (p.empty() || downloadRecordIndex_ < 1 || downloadRecordIndex_ > kLastRecord) return;
    const int b = p[0];
    if (b >= 31) {
        ++downloadRecordIndex_;
        host_.SetProgressPosition(downloadRecordIndex_);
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
    host_.CloseProgress();
    host_.SetProgressText("");
    host_.SetMainWindowEnabled(true);
    SendCommand(CM_MCS_MCU_RESET(deviceAddress_), true);
    StartSingleShot(tmDisconnect_, t_.disconnect);
}

// --- presets in the box -----------------------------------------------------------------------

void LinkManager::StorePreset(int index, const std::string& name) {
    const std::string padded = PaddedName(name);
    operationState_ = OpStore;
    if (connected_ && index >= 0 && index < 16) {
        tmInLevelDet_.stop();
        host_.ResetMeters();
        currentPreset_ = index + 1;
        model_.presetSlotUsed[size_t(index)] = 1;
        model_.SetPresetName(std::span(reinterpret_cast<const uint8_t*>(padded.data()), 7));
        host_.SetCurrentPresetLabel(PresetKeyText(index + 1), padded);
        SetReplyTimeout(t_.longReply);
        SendCommand(CM_MCS_PRESETNAME(deviceAddress_, model_.image.Bytes().subspan<1, 14>()), true);
        host_.SetProgressText(Text("SID_STORE_PRESET"));
        host_.SetProgressPosition(0);
        host_.SetProgressMax(2);
        host_.ShowProgress(true);
    }
    if (index >= 0 && index < 16) host_.PresetListNameChanged(index + 1, padded);
}

void LinkManager::RecallPreset(int number) {
    operationState_ = OpRecall;
    if (!connected_) return;
    tmInLevelDet_.stop();
    host_.ResetMeters();
    SetReplyTimeout(t_.longReply);
    currentPreset_ = number;
    Send(Cmd::RecallPreset, number, true);
    host_.SetProgressText(Text("SID_LOAD_PRESET"));
    host_.SetProgressPosition(0);
    host_.SetProgressMax(32);
    host_.ShowProgress(true);
}

bool LinkManager::FactoryReset() {
    if (!connected_) {
        host_.ShowInformation("SID_INFO_CON_FIRST", nullptr);
        return false;
    }
    operationState_ = OpFactoryReset;
    tmInLevelDet_.stop();
    host_.ResetMeters();
    linkMissLimit_ = kLinkMissLimitLong;
    SetReplyTimeout(t_.longReply);
    Send(Cmd::FactoryDefault, true);
    return true;
}

void LinkManager::SetWorkingStatus(int mode) {
    static const char* const kModes[] = {"SID_MEMORIZE", "SID_FORGET", "SID_U01"};
    if (mode < 0 || mode > 2) return;
    host_.SetWorkingStatusText(Text("SID_WORK_STATUS") + " : " + Text(kModes[mode]));
    model_.image.system.workingStatus = mode;
    Send(Cmd::MemoryMode, mode, true);
    SetReplyTimeout(t_.longReply);
    linkMissLimit_ = kLinkMissLimitLong;
}

bool LinkManager::ApplyPresetFile(std::span<const uint8_t> body) {
    if (body.size() < kPresetBodySize) return false;
    model_.SetMute(MuteCode::All, true);
    model_.ApplyPresetBody(body);
    host_.RefreshAll();
    processMarker_ = kProcessMarkerClose;
    if (connected_) host_.ShowProgress(true);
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
    if (ip == linkIp_) return;
    linkIp_ = ip;
    const auto o = OctetsOf(ip);
    SendCommand(CM_MCS_CMD(Address::NetworkModule, Cmd::SetModuleIp, o[0], o[1], o[2], o[3]), true);
}

// --- operation lock ---------------------------------------------------------------------------

void LinkManager::SetLock(const std::string& password) {
    SendCommand(CM_MCS_SET_LOCK(deviceAddress_, password), true);
    StartSingleShot(tmLockClose_, t_.lockClose);
}

void LinkManager::LockPrompt() {
    if (operationState_ == OpLocked) host_.ShowUnlockDialog();
}

void LinkManager::SubmitUnlock(const std::string& password) {
    SendCommand(CM_MCS_PASS_SUBMIT(deviceAddress_, password), true);
    checkCount_ = 0;
    unlockResult_ = 255;
    StartSingleShot(tmCheck_, t_.unlockTick);
}

void LinkManager::UnlockTick() {
    ++checkCount_;
    switch (unlockResult_) {
    case 0:
        host_.ShowMessage("Password Error!!");
        host_.ResetUnlockField();
        break;
    case 1:
        StartSingleShot(tmCmd_, t_.unlockTick);
        break;
    case 255:
        if (checkCount_ <= kUnlockTicks) {
            StartSingleShot(tmCheck_, t_.unlockTick);
        } else {
            host_.ShowMessage("Check Time Out!");
            CancelUnlock();
        }
        break;
    default:
        break;
    }
}

void LinkManager::CancelUnlock() {
    tmCheck_.stop();
    StartSingleShot(tmDisconnect_, t_.disconnect);
    host_.CloseUnlockDialog();
}

} // namespace kv90
