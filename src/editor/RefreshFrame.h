// The whole-window refresh: every control family adds a step that writes the model onto its
// controls (run with the window's `refreshing` set, so the model's setters send nothing), and
// the curves are rebuilt once at the end, with the flag cleared.
#pragma once

#include <functional>
#include <map>

namespace kv90 {

class RefreshFrame {
  public:
    using Step = std::function<void()>;

    // Order of the steps: lower first; steps of one order run in the order they were added.
    enum Order {
        kPresetArea = 10,
        kMicLink = 20,
        kMicrophones = 30,
        kInputs = 40,
        kEffects = 50,
        kOutputs = 60,
        kMutes = 70,
        kStatus = 80,
        kOutputMode = 90,
        kDialogs = 100,
    };

    void Add(int order, Step step) { steps_.emplace(order, std::move(step)); }
    // Curves and other redraws that run after the flag is cleared.
    void AddRedraw(Step step) { redraws_.emplace(0, std::move(step)); }

    // Runs every step with `refreshing` set, clears it, then runs the redraws.
    void Run(bool& refreshing) const;

  private:
    std::multimap<int, Step> steps_;
    std::multimap<int, Step> redraws_;
};

} // namespace kv90
