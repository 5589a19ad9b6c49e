/*
 * Decides from an environment switch and the host text whether a connection may be attempted,
 * without any name lookup.
 */
#include "link/LinkSafety.h"

#include <QHostAddress>
#include <cstdlib>
#include <cstring>

namespace kv90 {

bool LoopbackOnly() {
    const char* v = std::getenv("KV90MIX_LOOPBACK_ONLY");
    // Exactly "1" switches the limit on; unset or "true" leaves every host allowed.
    return v && std::strcmp(v, "1") == 0;
}

bool IsLoopbackHost(const QString& host) {
    const QString h = host.trimmed();
    if (h.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    return address.setAddress(h) && address.isLoopback();
}

bool HostAllowed(const QString& host) {
    return !LoopbackOnly() || IsLoopbackHost(host);
}

} // namespace kv90
