// The unlock of a locked box during its read. The box says it is locked; after the link's
// delay the user is asked for the password; the password goes to the box and its verdict is
// awaited tick by tick. A right password lets the read go on, a wrong one asks again, and no
// verdict or the user's Cancel ends the link. The exchange owns its timers; what it needs of
// the link it runs on comes through its hooks.
#pragma once

#include "link/LinkSequence.h"
#include "link/LinkTimings.h"

#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

namespace kv90 {

class MessageView;
class UnlockPrompt;

class LinkUnlock {
  public:
    struct Hooks {
        std::function<void(const std::string& password)> send; // the password to the box
        std::function<bool()> stillLocked;                     // the read still waits on the lock
        std::function<void()> unlocked; // the box took the password: the read goes on
        std::function<void()> givenUp;  // no password: the read ends and the link closes
        std::function<void(const SequenceResult&)> ended; // what the listener hears
        std::function<UnlockPrompt&()> prompt;
        std::function<MessageView&()> messages;
    };

    LinkUnlock(Hooks hooks, const LinkTimings& timings);

    // The box reported its lock: the prompt opens after the delay of the medium.
    void BoxLocked(bool network);
    // The unlock dialog's OK and Cancel.
    void Submit(const std::string& password);
    void Cancel();
    // The box's verdict on the password (0 wrong, 1 right).
    void Verdict(uint8_t result) { result_ = result; }
    // Ends the exchange under way, if any, and tells the listener. A wrong password leaves it
    // open: the user is asked again.
    void End(Outcome outcome, std::string reason);
    // The user is being asked, or the password is out.
    bool Active() const { return active_; }

  private:
    void Prompt();
    void Tick();

    Hooks hooks_;
    const LinkTimings& t_;
    QTimer prompt_; // the delay before the dialog opens
    QTimer check_;  // the ticks that await the verdict
    QTimer readOn_; // a right password: the dialog closes and the read goes on
    int ticks_ = 0;
    int result_ = kNoVerdict;
    bool active_ = false;

    static constexpr int kNoVerdict = 255;
};

} // namespace kv90
