#include "editor/handlers/SendOnRelease.h"

#include <QKeyEvent>
#include <QSlider>

namespace kv90 {

namespace {

// The keys a trackbar moves with. Others (Tab above all) may take the focus away, so their
// release would never come back to the slider.
bool MovesSlider(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

void SendOnRelease::Watch(QSlider* slider, std::function<void()> released) {
    if (!slider) return;
    released_[slider] = std::move(released);
    slider->installEventFilter(this);
}

bool SendOnRelease::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (MovesSlider(static_cast<QKeyEvent*>(event)->key())) keyHeld_ = true;
        break;
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (keyHeld_ && !key->isAutoRepeat() && MovesSlider(key->key())) {
            keyHeld_ = false;
            Release(watched);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        mouseHeld_ = true;
        break;
    case QEvent::MouseButtonRelease:
        if (mouseHeld_) {
            mouseHeld_ = false;
            Release(watched);
        }
        break;
    case QEvent::FocusOut:
        // A key held while the focus went elsewhere: its release goes to another control.
        if (keyHeld_) {
            keyHeld_ = false;
            Release(watched);
        }
        break;
    default:
        break;
    }
    return false;
}

void SendOnRelease::Release(QObject* slider) {
    const auto it = released_.find(slider);
    if (it != released_.end() && it->second) it->second();
}

} // namespace kv90
