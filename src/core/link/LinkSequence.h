// The sequences the link runs, how each ended, and what the box's next acknowledge continues.
#pragma once

#include <string>
#include <string_view>

namespace kv90 {

enum class Sequence {
    UnitRead,        // identification done: lock status, presets, names, parameters
    Store,           // current settings as a user preset
    Recall,          // a preset into the box's working parameters, then read back
    FactoryDefault,  // the box to its factory state, then read back
    MemoryMode,      // what the box keeps over a power cycle
    Upload,          // every stored preset into a unit file
    Download,        // a unit file into the box
    Restart,         // the box restarts after a download, taking up what it holds now
    PresetFileApply, // a preset file's parameters into the model and the box
    ModuleAddress,   // a new IP address for the box's network module
    Lock,            // the operation lock set; the link ends
    Unlock,          // the password of a locked box
    ParameterRead,   // the box's current parameters into the model, to compare them
};

enum class Outcome { Done, Failed, Cancelled };

// What the next acknowledge of the box continues.
enum class OperationState : int {
    Idle = 0,
    Recall = 1,
    Store = 2,
    FactoryReset = 3,
    UploadPreset = 4,
    DownloadRecords = 5,
    Locked = 8,
    StoreFinish = 9,
    DownloadStart = 10,
};

struct SequenceResult {
    Sequence sequence{};
    Outcome outcome = Outcome::Done;
    // Why it failed or was cancelled, in plain English for logs and the command line;
    // empty when done.
    std::string reason;
    // The language key of the message the window shows for it, if any.
    std::string sid;
    // For a sequence stopped before its end (cancelled, or given up on a box that answered
    // without moving it on): the language key that says what the box holds now.
    std::string stateSid;

    bool Done() const { return outcome == Outcome::Done; }
};

std::string_view SequenceName(Sequence sequence);

} // namespace kv90
