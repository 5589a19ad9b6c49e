// Work handed from a transport's worker thread to the thread of a Qt object.
//
// The work itself travels through a queue of our own under a std::mutex, and Qt's event queue
// only carries a wake-up that holds no data. Qt's queue orders the two threads just as well,
// but Qt's own locks are not visible to ThreadSanitizer, which would then flag every value a
// queued call carries; through this queue the hand-over is one it can check.
#pragma once

#include <QObject>
#include <functional>

namespace kv90 {

// Runs `work` on `context`'s thread, after the work posted before it; never when `context`
// is gone by then.
void PostToObjectThread(QObject* context, std::function<void()> work);

} // namespace kv90
