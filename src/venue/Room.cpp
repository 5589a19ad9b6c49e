/*
 * Runs one room's box: keeps a link to it, queues work for it and signals what changes. Start
 * makes the first attempt; the link's hooks then lead to OnReady or to EndAttempt, which schedules
 * another. Jobs from Apply, Recall and Store run one at a time through NextJob and end in Finish,
 * which the job timer also calls. Changes in the model are compared with snapshot_ and signalled
 * where they differ. Callbacks may run inside the call that takes them, so the room's own state is
 * settled before they are called.
 */
#include "venue/Room.h"

#include "link/NetworkAddress.h"
#include "model/ParamPaths.h"
#include "model/ParamSetters.h"

#include <algorithm>

namespace kv90::venue {

namespace {

constexpr int kLevelWaitMs = 2000;

RoomProblem NotLinked(const std::string& why) {
    return {409,
            why.empty() ? "the room's box is not linked" : "the room's box is not linked: " + why};
}

} // namespace

// These words leave the program, as the MQTT link payload and in the API document, so changing one
// changes what clients see.
const char* RoomStateName(RoomState state) {
    switch (state) {
    case RoomState::Linking:
        return "linking";
    case RoomState::Linked:
        return "linked";
    case RoomState::Lost:
        return "lost";
    case RoomState::Locked:
        return "locked";
    }
    return "";
}

Room::Room(RoomConfig config, std::optional<std::string> password, Options options, QObject* parent)
    : QObject(parent), config_(std::move(config)), password_(std::move(password)),
      options_(options),
      host_(RoomHost::Hooks{
          .ready = [this] { OnReady(); },
          .broken = [this] { EndAttempt(); },
          // The link closes before it is reported broken; a lock refused closes it without.
          .unlinked = [this] { QTimer::singleShot(0, this, [this] { EndAttempt(); }); },
          .unlockAsked = [this] { OnUnlockAsked(); },
          .allAnswered = [this] { QTimer::singleShot(0, this, [this] { OnAllAnswered(); }); },
          .refreshed = [this] { Resync(); },
          .sequenceEnded = [this](const SequenceResult& r) { OnSequenceEnded(r); },
          .levels = [this](std::span<const uint8_t> p) { OnLevels(p); },
      }) {
    TransportChannels::Config c;
    c.netPort = config_.link.port;
    c.serialSource = [] { return std::vector<SerialPort>{}; }; // only the port named
    c.useHid = config_.link.kind == RoomLink::Kind::Usb;
    c.reportPeerLoss = true;
    if (config_.link.kind == RoomLink::Kind::Serial)
        c.namedSerialPorts = {QString::fromStdString(config_.link.device)};
    channels_ = std::make_unique<TransportChannels>(c);
    tap_ = std::make_unique<ShareTap>(*channels_);
    link_ = std::make_unique<LinkManager>(model_, host_.Views(), *tap_, options_.timings);
    // The tap is built before the link that sends through it, so it learns its owner afterwards.
    tap_->SetOwner(link_.get());
    link_->SetLinkIp(config_.link.kind == RoomLink::Kind::Tcp ? config_.link.ip : 0);
    link_->SetLevelsWanted(false);
    model_.AddObserver(this);

    const auto& rows = ParamTable::Get().Rows();
    // snapshot_ holds the last known value of each table row under the row's own index. Note
    // compares against it.
    snapshot_.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        snapshot_[i] = rows[i].read(model_);

    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { Attempt(); });
    jobTimer_.setSingleShot(true);
    connect(&jobTimer_, &QTimer::timeout, this, [this] {
        Finish(RoomProblem{504, "the box did not finish in time"});
    });
    levelWait_.setSingleShot(true);
    connect(&levelWait_, &QTimer::timeout, this, [this] {
        // The list is moved out before the callbacks run, because one of them may call NextLevels
        // and add to it.
        auto waiters = std::move(levelWaiters_);
        levelWaiters_.clear();
        UpdateLevelRequests();
        for (auto& w : waiters)
            w(std::nullopt);
    });
}

Room::~Room() {
    // The room stops observing first, so that model changes during teardown no longer reach it.
    // The link goes while the tap and channels it uses still exist.
    model_.RemoveObserver(this);
    tap_->SetHooks({});
    link_.reset();
}

void Room::Start() {
    SetState(RoomState::Linking, {});
    Attempt();
}

int Room::CurrentPreset() const {
    return preset_;
}

std::string Room::PresetName(int number) const {
    return host_.PresetName(number);
}

bool Room::PresetStored(int number) const {
    return number >= 1 && number <= 16 && model_.presetSlotUsed[size_t(number - 1)] != 0;
}

