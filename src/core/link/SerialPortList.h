// The serial ports a scan tries, in ascending order of port number (COM3 before COM12,
// ttyUSB1 before ttyUSB10). The system's list comes from a replaceable source
// (QSerialPortInfo by default). With KV90MIX_LOOPBACK_ONLY=1 only pseudo-terminals and
// ports named explicitly (on a command line) are listed, so no real port is touched.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kv90 {

struct SerialPort {
    QString name; // what the window shows, e.g. ttyUSB0
    QString path; // what the link opens, e.g. /dev/ttyUSB0
};

class SerialPortList {
  public:
    using Source = std::function<std::vector<SerialPort>()>;

    SerialPortList(); // the system's ports
    explicit SerialPortList(Source source);

    // Ports that are always listed, also under KV90MIX_LOOPBACK_ONLY=1.
    void SetNamedPorts(const QStringList& paths) { named_ = paths; }

    std::vector<SerialPort> Ports() const;

    // The decimal number at the end of a port name (COM12 gives 12, /dev/pts/3 gives 3);
    // -1 when it has none.
    static int PortNumber(const QString& name);
    static bool IsPseudoTerminal(const QString& path);
    static std::vector<SerialPort> SystemPorts();

  private:
    Source source_;
    QStringList named_;
};

} // namespace kv90
