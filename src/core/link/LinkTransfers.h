// The whole-unit transfers. The upload reads the system block and then every stored preset of
// the box, block by block, into the model, and hands the window the file step; it can start
// at a later preset, so one cut off by a lost link can go on. The download erases the box,
// writes a unit file's system block and each record in use block by block, each step on the
// box's acknowledge, then has the box restart to take up what it now holds. The transfers own
// their state and the timer of the file step; their sequences go through the link's sequence
// control, and what else they need of the link comes through their hooks.
#pragma once

#include "link/LinkSequence.h"
#include "link/LinkTimings.h"
#include "model/LUnitControl.h"
#include "model/PresetFiles.h"

#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv90 {

class LinkListener;
class LinkStatusView;
class MessageView;
class ProgressView;
class SequenceControl;
class UnitFileChooser;

class LinkTransfers {
  public:
    struct Hooks {
        std::function<bool()> connected;
        std::function<uint8_t()> address;      // the box's device address
        std::function<void(const LCmd&)> send; // appended to what waits to be sent
        std::function<void(int ms)> replyTimeout;
        std::function<void(OperationState)> awaitAck; // what the next acknowledge continues
        std::function<void()> longMissLimit; // slow steps follow: the link bears longer silence
        // The level requests: off also clears the meters.
        std::function<void(bool on)> levels;
        std::function<void()> pollSoon; // the box's status, once the transfer is done
        // The box restarts after a download: the link is made again if it does so by itself.
        std::function<void()> relinkAfterRestart;
        std::function<std::string(std::string_view sid)> text;
        std::function<ProgressView&()> progress;
        std::function<MessageView&()> messages;
        std::function<LinkStatusView&()> status;
        std::function<UnitFileChooser&()> files;
        std::function<LinkListener&()> listener;
    };

    LinkTransfers(Hooks hooks, SequenceControl& sequences, LUnitControl& model,
                  const LinkTimings& timings);

    // Every stored preset from `fromPreset` (1..17) on; the records of those before it stay
    // as an earlier upload left them.
    bool Upload(int fromPreset);
    bool Download(const UnitFileContent& unit);

    // The box's replies and acknowledges that move a transfer on.
    void OnEeprom(std::span<const uint8_t> p);
    void OnPresetBlock(uint8_t address, std::span<const uint8_t> p);
    void OnDownloadBlock(std::span<const uint8_t> p);
    // The box acknowledged the step `state` (UploadPreset, DownloadStart, DownloadRecords).
    void Acknowledged(OperationState state);

    // Another sequence was given up: the file step of an upload that ended before it is
    // dropped.
    void DropPendingSave() { save_.stop(); }

    // Where the transfer under way stands (or stood, when it stopped).
    int UploadPresetIndex() const { return uploadPresetIndex_; }
    int DownloadRecordIndex() const { return downloadRecordIndex_; }
    int DownloadBlockSent() const { return downloadBlock_; }

  private:
    void SelectUploadPreset(int number, uint8_t address);
    bool PresetStored(int number) const;
    // The upload's last block came: the sequence ends and the file step follows.
    void UploadDone();
    void SaveUpload();
    void SendNextRecord();
    void SendDownloadBlock(int record, int block, size_t from, int count);
    void FinishDownload();

    Hooks hooks_;
    SequenceControl& sequences_;
    LUnitControl& model_;
    const LinkTimings& t_;

    int uploadPresetIndex_ = 0;
    int uploadProgress_ = 0;
    int downloadRecordIndex_ = 0;
    int downloadBlock_ = 0; // the block last sent
    std::array<uint8_t, kSystemBlockSize> downloadSystemBlock_{};
    std::vector<std::array<uint8_t, kPresetRecordSize>> downloadRecords_;
    std::array<uint8_t, kUploadBlockSize> blockBuffer_{};
    QTimer save_; // the pause between the upload's end and the file step
};

} // namespace kv90