// --- links ------------------------------------------------------------------------------------

void Room::Attempt() {
    // The state is not touched here: while a retry runs, clients go on seeing lost or locked with
    // its reason.
    if (link_->IsLinked()) return;
    attemptActive_ = true;
    unlockTried_ = false;
    lockReason_.clear();
    link_->LinkButtonClick();
}

void Room::OnReady() {
    if (state_ == RoomState::Linked) {
        // A read of the parameters ends here too and leaves the link's preset as it was,
        // which may be older than a client's recall.
        PresetFromLink(false);
        return;
    }
    if (!attemptActive_) return;
    attemptActive_ = false;
    failures_ = 0;
    const bool again = everLinked_;
    everLinked_ = true;
    // Must come before Resync, which does nothing unless the state is Linked.
    SetState(RoomState::Linked, {});
    // The first read is where the room starts from; after a loss, what changed meanwhile is
    // told like any other change.
    if (again) {
        Resync();
    } else {
        const auto& rows = ParamTable::Get().Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            snapshot_[i] = rows[i].read(model_);
    }
    PresetFromLink(true);
    UpdateLevelRequests();
    NextJob();
}

void Room::OnUnlockAsked() {
    // One try per attempt; Attempt clears the flag. If the link asks again after that, the
    // password counts as refused.
    if (password_ && !unlockTried_) {
        unlockTried_ = true;
        link_->SubmitUnlock(*password_);
        return;
    }
    // Set before the unlock is cancelled, since EndAttempt reads it to tell a locked box from a
    // lost one.
    lockReason_ = password_ ? "the box is locked and refused the password"
                            : "the box is locked and the venue file gives no password for it";
    link_->CancelUnlock();
}

void Room::EndAttempt() {
    // The end of one link can be reported by both the broken and the unlinked hook. The first
    // report clears both conditions, so the second stops here and does not count as another
    // failure.
    if (!attemptActive_ && state_ != RoomState::Linked) return;
    const bool wasLinked = state_ == RoomState::Linked;
    attemptActive_ = false;
    if (current_) Finish(NotLinked("the link to the box was lost"));
    if (!lockReason_.empty()) {
        SetState(RoomState::Locked, lockReason_);
    } else {
        std::string why = wasLinked ? "the link to the box was lost" : "no box answered";
        if (const std::string net = channels_->NetProblem(); !net.empty())
            why = "no box answered at " + IpText(config_.link.ip) + ":" +
                  std::to_string(config_.link.port) + " (" + net + ")";
        SetState(RoomState::Lost, why);
    }
    for (auto& w : std::exchange(levelWaiters_, {}))
        w(std::nullopt);
    ScheduleAttempt();
}

void Room::ScheduleAttempt() {
    ++failures_;
    const LinkTimings& t = options_.timings;
    // The ended link's own timers run out first, so its last texts stay out of the next try.
    const int settle = t.scanLinkBroken + t.disconnect + t.scanStep + t.runConnect;
    // The wait doubles with each failure in a row: a minimum of 1000 and a maximum of 30000 give
    // 1000, 2000, 4000, 8000, 16000, then 30000. The 64-bit type and the limit of 20 on the shift
    // keep it from overflowing.
    const int64_t wait = std::min<int64_t>(
        int64_t(options_.reconnectMinMs) << std::min(failures_ - 1, 20), options_.reconnectMaxMs);
    // The settling time wins even over the configured maximum.
    retry_.start(int(std::max<int64_t>(wait, settle)));
}

void Room::SetState(RoomState state, const std::string& reason) {
    // A new reason for the same state is signalled; an exact repeat is not.
    if (state == state_ && reason == reason_) return;
    state_ = state;
    reason_ = reason;
    Q_EMIT stateChanged(state, QString::fromStdString(reason));
}

// Decides whether a job may run: 423 for a locked box, 409 while there is no link for another
// reason.
std::optional<RoomProblem> Room::Usable() const {
    switch (state_) {
    case RoomState::Linked:
        return std::nullopt;
    case RoomState::Locked:
        return RoomProblem{423, reason_};
    case RoomState::Lost:
        return NotLinked(reason_);
    case RoomState::Linking:
        return NotLinked("linking");
    }
    return NotLinked({});
}

// --- jobs -------------------------------------------------------------------------------------

std::optional<RoomProblem> Room::CheckValues(const std::vector<RoomValue>& values) const {
    // A dry run on a copy without a host: nothing is sent, and each value sees the ones
    // before it (an output set changed first lets its rows be set).
    LUnitControl dry;
    dry.image = model_.image;
    for (const RoomValue& v : values)
        if (auto refused = SetParam(dry, *v.row, v.stored)) return RoomProblem{400, *refused};
    return std::nullopt;
}

