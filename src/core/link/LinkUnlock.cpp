/*
 * Single-shot timers carry the exchange: BoxLocked starts the delay before Prompt, Submit starts
 * the first Tick, and Tick rearms itself while no verdict is in. Verdict only stores its value, so
 * it takes effect at the next tick. End reports an outcome only while active_ is set, which Prompt
 * does.
 */
#include "link/LinkUnlock.h"

#include "link/LinkViews.h"
#include "link/SingleShot.h"

#include <utility>

namespace kv90 {

namespace {

// How many ticks the box has to give its verdict.
constexpr int kUnlockTicks = 30;

} // namespace

LinkUnlock::LinkUnlock(Hooks hooks, const LinkTimings& timings)
    : hooks_(std::move(hooks)), t_(timings) {
    MakeSingleShot(prompt_, [this] { Prompt(); });
    MakeSingleShot(check_, [this] { Tick(); });
    MakeSingleShot(readOn_, [this] {
        hooks_.prompt().CloseUnlockDialog();
        hooks_.unlocked();
    });
}

void LinkUnlock::BoxLocked(bool network) {
    StartSingleShot(prompt_, network ? t_.lockPromptNet : t_.lockPrompt);
}

void LinkUnlock::Prompt() {
    if (!hooks_.stillLocked()) return;
    active_ = true;
    hooks_.prompt().ShowUnlockDialog();
}

void LinkUnlock::Submit(const std::string& password) {
    hooks_.send(password);
    ticks_ = 0;
    // Clears the verdict of an earlier try, which the first tick would otherwise take for this
    // password.
    result_ = kNoVerdict;
    StartSingleShot(check_, t_.unlockTick);
}

void LinkUnlock::Tick() {
    ++ticks_;
    switch (result_) {
    case 0:
        hooks_.messages().ShowMessage("Password Error!!");
        hooks_.prompt().ResetUnlockField();
        End(Outcome::Failed, "wrong password");
        break;
    case 1:
        End(Outcome::Done, {});
        StartSingleShot(readOn_, t_.unlockTick);
        break;
    case kNoVerdict:
        // Ticks 1 to 30 rearm the timer; the 31st without a verdict gives up.
        if (ticks_ <= kUnlockTicks) {
            StartSingleShot(check_, t_.unlockTick);
        } else {
            hooks_.messages().ShowMessage("Check Time Out!");
            // This clears active_, so the End inside Cancel reports nothing and the listener hears
            // a failure, not a cancellation.
            End(Outcome::Failed, "the box did not answer the password");
            Cancel();
        }
        break;
    default:
        break;
    }
}

void LinkUnlock::Cancel() {
    End(Outcome::Cancelled, "cancelled");
    hooks_.givenUp();
    check_.stop();
    hooks_.prompt().CloseUnlockDialog();
}

void LinkUnlock::End(Outcome outcome, std::string reason) {
    if (!active_) return;
    // The text is compared literally and must match the reason Tick passes.
    if (outcome != Outcome::Failed || reason != "wrong password") active_ = false;
    hooks_.ended({Sequence::Unlock, outcome, std::move(reason), {}, {}});
}

} // namespace kv90
