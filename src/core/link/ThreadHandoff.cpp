#include "link/ThreadHandoff.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <deque>
#include <map>
#include <mutex>

namespace kv90 {

namespace {

struct Pending {
    QPointer<QObject> context;
    QThread* thread;
    std::function<void()> work;
};

std::recursive_mutex& QueueMutex() {
    // Recursive: moving a new waker to its thread delivers an event to it at once, with the
    // lock held.
    static std::recursive_mutex m;
    return m;
}

std::deque<Pending>& Queue() {
    static std::deque<Pending> q;
    return q;
}

// Takes the oldest work meant for this thread. One item at a time: work that runs the event
// loop again (a nested wait) must still find the older items first.
bool TakeNext(Pending& out) {
    QThread* here = QThread::currentThread();
    std::lock_guard lock(QueueMutex());
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end(); ++it)
        if (it->thread == here) {
            out = std::move(*it);
            q.erase(it);
            return true;
        }
    return false;
}

void RunPending() {
    Pending p;
    while (TakeNext(p))
        if (p.context) p.work();
}

// Lives in a thread that receives work and runs it on any event. The wake-up is a bare event
// that Qt allocates nothing for and whose content is never read: whatever the sanitizer
// cannot order inside Qt carries no data of ours.
class Waker : public QObject {
  public:
    bool event(QEvent* e) override {
        RunPending();
        return QObject::event(e);
    }
};

// One waker per receiving thread (the threads that own link contexts, in practice the main
// thread), made when the first work for it is posted. Called with the queue's mutex held.
Waker* WakerFor(QThread* thread) {
    static std::map<QThread*, Waker*> wakers;
    Waker*& w = wakers[thread];
    if (!w) {
        w = new Waker;
        w->moveToThread(thread);
    }
    return w;
}

} // namespace

void PostToObjectThread(QObject* context, std::function<void()> work) {
    Waker* waker;
    {
        std::lock_guard lock(QueueMutex());
        QThread* thread = context->thread();
        Queue().push_back({context, thread, std::move(work)});
        waker = WakerFor(thread);
    }
    QCoreApplication::postEvent(waker, new QEvent(QEvent::User));
}

} // namespace kv90
