// The same change for every room of a group, ramped: each room moves from where it is to the
// target in steps, a step going to a room only once its box has taken the one before, so a
// slow box skips steps instead of piling them up. Values that are not numbers (a mute, a
// source) change at the first step. Deletes itself when every room has ended.
#pragma once

#include "venue/Room.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

namespace kv90::venue {

class GroupRamp : public QObject {
    Q_OBJECT
  public:
    struct RoomResult {
        Room* room = nullptr;
        std::vector<int> before; // per target, the value the ramp started from
        std::optional<RoomProblem> problem;
    };
    using Done = std::function<void(const std::vector<RoomResult>&)>;

    static constexpr int kStepMs = 50;

    // Starts at once; `done` runs once, when every room has its last value or has failed.
    static void Run(std::vector<Room*> rooms, std::vector<RoomValue> targets, int rampMs, Done done,
                    QObject* parent);

  private:
    GroupRamp(std::vector<Room*> rooms, std::vector<RoomValue> targets, int rampMs, Done done,
              QObject* parent);
    void Step();
    std::vector<RoomValue> ValuesAt(size_t room, double fraction) const;
    void Send(size_t room, bool last);
    void CheckDone();

    struct State {
        bool busy = false;
        bool lastSent = false;
        bool ended = false;
    };
    std::vector<RoomValue> targets_;
    std::vector<RoomResult> results_;
    std::vector<State> states_;
    int rampMs_;
    Done done_;
    QElapsedTimer clock_;
    QTimer timer_;
};

} // namespace kv90::venue