// `done` may be called before this returns, as when the queue is idle and the room is not linked.
void Room::Enqueue(std::function<void()> start, Done done) {
    jobs_.push_back({std::move(start), std::move(done)});
    if (!current_) NextJob();
}

// Holding keeps further jobs from starting; one that is already running goes on.
void Room::HoldJobs(bool hold) {
    holdJobs_ = hold;
    if (!hold) NextJob();
}

void Room::TakeBoxImage(const UnitImage& image) {
    model_.image = image;
    Resync();
}

void Room::NextJob() {
    // A loop, because with an unusable room the waiting jobs are refused one after the other
    // without starting.
    while (!holdJobs_ && !current_ && !jobs_.empty()) {
        current_ = std::move(jobs_.front());
        jobs_.pop_front();
        if (auto problem = Usable()) {
            Finish(problem);
            continue;
        }
        // Started before the job, which may finish inside start(); Finish then stops the timer.
        jobTimer_.start(options_.jobTimeoutMs);
        current_->start();
    }
}

void Room::Finish(const std::optional<RoomProblem>& problem) {
    if (!current_) return;
    jobTimer_.stop();
    // The ended job's callbacks are dropped, so that after a timeout a late answer does not
    // continue a job that is over.
    answered_ = nullptr;
    sequenceDone_ = nullptr;
    waitSequence_.reset();
    // `done` is taken out and the job cleared before the call, so `done` finds the room free and
    // may queue the next job.
    Done done = std::move(current_->done);
    current_.reset();
    if (done) done(problem);
    // The next job starts from the event loop: `done` may queue more.
    QTimer::singleShot(0, this, [this] { NextJob(); });
}

void Room::WhenAnswered(std::function<void()> then) {
    if (!link_->AwaitingAnswers()) {
        then();
        return;
    }
    answered_ = std::move(then);
}

void Room::OnAllAnswered() {
    // The hook arrives through the event loop, and more may have been sent since; then this waits
    // for the next report. The slot is emptied before the call because the continuation may fill
    // it again.
    if (answered_ && !link_->AwaitingAnswers()) std::exchange(answered_, nullptr)();
}

void Room::WhenSequenceEnds(Sequence sequence, std::function<void(const SequenceResult&)> then) {
    waitSequence_ = sequence;
    sequenceDone_ = std::move(then);
}

void Room::OnSequenceEnded(const SequenceResult& result) {
    // The comparison depends on the link's exact wording. Without a match the locked reason would
    // not be set here.
    if (result.sequence == Sequence::Unlock && !result.Done() &&
        result.reason == "wrong password") {
        lockReason_ = "the box is locked and refused the password";
        link_->CancelUnlock();
        return;
    }
    // Sequences no job waits for, such as a link's first read, pass by here.
    if (waitSequence_ == result.sequence && sequenceDone_) {
        waitSequence_.reset();
        std::exchange(sequenceDone_, nullptr)(result);
    }
}

void Room::Apply(std::vector<RoomValue> values, bool readBack, Done done) {
    // Shared, because the list must outlive this call while ApplyFrom waits for the box and
    // resumes.
    auto shared = std::make_shared<std::vector<RoomValue>>(std::move(values));
    Enqueue([this, shared, readBack] { ApplyFrom(shared, 0, readBack); }, std::move(done));
}

void Room::ApplyFrom(std::shared_ptr<std::vector<RoomValue>> values, size_t from, bool readBack) {
    // The whole rest is checked before its first value is sent. After a pause the check is
    // repeated, since the model may have changed meanwhile; values sent before the pause stay in
    // place.
    if (auto refused = CheckValues({values->begin() + long(from), values->end()}))
        return Finish(refused);
    for (size_t i = from; i < values->size(); ++i) {
        const RoomValue& v = (*values)[i];
        // If value 0 of three switches the output set, the loop stops after it, waits for the
        // answers and resumes at value 1. After the last value there is nothing to hold back, so
        // no pause is made.
        const OutputSet before = ActiveSet(model_);
        if (auto refused = SetParam(model_, *v.row, v.stored))
            return Finish(RoomProblem{400, *refused});
        // The link replaces a queued frame of the same parameter: a change of the output set
        // reaches the box before the edits of that set are sent.
        if (i + 1 < values->size() &&
            (ActiveSet(model_) != before || v.row->key.family == ParamFamily::HiMode))
            return WhenAnswered([=, this] { ApplyFrom(values, i + 1, readBack); });
    }
    if (!readBack) return WhenAnswered([this] { Finish(std::nullopt); });
    // Registered before the read is started, so its end is not missed even if it comes within the
    // call. A failed read gives 502 although the values were sent.
    WhenSequenceEnds(Sequence::ParameterRead, [this](const SequenceResult& r) {
        Finish(r.Done() ? std::nullopt : std::optional(RoomProblem{502, r.reason}));
    });
    link_->ReadParameters();
}

