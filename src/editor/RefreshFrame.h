// The whole-window refresh: every control family adds a step that writes the model onto its
// controls (run with the `refreshing` flag set, so the model's setters send nothing), and
// the curves are rebuilt once at the end, with the flag cleared. The flag lives here only:
// anything else that writes controls without sending opens a Scope.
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
        // The controls of the output set the output mode chooses (mixes, output band editors,
        // the subwoofer's cut filters). The whole-window refresh leaves them to the output-mode
        // step, which shows them only when a set is chosen: in Auto the box picks the set
        // itself and the output pages keep what they showed.
        kOutputs = 60,
        // What an output holds once, whatever the mode: delays, polarity, compressor,
        // attenuation.
        kOutputStrips = 65,
        kMutes = 70,
        kStatus = 80,
        kOutputMode = 90,
        kDialogs = 100,
    };

    void Add(int order, Step step) { steps_.emplace(order, std::move(step)); }
    // Curves and other redraws that run after the flag is cleared.
    void AddRedraw(Step step) { redraws_.emplace(0, std::move(step)); }

    // While set, the model's setters store without sending and guarded handlers do nothing.
    bool Refreshing() const { return refreshing_; }

    // Sets the flag for as long as it lives and then puts back what it found.
    class Scope {
      public:
        explicit Scope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
        ~Scope() { flag_ = was_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        bool& flag_;
        bool was_;
    };
    [[nodiscard]] Scope Quiet() { return Scope(refreshing_); }

    // Runs every step but those of kOutputs with the flag set, clears it, then runs the
    // redraws.
    void Run();
    // Runs the steps of one order with the flag set; leaves the flag as it found it.
    void RunOrder(int order);

  private:
    bool refreshing_ = false;
    std::multimap<int, Step> steps_;
    std::multimap<int, Step> redraws_;
};

} // namespace kv90
