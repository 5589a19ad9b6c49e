/*
 * Builds the port list afresh on each call to Ports(). The source's ports come first, cut down to
 * pseudo-terminals in loopback-only mode; the named paths follow, and the whole is then sorted by
 * the number PortNumber() reads from each name. Nothing is cached, so a port plugged in or removed
 * shows at the next call.
 */
#include "link/SerialPortList.h"

#include "link/LinkSafety.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace kv90 {

SerialPortList::SerialPortList() : source_(&SerialPortList::SystemPorts) {}

SerialPortList::SerialPortList(Source source) : source_(std::move(source)) {}

std::vector<SerialPort> SerialPortList::SystemPorts() {
    std::vector<SerialPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.push_back({info.portName(), info.systemLocation()});
    return ports;
}

int SerialPortList::PortNumber(const QString& name) {
    qsizetype end = name.size();
    qsizetype begin = end;
    while (begin > 0 && name[begin - 1].isDigit())
        --begin;
    if (begin == end) return -1;
    bool ok = false;
    // Nine digits fit an int, so a longer run is cut to its first nine rather than overflowing.
    const int n = name.mid(begin, std::min<qsizetype>(end - begin, 9)).toInt(&ok);
    return ok ? n : -1;
}

bool SerialPortList::IsPseudoTerminal(const QString& path) {
    return path.startsWith(QStringLiteral("/dev/pts/")) ||
           path.startsWith(QStringLiteral("/dev/pty")) ||
           path.startsWith(QStringLiteral("/dev/ttyp"));
}

std::vector<SerialPort> SerialPortList::Ports() const {
    std::vector<SerialPort> ports;
    if (source_) {
        const bool loopbackOnly = LoopbackOnly();
        for (const SerialPort& p : source_())
            if (!loopbackOnly || IsPseudoTerminal(p.path)) ports.push_back(p);
    }
    for (const QString& path : named_) {
        // Compared by path, so a named port the source already gave keeps its shorter name and is
        // not listed twice.
        const bool listed = std::any_of(ports.begin(), ports.end(),
                                        [&](const SerialPort& p) { return p.path == path; });
        if (!listed) ports.push_back({path, path});
    }
    // Stable: ports with the same number keep the order the source gave them.
    std::stable_sort(ports.begin(), ports.end(), [](const SerialPort& a, const SerialPort& b) {
        // A name without a number counts as -1 and so comes before port 0.
        return PortNumber(a.name) < PortNumber(b.name);
    });
    return ports;
}

} // namespace kv90
