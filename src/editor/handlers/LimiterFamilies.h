// The three limiters (microphones, music, effect): hidden counters holding 0..100, shown in
// typed edits on their page and on the gain page, stepped by + and - buttons that repeat
// every 200 ms while held. A limiter never goes below the gain it bounds (the floor rule).
#pragma once

#include "editor/handlers/ControlFamily.h"
#include "model/ParamIds.h"

#include <array>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace kv90 {

class LimiterFamilies : public ControlFamily {
    Q_OBJECT
  public:
    explicit LimiterFamilies(EditorContext& editor);

    void Refresh();
    void ParamChanged(const ParamKey& key) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Limiter {
        int tag = 0; // 0 microphones, 2 music, 7 effect (the buttons' tag)
        ChannelIndex channel{};
        std::vector<QSpinBox*> counters; // page first, then the mirrors
        std::vector<QLineEdit*> edits;   // in the same order
        QPushButton* pageAdd = nullptr;  // what the repeat timers click
        QPushButton* pageSub = nullptr;
        std::function<int()> gain; // the gain it bounds
    };

    Limiter* ByTag(int tag);
    void Step(Limiter& limiter, int delta);
    void Typed(Limiter& limiter, QLineEdit* edit);
    // Applies the floor, then stores `position` and shows it everywhere.
    void Apply(Limiter& limiter, int position);
    void ShowLimiter(const Limiter& limiter, int value);
    // Takes a typed entry still open in a limiter edit (as leaving it would) before a step.
    void TakeOpenEntry();
    void Held(QPushButton* button, int delta, bool down);

    std::array<Limiter, 3> limiters_;
    QTimer* up_ = nullptr;   // tmLimitUp
    QTimer* down_ = nullptr; // tmLimitDown
    int heldButtonTag_ = -1;
};

} // namespace kv90
