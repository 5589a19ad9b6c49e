// A rectangle LED with an Active state (compressor activity).
#pragma once

#include <QColor>
#include <QWidget>

namespace kv90 {

class LRectLed : public QWidget {
    Q_OBJECT
  public:
    explicit LRectLed(QWidget* parent = nullptr);

    bool Active() const { return active_; }
    void SetActive(bool on);
    void SetActiveColour(const QColor& c);

    QSize sizeHint() const override { return {22, 12}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool active_ = false;
    QColor on_{0xff, 0xd4, 0x20};
};

} // namespace kv90
