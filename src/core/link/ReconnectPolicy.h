// When to try linking again after a lost link: soon at first, then with a wait that doubles
// after each attempt that found no box, up to a longest wait, so a box that is restarting is
// found quickly and one that is switched off is not searched for without a pause.
#pragma once

namespace kv90 {

class ReconnectPolicy {
  public:
    ReconnectPolicy(int firstMs, int longestMs);

    // Starts over: the next wait is the first one.
    void Reset();
    // The wait before the next attempt; counts the attempt.
    int NextWait();
    // Attempts counted since the last Reset (1 for the first).
    int Attempt() const { return attempt_; }

  private:
    int firstMs_, longestMs_;
    int waitMs_ = 0;
    int attempt_ = 0;
};

} // namespace kv90
