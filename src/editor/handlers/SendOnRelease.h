// The delay-type trackbars (output delays, echo delays and pre-delay, reverb pre-delay and
// exciter) send their slow commands once, when the user lets go: while a key or the mouse
// button is held on one of them, their handlers update texts and the model but send nothing,
// and the release runs the slider's handler once more, which then sends.
#pragma once

#include <QObject>
#include <functional>
#include <map>

class QSlider;

namespace kv90 {

class SendOnRelease : public QObject {
    Q_OBJECT
  public:
    explicit SendOnRelease(QObject* parent = nullptr) : QObject(parent) {}

    // True while a key or the mouse button is held on a watched slider.
    bool Held() const { return keyHeld_ || mouseHeld_; }
    // Watches `slider`; `released` runs after a key or the mouse button is let go on it.
    void Watch(QSlider* slider, std::function<void()> released);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Release(QObject* slider);

    bool keyHeld_ = false;
    bool mouseHeld_ = false;
    std::map<QObject*, std::function<void()>> released_;
};

} // namespace kv90
