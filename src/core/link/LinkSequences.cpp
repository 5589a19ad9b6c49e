// The link manager's sequences: presets in the box, the parameter read, memory mode,
// preset-file apply, the network address and the operation lock (the whole-unit transfers are
// LinkTransfers').
#include "link/LinkManager.h"
#include "link/NetworkAddress.h"

#include <cstdio>

namespace kv90 {

namespace {


// The result is exactly seven bytes, which StorePreset relies on when it reads seven from it: a
// longer name is cut, and "Ab" gains five spaces.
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

// Builds the tail that GiveUp adds to its reason and sets the matching language key through
// stateSid, which must not be null. It reads active_ and operationState_, so it has to run before
// GiveUp clears them. With no sequence active the note is empty and *stateSid is left untouched.
std::string LinkManager::BoxStateNote(std::string* stateSid) const {
    auto state = [stateSid](const char* sid, std::string note) {
        *stateSid = sid;
        return note;
    };
    if (!active_) return {};
    switch (*active_) {
    case Sequence::Download:
        // The state tells the phases apart: DownloadStart while the erase is unacknowledged,
        // DownloadRecords while the system block written after it is. Past both, record blocks are
        // moving and the transfer's own counters say how far it got.
        if (operationState_ == OperationState::DownloadStart)
            return state("SID_BOX_ERASED", " while the box was being erased for the download; its "
                                           "presets may be gone");
        if (operationState_ == OperationState::DownloadRecords)
            return state("SID_BOX_PARTIAL_DOWNLOAD",
                         " while the preset table was being written; the box holds a partial "
                         "download");
        return state("SID_BOX_PARTIAL_DOWNLOAD",
                     " during record " + std::to_string(transfers_.DownloadRecordIndex()) + " of " +
                         std::to_string(kPresetRecordCount) + ", block " +
                         std::to_string(transfers_.DownloadBlockSent()) +
                         "; the box holds a partial download");
    case Sequence::Restart:
        return state("SID_BOX_MAYBE_DONE",
                     " after the download, before the box acknowledged its restart");
    case Sequence::Upload:
        return state("SID_BOX_UNCHANGED", " while reading preset " +
                                              std::to_string(transfers_.UploadPresetIndex()) +
                                              "; the box is unchanged and no file was written");
    case Sequence::PresetFileApply:
        return state("SID_BOX_PART_PRESET",
                     " while the preset was being sent; the box may hold part of it, all muted");
    case Sequence::UnitRead:
    case Sequence::ParameterRead:
        return state("SID_BOX_UNCHANGED", "; the box is unchanged");
    case Sequence::Store:
        // While the state is still Store, no acknowledge has moved the store on. In a later state
        // the box may have stored the preset without the editor having seen the end of it.
        if (operationState_ == OperationState::Store)
            return state("SID_BOX_NOT_STORED", "; the box has not stored the preset");
        return state("SID_BOX_MAYBE_DONE", "; the box may have stored the preset");
    default:
        return state("SID_BOX_MAYBE_DONE", "; the box may have done it, but the editor has not "
                                           "read the result");
    }
}

// --- parameters -----------------------------------------------------------------------------

bool LinkManager::ReadParameters() {
    if (!connected_) return FailAtOnce(Sequence::ParameterRead, "not linked to a box");
    BeginSequence(Sequence::ParameterRead);
    SetReplyTimeout(t_.sequenceReply);
    // Only block 0 is asked for here, so true means that the read has begun, not that the model is
    // up to date.
    Send(Cmd::ReadParamBlock, 0, true);
    return true;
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
        // The index counts from 0 and preset numbers from 1: index 3 marks slot 3 as used but
        // becomes preset 4, labelled U04.
        currentPreset_ = index + 1;
        model_.presetSlotUsed[size_t(index)] = 1;
        // The name goes into the model first because the frame below takes its 14 bytes from the
        // model's image, starting at offset 1, and not from the padded string.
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

// Takes a preset number where StorePreset takes an index, so the preset stored with index 3 is
// recalled with 4. The bar's 32 steps match the 32 exchanges SizeOf allows for reading the
// parameters back.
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
    // The reset is a slow step, so more missed link checks are allowed while it runs; GiveUp puts
    // the normal limit back if the sequence is abandoned.
    linkMissLimit_ = kLinkMissLimitLong;
    SetReplyTimeout(t_.longReply);
    Send(Cmd::FactoryDefault, true);
    return true;
}

// A mode outside 0 to 2 is dropped before a sequence begins, so no result is reported for it and
// kModes is not read out of bounds.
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
    // Muting comes before the body is applied, so a preset that is cut off half way leaves the box
    // muted; the note in BoxStateNote counts on this order.
    model_.SetMute(MuteTarget::All, true);
    model_.ApplyPresetBody(body);
    Model().RefreshAll();
    processMarker_ = kProcessMarkerClose;
    if (connected_) Progress().ShowProgress(true);
    // Without a transport this ends the sequence as done at once, and only the model has changed.
    // Otherwise the deadline is sized again by the frames sent since the sequence began: if the
    // newest was 100 then and is 140 now, it allows for 40 exchanges.
    EndWhenAnswered();
    return true;
}

// --- network address --------------------------------------------------------------------------

void LinkManager::SetLinkIp(uint32_t ip) {
    linkIp_ = ip;
    channels_.DeactivateSocket();
    // Address 0 means no network link: the old socket is dropped and none takes its place.
    if (ip != 0) channels_.ActivateSocket(ip);
}

void LinkManager::ApplyLinkIp() {
    SetLinkIp(linkIp_);
}

void LinkManager::SetModuleIp(uint32_t ip) {
    BeginSequence(Sequence::ModuleAddress);
    // The sequence has already begun here, so the listener still gets a result, a cancelled one,
    // when there is nothing to change.
    if (ip == linkIp_) {
        EndSequence(Outcome::Cancelled, "the address is the link address already");
        return;
    }
    // Only the stored address changes. The socket is left alone, so the command can still travel
    // over the present link; ApplyLinkIp is what moves the socket to the stored address.
    linkIp_ = ip;
    const auto o = OctetsOf(ip);
    SendCommand(CM_MCS_CMD(Address::NetworkModule, Cmd::SetModuleIp, o[0], o[1], o[2], o[3]), true);
    EndWhenAnswered();
}

// --- operation lock ---------------------------------------------------------------------------

void LinkManager::SetLock(const std::string& password) {
    BeginSequence(Sequence::Lock);
    SendCommand(CM_MCS_SET_LOCK(deviceAddress_, password), true);
    // This must follow the send: it takes the newest frame sent as the one whose answer ends the
    // sequence, and called earlier it would wait for a frame before the lock.
    EndWhenAnswered();
    StartSingleShot(tmLockClose_, t_.lockClose);
}

} // namespace kv90