void Room::Recall(int preset, Done done) {
    Enqueue(
        [this, preset] {
            WhenSequenceEnds(Sequence::Recall, [this](const SequenceResult& r) {
                // Runs on failure too, and before Finish, so the caller's callback sees the preset
                // the link now reports.
                PresetFromLink(true);
                Finish(r.Done() ? std::nullopt : std::optional(RoomProblem{502, r.reason}));
            });
            link_->RecallPreset(preset);
        },
        std::move(done));
}

void Room::Store(int preset, std::string name, Done done) {
    Enqueue(
        [this, preset, name] {
            WhenSequenceEnds(Sequence::Store, [this](const SequenceResult& r) {
                PresetFromLink(true);
                Finish(r.Done() ? std::nullopt : std::optional(RoomProblem{502, r.reason}));
            });
            // The link counts store slots from 0, so preset 3 is passed as 2, while RecallPreset
            // takes the number as it is. An empty name keeps the one the preset has.
            link_->StorePreset(preset - 1, name.empty() ? host_.PresetName(preset) : name);
        },
        std::move(done));
}

// --- model changes ------------------------------------------------------------------------------

void Room::ParamChanged(const ParamKey& key) {
    if (state_ != RoomState::Linked) return;
    const auto& rows = ParamTable::Get().Rows();
    // One key can stand for several rows. Subtracting the table's start gives the row's index in
    // snapshot_, so the pointers must lead into that same table.
    for (const ParamRow* row : ParamTable::Get().RowsOf(key, model_))
        Note(size_t(row - rows.data()), true);
}

void Room::Resync() {
    // During a link's first read the model fills block by block; it is compared once read.
    if (state_ != RoomState::Linked) return;
    for (size_t i = 0; i < snapshot_.size(); ++i)
        Note(i, true);
}

void Room::Note(size_t index, bool announce) {
    const ParamRow& row = ParamTable::Get().Rows()[index];
    const int now = row.read(model_);
    // A value that is set and then read back unchanged is therefore signalled once.
    if (now == snapshot_[index]) return;
    snapshot_[index] = now;
    // The snapshot is updated even for a row that is not signalled.
    if (announce && HeldByBox(row)) Q_EMIT paramChanged(QString::fromStdString(row.path), now);
}

void Room::PresetFromLink(bool always) {
    const int preset = link_->CurrentPreset();
    // If the link still says 2 while a client's recall has made it 5, an unforced call keeps the
    // 5, because the link's own number has not moved.
    if (!always && preset == linkPreset_) return;
    linkPreset_ = preset;
    TakeCurrentPreset(preset);
}

void Room::TakeCurrentPreset(int preset) {
    preset_ = preset;
    // lastPreset_ is the number last signalled, so repeats stay silent.
    if (preset_ == lastPreset_) return;
    lastPreset_ = preset_;
    Q_EMIT presetChanged(preset_);
}

// --- levels -----------------------------------------------------------------------------------

void Room::WatchLevels(bool on) {
    // Counts watchers; one "off" too many stops at 0 and does not cancel out a later "on".
    levelWatchers_ = std::max(0, levelWatchers_ + (on ? 1 : -1));
    UpdateLevelRequests();
}

void Room::NextLevels(std::function<void(std::optional<std::vector<int>>)> done) {
    if (state_ != RoomState::Linked) return done(std::nullopt);
    levelWaiters_.push_back(std::move(done));
    // The first waiter starts the clock and later ones share it, so they may wait less than the
    // full 2000 ms.
    if (!levelWait_.isActive()) levelWait_.start(kLevelWaitMs);
    UpdateLevelRequests();
}

void Room::UpdateLevelRequests() {
    // Reports are requested while there is a watcher or a single waiter, so this must run after a
    // change to either.
    link_->SetLevelsWanted(levelWatchers_ > 0 || !levelWaiters_.empty());
}

void Room::OnLevels(std::span<const uint8_t> payload) {
    std::vector<int> levels(payload.begin(), payload.end());
    Q_EMIT levelsArrived(levels);
    if (levelWaiters_.empty()) return;
    levelWait_.stop();
    // One report answers all who wait. As on timeout, the list is emptied first, so a callback
    // that asks again waits for the next report.
    auto waiters = std::move(levelWaiters_);
    levelWaiters_.clear();
    UpdateLevelRequests();
    for (auto& w : waiters)
        w(levels);
}

} // namespace kv90::venue
