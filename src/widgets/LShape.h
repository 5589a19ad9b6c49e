// A plain filled rectangle: one block of a level bar.
#pragma once

#include <QWidget>
#include <cstdint>

namespace kv90 {

class LShape : public QWidget {
    Q_OBJECT
  public:
    explicit LShape(QWidget* parent = nullptr);
    uint32_t BrushColor() const { return colour_; }
    // Repaints only when the colour really changes.
    void SetBrushColor(uint32_t bgr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    uint32_t colour_ = 0;
};

} // namespace kv90
