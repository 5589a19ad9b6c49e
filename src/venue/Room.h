// One room of the venue: its box, linked by one headless link manager that the room keeps
// linked (again after a loss, waiting longer after each failure), the box's parameters kept
// current in the room's model, and the room's work queued one job at a time.
//
// What others build on: the signals tell of every parameter change whatever made it (a
// client, a recall, a read after a new link), of the link state and of levels; the methods
// set values, recall and store presets and watch levels. Everything runs on the thread that
// owns the room.
#pragma once

#include "link/LinkManager.h"
#include "link/LinkTimings.h"
#include "link/TransportChannels.h"
#include "model/LUnitControl.h"
#include "model/ModelObserver.h"
#include "model/ParamTable.h"
#include "venue/RoomHost.h"
#include "venue/ShareTap.h"
#include "venue/VenueConfig.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv90::venue {

enum class RoomState { Linking, Linked, Lost, Locked };
const char* RoomStateName(RoomState state);

// Why a room could not do what it was asked, with the HTTP status that says so.
struct RoomProblem {
    int status = 500;
    std::string reason;
};

struct RoomValue {
    const ParamRow* row = nullptr;
    int stored = 0;
};

class Room : public QObject, private ModelObserver {
    Q_OBJECT
  public:
    struct Options {
        LinkTimings timings;
        int reconnectMinMs = 1000;
        int reconnectMaxMs = 30000;
        int jobTimeoutMs = 15000; // a job the box does not finish by then fails
    };
    using Done = std::function<void(const std::optional<RoomProblem>&)>;

    Room(RoomConfig config, std::optional<std::string> password, Options options,
         QObject* parent = nullptr);
    ~Room() override;

    // Makes the first link; the room keeps linking from then on.
    void Start();

    const RoomConfig& Config() const { return config_; }
    const std::string& Id() const { return config_.id; }
    RoomState State() const { return state_; }
    const std::string& Reason() const { return reason_; }
    // 0 = F01, 1..16 = U01..U16.
    int CurrentPreset() const;
    std::string PresetName(int number) const;
    bool PresetStored(int number) const;
    const LUnitControl& Model() const { return model_; }
    int Read(const ParamRow& row) const { return row.read(model_); }

    // 409 when the room is not linked, 423 when its box is locked; nothing when it is usable.
    std::optional<RoomProblem> Usable() const;
    // Whether the values could be set now (an output set the box does not run refuses its
    // rows); nothing is sent.
    std::optional<RoomProblem> CheckValues(const std::vector<RoomValue>& values) const;

    // Sets the values in order through the model's setters; `done` once the box has answered
    // all (and, with `readBack`, once its parameters were read back into the model).
    void Apply(std::vector<RoomValue> values, bool readBack, Done done);
    void Recall(int preset, Done done);
    // `name` empty keeps the preset's name.
    void Store(int preset, std::string name, Done done);

    // For the shared box port: its way onto the link, the box's identity, whether the room is
    // in the middle of a sequence, the box's image after a client's command, and holding the
    // room's own jobs back while a client's whole-box transfer runs.
    ShareTap& Tap() { return *tap_; }
    const std::string& Identification() const { return link_->Identification(); }
    bool SequenceRunning() const { return link_->ActiveSequence().has_value(); }
    void TakeBoxImage(const UnitImage& image);
    // The box's current preset as a client's recall, store or read left it.
    void TakeCurrentPreset(int preset);
    void HoldJobs(bool hold);

    // Levels are requested from the box only while someone watches them.
    void WatchLevels(bool on);
    // The next level reply; nothing when none came in time.
    void NextLevels(std::function<void(std::optional<std::vector<int>>)> done);

  Q_SIGNALS:
    void paramChanged(const QString& path, int stored);
    void stateChanged(kv90::venue::RoomState state, const QString& reason);
    void levelsArrived(const std::vector<int>& levels);
    void presetChanged(int preset);

  private:
    struct Job {
        std::function<void()> start;
        Done done;
    };

    // Links.
    void Attempt();
    void EndAttempt();
    void OnReady();
    void OnUnlockAsked();
    void SetState(RoomState state, const std::string& reason);
    void ScheduleAttempt();

    // Jobs.
    void Enqueue(std::function<void()> start, Done done);
    void NextJob();
    void Finish(const std::optional<RoomProblem>& problem);
    // Runs `then` once every frame sent so far has been answered.
    void WhenAnswered(std::function<void()> then);
    void WhenSequenceEnds(Sequence sequence, std::function<void(const SequenceResult&)> then);
    void ApplyFrom(std::shared_ptr<std::vector<RoomValue>> values, size_t from, bool readBack);
    void OnSequenceEnded(const SequenceResult& result);
    void OnAllAnswered();

    // Model changes.
    void ParamChanged(const ParamKey& key) override;
    void ModelReset() override { Resync(); }
    void Resync();
    void Note(size_t index, bool announce);
    // The current preset as the room's own link last read or set it; unless `always`, only
    // when the link's differs from what it said before.
    void PresetFromLink(bool always);

    void OnLevels(std::span<const uint8_t> payload);
    void UpdateLevelRequests();

    RoomConfig config_;
    std::optional<std::string> password_;
    Options options_;
    LUnitControl model_;
    RoomHost host_;
    std::unique_ptr<TransportChannels> channels_;
    std::unique_ptr<ShareTap> tap_;
    std::unique_ptr<LinkManager> link_;

    RoomState state_ = RoomState::Linking;
    std::string reason_;
    bool everLinked_ = false;
    bool attemptActive_ = false;
    bool unlockTried_ = false;
    std::string lockReason_; // set when this attempt found the box locked
    int failures_ = 0;
    QTimer retry_;

    std::deque<Job> jobs_;
    bool holdJobs_ = false;
    std::optional<Job> current_;
    QTimer jobTimer_;
    std::function<void()> answered_;
    std::optional<Sequence> waitSequence_;
    std::function<void(const SequenceResult&)> sequenceDone_;

    std::vector<int> snapshot_; // per row of the table: the value last announced
    // The box's current preset: from the room's own link, or from a client's command through
    // the shared port, whichever came last (the link does not see the clients' commands).
    int preset_ = 0;
    int linkPreset_ = -1; // the link's, when last taken
    int lastPreset_ = -1; // the one last announced

    int levelWatchers_ = 0;
    std::vector<std::function<void(std::optional<std::vector<int>>)>> levelWaiters_;
    QTimer levelWait_;
};

} // namespace kv90::venue
