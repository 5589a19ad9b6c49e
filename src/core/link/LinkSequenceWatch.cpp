// The link manager's watch over the sequence under way: its stall window, its overall bound,
// giving up or cancelling where it stands, and the report of its end.
#include "link/LinkManager.h"

#include <algorithm>

namespace kv90 {

// --- sequences ------------------------------------------------------------------------------

void LinkManager::BeginSequence(Sequence sequence, std::optional<SequenceSize> size) {
    // A sequence still open (its link went away unnoticed) ends before the next begins.
    if (active_) EndSequence(Outcome::Failed, "another operation began before it ended");
    active_ = sequence;
    fence_ = 0;
    sentAtBegin_ = newestSent_;
    StartDeadline(size ? *size : SizeOf(sequence));
    SequenceProgressed();
}

SequenceSize LinkManager::SizeOf(Sequence sequence) const {
    // The unit read: lock status, preset table, current preset, module address, 16 names and
    // 32 parameter blocks.
    constexpr int kUnitRead = 4 + 16 + 32;
    switch (sequence) {
    case Sequence::UnitRead:
        return {kUnitRead, 0};
    case Sequence::FactoryDefault:
        return {kUnitRead, 1};
    case Sequence::Recall:
        return {32, 1};
    case Sequence::ParameterRead:
        return {32, 0};
    case Sequence::Store:
        return {0, 2};
    case Sequence::MemoryMode:
        return {0, 1};
    default:
        return {1, 0};
    }
}

namespace {

// How long a step may stand still: the transport resends `retries` times and, on USB and
// TCP, counts four more time-outs before it gives up.
int StallOf(int step, int retries) {
    constexpr int kTimeoutsBeyondRetries = 6;
    return step * (std::max(retries, 0) + kTimeoutsBeyondRetries);
}

} // namespace

void LinkManager::StartDeadline(const SequenceSize& size) {
    const int exchange = usbLink_ ? t_.linkedUsbReply : t_.linkedReply;
    // One stall window of the slowest step the sequence may take.
    const int slowest = std::max({replyTimeout_, t_.sequenceReply, t_.longReply});
    deadline_.Start(
        SequenceDeadline::Budget(size, exchange, t_.longReply, StallOf(slowest, retryLimit_)));
}

int LinkManager::StallWindow() const {
    // The keep-alive may have set its own time-out, which is never longer than a sequence
    // step's.
    return StallOf(std::max(replyTimeout_, t_.sequenceReply), retryLimit_);
}

void LinkManager::SequenceProgressed() {
    if (!active_) return;
    StartSingleShot(tmSequenceWatch_, StallWindow());
    watchStarted_.start();
}

bool LinkManager::WaitingOnUser() const {
    return operationState_ == OperationState::Locked || unlock_.Active() || askingSource_;
}

void LinkManager::SequenceStuck() {
    if (!active_ || WaitingOnUser()) return;
    if (!HasTransport()) return EndSequence(Outcome::Failed, "not linked to a box");
    const std::string name(SequenceName(*active_));
    // Answers that came while the sequence stood still were answers it could not use.
    if (lastReply_.isValid() && lastReply_.nsecsElapsed() < watchStarted_.nsecsElapsed())
        return GiveUp(Outcome::Failed, "the box answered, but not as the " + name + " needs",
                      "SID_SEQ_NO_PROGRESS");
    DropLink("the box's answers stopped before the " + name + " was done");
}

void LinkManager::SequenceOverdue() {
    if (!active_) return;
    // Time spent on the user's answer does not count.
    if (WaitingOnUser()) return deadline_.Start(deadline_.BudgetMs());
    GiveUp(Outcome::Failed,
           "the " + std::string(SequenceName(*active_)) + " took longer than its " +
               std::to_string(deadline_.BudgetMs()) + " ms",
           "SID_SEQ_OVERDUE");
}

void LinkManager::GiveUp(Outcome outcome, const std::string& why, const std::string& sid) {
    if (!active_) return;
    const Sequence sequence = *active_;
    std::string stateSid;
    std::string reason = why + BoxStateNote(&stateSid);
    // Whatever the box still answers to the steps already sent finds no sequence to continue.
    operationState_ = OperationState::Idle;
    linkMissLimit_ = kLinkMissLimit;
    processMarker_ = 0;
    tmProcessShow_.stop();
    transfers_.DropPendingSave();
    Progress().CloseProgress();
    Status().SetMainWindowEnabled(true);
    EndSequence(outcome, std::move(reason), sid, std::move(stateSid));
    if (sequence == Sequence::UnitRead || !linked_) {
        // A link whose read did not end is of no use: it closes.
        if (HasTransport()) Disconnect();
        return;
    }
    SetReplyTimeout(usbLink_ ? t_.linkedUsbReply : t_.linkedReply);
    tmInLevelDet_.start();
    StartSingleShot(tmPolling_, t_.polling);
    Status().SetLinkButtonEnabled(true);
}

void LinkManager::CancelSequence() {
    if (!active_) return;
    GiveUp(Outcome::Cancelled, "cancelled", "SID_SEQ_CANCELLED");
}

bool LinkManager::ReadUnderWay() const {
    return active_ == Sequence::UnitRead || active_ == Sequence::FactoryDefault;
}

void LinkManager::EndSequence(Outcome outcome, std::string reason, std::string sid,
                              std::string stateSid) {
    tmSequenceWatch_.stop();
    deadline_.Stop();
    if (!active_) return;
    SequenceResult result{*active_, outcome, std::move(reason), std::move(sid),
                          std::move(stateSid)};
    active_.reset();
    fence_ = 0;
    // The box is restarting: the link it had ends (the next one reads what it holds now).
    if (result.sequence == Sequence::Restart) StartSingleShot(tmDisconnect_, t_.disconnect);
    Listener().SequenceEnded(result);
}

void LinkManager::EndWhenAnswered() {
    if (!HasTransport()) return EndSequence(Outcome::Done);
    fence_ = newestSent_;
    // Now its size is known: one exchange per frame it sent.
    StartDeadline({int(fence_ - sentAtBegin_), 0});
}

} // namespace kv90
