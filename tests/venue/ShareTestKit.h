// What the shared-port suites have in common: the room's link timings, a free loopback port,
// and the real command-line tool run against a port while this process serves it.
#pragma once

#include "VenueTestKit.h"

#include <QProcess>
#include <QTcpServer>
#include <string>
#include <vector>

namespace kv90::venue::test {

// Quick link timings, but reply time-outs a loaded machine meets: with the tenth-scaled ones
// an idle link is dropped now and then, which would hide what these tests look for.
inline Room::Options ShareRoomOptions() {
    Room::Options o = FastRoomOptions();
    LinkTimings& t = o.timings;
    for (int* reply : {&t.netOpenReply, &t.presenceReply, &t.identReply, &t.linkedReply,
                       &t.sequenceReply, &t.longReply})
        *reply = std::max(*reply, 1000);
    return o;
}

inline int FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Cli {
    int code = -1;
    std::string out, err;
};

inline QStringList ToolArguments(int port, const std::vector<std::string>& args) {
    QStringList list{"--tcp", QString("127.0.0.1:%1").arg(port)};
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    return list;
}

// The real tool (at `program`), as an installer runs it; the controller is served meanwhile.
inline Cli RunTool(const QString& program, int port, const std::vector<std::string>& args,
                   int ms = 30000) {
    QProcess p;
    p.start(program, ToolArguments(port, args));
    Cli r;
    if (!WaitFor([&] { return p.state() == QProcess::NotRunning; }, ms)) {
        p.kill();
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

} // namespace kv90::venue::test
