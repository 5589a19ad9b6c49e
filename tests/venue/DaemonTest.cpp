// The real kv90mixd program: it starts from a venue file, serves the rooms, ends cleanly on
// SIGTERM, and refuses to start on files that are not safe or not right.
#include "VenueRig.h"

#include <QProcess>
#include <csignal>

namespace kv90::venue::test {
namespace {

using nlohmann::json;

std::string WriteFile(const std::filesystem::path& dir, const std::string& name,
                      const std::string& text) {
    const std::string path = (dir / name).string();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // process gets its path. A file of the same name is overwritten.
    std::ofstream(path) << text;
    return path;
}

// Members are destroyed in reverse order: `daemon` goes first, and its QProcess kills a program
// that is still running before the directory and the rig disappear.
class DaemonTest : public ::testing::Test {
  protected:
    // Runs kv90mixd on `venueFile` until it listens or ends; the port, or 0.
    int Start(const std::string& venueFile) {
        daemon.setProgram(KV90MIXD_PATH);
        // Port 0 lets the system pick a free port, so the real one has to be read from the
        // program's output.
        daemon.setArguments({"--config", QString::fromStdString(venueFile), "--port", "0"});
        daemon.start();
        int port = 0;
        WaitFor(
            [&] {
                const QByteArray line = daemon.readLine();
                // The port is what follows the last colon: "LISTENING host:40123" gives 40123.
                // Text that is no number gives 0, which counts as not listening yet.
                if (line.startsWith("LISTENING ")) port = line.split(':').last().trimmed().toInt();
                // A program that ends early stops the wait at once and leaves the port at 0.
                return port != 0 || daemon.state() == QProcess::NotRunning;
            },
            10000);
        return port;
    }
    // The exit code and stderr of a start that is refused.
    std::pair<int, std::string> Refused(const std::string& venueFile, QStringList more = {}) {
        QProcess p;
        p.start(KV90MIXD_PATH, QStringList{"--config", QString::fromStdString(venueFile)} + more);
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // function that has to return one.
        EXPECT_TRUE(WaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000));
        return {p.exitCode(), p.readAllStandardError().toStdString()};
    }

    VenueRig rig;
    kv90::test::TestDir dir{"venue-daemon"};
    QProcess daemon;
};

TEST_F(DaemonTest, ServesTheVenueAndEndsOnSigterm) {
    const int port = Start(WriteFile(dir.Path(), "venue.toml", rig.VenueFile()));
    ASSERT_NE(port, 0) << daemon.readAllStandardError().toStdString();
    ASSERT_TRUE(WaitFor(
        [&] {
            // A printed port does not mean that the rooms are linked, so the list is polled until
            // the room changed below is ready.
            const json rooms = Http(port, "GET", "/api/v1/rooms", kStaff).Json()["rooms"];
            return rooms.is_array() && rooms[9]["state"] == "linked";
        },
        10000));
    EXPECT_EQ(Http(port, "GET", "/api/v1/rooms").status, 401);
    const HttpResult h =
        Http(port, "PATCH", "/api/v1/rooms/r9/params", kStaff, R"({"Out3.voice.mix.music": 44})");
    ASSERT_EQ(h.status, 200) << h.text;
    EXPECT_EQ(h.Json()["values"][0]["after"]["value"], 44);

    ::kill(pid_t(daemon.processId()), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return daemon.state() == QProcess::NotRunning; }, 10000));
    // A process killed by the signal itself would count as CrashExit, so this shows that the
    // program caught SIGTERM and ended on its own.
    EXPECT_EQ(daemon.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(daemon.exitCode(), 0);
    // One line for the one change: the request refused with 401 and the reads leave none. The
    // audit holds the new value as text, "44", where the API gives a number.
    const auto audit = rig.AuditLines();
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0]["token"], "bar");
    EXPECT_EQ(audit[0]["new"], "44");
    rig.sims[9]->Stop();
    EXPECT_EQ(BoxValue(rig.sims[9]->Box(), "Out3.voice.mix.music"), 44);
}

TEST_F(DaemonTest, RefusesFilesThatAreNotSafeOrNotRight) {
    ::chmod(rig.tokensPath.c_str(), 0644);
    auto [code, err] = Refused(WriteFile(dir.Path(), "venue.toml", rig.VenueFile()));
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find(rig.tokensPath + ": other users may read it"), std::string::npos) << err;
    ::chmod(rig.tokensPath.c_str(), 0600);

    std::tie(code, err) = Refused(
        WriteFile(dir.Path(), "bad.toml", "[[room]]\nid = \"a\"\nlink = \"tcp 192.168.2.1\"\n"));
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("bad.toml:3: room a: link: KV90MIX_LOOPBACK_ONLY=1"), std::string::npos)
        << err;

    std::tie(code, err) = Refused(WriteFile(dir.Path(), "pw.toml",
                                            "[[room]]\nid = \"a\"\nlink = \"usb\"\n"
                                            "password_env = \"KV90MIX_TEST_NO_SUCH_VARIABLE\"\n"));
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("room a: KV90MIX_TEST_NO_SUCH_VARIABLE is not set"), std::string::npos)
        << err;

    // A port beyond 16 bits must not wrap around to another one.
    std::tie(code, err) =
        Refused(WriteFile(dir.Path(), "venue.toml", rig.VenueFile()), {"--port", "70000"});
    // Cut to 16 bits, 70000 would become 4464 (70000 - 65536), a valid port that nobody asked for.
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("bad value '70000' for --port"), std::string::npos) << err;
}

} // namespace
} // namespace kv90::venue::test
