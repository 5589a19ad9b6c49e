// The one QCoreApplication a test process needs for timers and queued calls.
#pragma once

#include <QCoreApplication>

namespace kv90::test {

inline void EnsureCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "kv90mix-test";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

} // namespace kv90::test
