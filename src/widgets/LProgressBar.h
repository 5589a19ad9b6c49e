// A vertical segment meter: blocks light from the bottom up, in three colour zones.
#pragma once

#include <QFrame>
#include <cstdint>
#include <vector>

namespace kv90 {

class LShape;

// Zone 0 is at the top and lights last. Within a zone the lit and unlit colours must differ, since
// a block's state is told from its colour.
class LProgressBar : public QFrame {
    Q_OBJECT
  public:
    explicit LProgressBar(QWidget* parent = nullptr);

    void SetPosition(int level);
    int GetPosition() const { return position_; }
    // Changing the range recolours nothing by itself; it takes effect in the next SetPosition call
    // with a different level.
    void SetMax(int v) { max_ = v; }
    void SetMin(int v) { min_ = v; }
    int GetMax() const { return max_; }
    int GetMin() const { return min_; }

    void SetFirstNum(int n);
    void SetSecondNum(int n);
    void SetThirdNum(int n);
    int GetFirstNum() const { return zoneSize_[0]; }
    int GetSecondNum() const { return zoneSize_[1]; }
    int GetThirdNum() const { return zoneSize_[2]; }

    void SetFirstColor(uint32_t c) { SetUnlitColour(0, c); }
    void SetSecondColor(uint32_t c) { SetUnlitColour(1, c); }
    void SetThirdColor(uint32_t c) { SetUnlitColour(2, c); }
    void SetLFirstColor(uint32_t c) { SetLitColour(0, c); }
    void SetLSecondColor(uint32_t c) { SetLitColour(1, c); }
    void SetLThirdColor(uint32_t c) { SetLitColour(2, c); }

    int BlockCount() const { return int(blocks_.size()); }
    // Block k counted from the top (0-based); its child object is named "shape<k+1>".
    const LShape* Block(int k) const { return blocks_[size_t(k)]; }
    int LitCount() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // With the default sizes 1, 1 and 3, block 0 is in zone 0, block 1 in zone 1 and blocks 2 to 4
    // in zone 2.
    int ZoneOf(int k) const;
    void Rebuild();
    void LayoutBlocks();
    void SetUnlitColour(int zone, uint32_t c);
    void SetLitColour(int zone, uint32_t c);

    int zoneSize_[3] = {1, 1, 3};
    uint32_t unlit_[3];
    uint32_t lit_[3];
    int max_ = 100;
    int min_ = 0;
    // The last level after clamping, not the raw argument.
    int position_ = 0;
    // The widget size at the last layout, compared to skip needless ones.
    QSize laidOut_;
    // Ordered top to bottom; the shapes are Qt children of this widget, which deletes them with
    // itself.
    std::vector<LShape*> blocks_;
};

} // namespace kv90
