// The link's single-shot timers: each fires once, and starting one that runs starts it anew.
#pragma once

#include <QTimer>
#include <utility>

namespace kv90 {

// Makes `timer` fire once, running `handler`, each time it is started.
template <class Handler> void MakeSingleShot(QTimer& timer, Handler handler) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, std::move(handler));
}

// Starts `timer` to fire in `ms`, dropping a shot it had pending.
inline void StartSingleShot(QTimer& timer, int ms) {
    timer.stop();
    timer.setInterval(ms);
    timer.start();
}

} // namespace kv90
