/*
 * Moves several rooms to the same target values over a set time. A timer calls Step, which sends
 * each idle room the values due at that moment; the callback from Room::Apply frees the room for
 * its next step. Each room ends with its final values or its first problem, and CheckDone reports
 * once all have ended.
 */
#include "venue/GroupRamp.h"

#include <cmath>

namespace kv90::venue {

void GroupRamp::Run(std::vector<Room*> rooms, std::vector<RoomValue> targets, int rampMs, Done done,
                    QObject* parent) {
    auto* ramp =
        new GroupRamp(std::move(rooms), std::move(targets), rampMs, std::move(done), parent);
    ramp->Step();
}

GroupRamp::GroupRamp(std::vector<Room*> rooms, std::vector<RoomValue> targets, int rampMs,
                     Done done, QObject* parent)
    : QObject(parent), targets_(std::move(targets)), rampMs_(rampMs), done_(std::move(done)) {
    for (Room* room : rooms) {
        // A room that cannot be used at the start is marked ended straight away, so it gets no
        // values but still appears in the results.
        RoomResult r{room, {}, room->Usable()};
        for (const RoomValue& t : targets_)
            r.before.push_back(room->Read(*t.row));
        states_.push_back({false, false, r.problem.has_value()});
        results_.push_back(std::move(r));
    }
    clock_.start();
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    if (rampMs_ > 0) timer_.start();
}

// Going from 20 to 80 at fraction 0.25 gives 20 + 15 = 35. At 1 the target itself is used, so
// rounding cannot leave a room short.
std::vector<RoomValue> GroupRamp::ValuesAt(size_t room, double fraction) const {
    std::vector<RoomValue> values;
    for (size_t i = 0; i < targets_.size(); ++i) {
        const RoomValue& t = targets_[i];
        if (t.row->kind != ParamKind::Number || fraction >= 1) {
            values.push_back(t);
            continue;
        }
        const int from = results_[room].before[i];
        values.push_back({t.row, from + int(std::lround((t.stored - from) * fraction))});
    }
    return values;
}

void GroupRamp::Step() {
    // A ramp time of 0 gives fraction 1 at once, so the first step is also the last and the timer
    // never starts.
    const double fraction = rampMs_ > 0 ? double(clock_.elapsed()) / rampMs_ : 1.0;
    for (size_t i = 0; i < states_.size(); ++i)
        if (!states_[i].busy && !states_[i].ended && !states_[i].lastSent) Send(i, fraction >= 1);
    if (fraction >= 1) timer_.stop();
    CheckDone();
}

void GroupRamp::Send(size_t i, bool last) {
    const double fraction = last ? 1.0 : double(clock_.elapsed()) / rampMs_;
    states_[i].busy = true;
    states_[i].lastSent = last;
    results_[i].room->Apply(ValuesAt(i, fraction), false,
                            [this, i, last](const std::optional<RoomProblem>& problem) {
                                State& s = states_[i];
                                s.busy = false;
                                if (problem || last) {
                                    s.ended = true;
                                    results_[i].problem = problem;
                                }
                                // The ramp's time ran out while this room was busy.
                                if (!s.ended && !timer_.isActive()) Send(i, true);
                                CheckDone();
                            });
}

void GroupRamp::CheckDone() {
    for (const State& s : states_)
        if (!s.ended) return;
    if (!done_) return;
    timer_.stop();
    // Emptying done_ first makes later calls return early, as CheckDone can run again before the
    // deferred deletion.
    std::exchange(done_, nullptr)(results_);
    deleteLater();
}

} // namespace kv90::venue
