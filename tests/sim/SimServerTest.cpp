// The simulator over its real transports: loopback TCP, the pseudo-terminal, and the
// program's command line.
#include "sim/SimServer.h"

#include "sim/SimBox.h"
#include "support/WireClient.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kv90;
using namespace kv90::test;

namespace {

// Runs a SimServer in a background thread and talks to it as an outside client would, over
// loopback TCP and a pseudo-terminal, then starts the simulator program itself to check its
// options, output and exit status. FdLink turns a file descriptor into the same kind of Link that
// Ask uses elsewhere, so requests look alike on both transports. The Served fixture opens both
// transports before its thread starts and stops the server before joining it.
constexpr uint8_t kBox = 1;

// Reads until `want` bytes came, the peer closed, or a generous deadline passed.
Wire ReadSome(int fd, size_t want, int timeoutMs = 3000) {
    Wire got;
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) break;
        uint8_t buf[512];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Handles one request and one reply at a time. The length byte at index 4 leaves out 8 bytes of
// the frame, so a presence reply with length 1 is 9 bytes long.
Link FdLink(int fd) {
    return [fd](const Wire& w) {
        if (write(fd, w.data(), w.size()) != ssize_t(w.size())) return Wire{};
        // Every reply the box sends here is read whole by its length byte.
        Wire head = ReadSome(fd, 5);
        if (head.size() < 5) return head;
        // The first read may have brought more than 5 bytes, so what has already arrived is
        // subtracted. If the reply is complete, this asks for 0 bytes and returns without waiting.
        Wire rest = ReadSome(fd, head[4] + 8 - head.size());
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    };
}

class Served : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        // Port 0 lets the system choose a free port, so test runs do not collide; Port() then
        // tells which one it was.
        ASSERT_TRUE(server.OpenTcp(0, &error)) << error;
        ASSERT_TRUE(server.OpenPty(&error)) << error;
        thread = std::thread([this] { server.Run(); });
    }
    void TearDown() override {
        // Run has to return before join can, and the thread must be joined before the members it
        // uses are destroyed.
        server.Stop();
        thread.join();
    }
    // The server refers to box and faults, so they are declared first and destroyed after it.
    SimBox box;
    SimFaults faults;
    SimServer server{box, faults};
    std::thread thread;
};

} // namespace

TEST_F(Served, TcpClientEditsResetsAndComesBack) {
    int fd = Connect(server.Port());
    ASSERT_GE(fd, 0);
    Link link = FdLink(fd);
    auto presence = Ask(link, Frame(kBox, 16));
    ASSERT_TRUE(presence);
    EXPECT_EQ(presence->code, 16);
    ASSERT_TRUE(Ask(link, Frame(kBox, 52, {2, 66, 0})));
    auto block = Ask(link, Frame(kBox, 39, {13})); // block 13 holds the music gain (688)
    ASSERT_TRUE(block);
    // Block 13 starts at image byte 13 * 50 = 650, and the payload begins with the block number,
    // so the gain is at 1 + 38 = 39.
    EXPECT_EQ(block->payload.at(1 + 688 - 650), 66);

    // A second client replaces the first.
    const int second = Connect(server.Port());
    ASSERT_GE(second, 0);
    EXPECT_TRUE(ReadSome(fd, 1).empty()); // closed
    close(fd);
    fd = second;
    // The old link captured the closed descriptor by value, so a new one is needed for the second
    // connection.
    link = FdLink(fd);

    // The reset is acknowledged, then the connection drops; the box serves the next one.
    auto ack = Ask(link, Frame(kBox, 4));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->code, 1);
    EXPECT_TRUE(ReadSome(fd, 1).empty());
    close(fd);
    fd = Connect(server.Port());
    ASSERT_GE(fd, 0);
    block = Ask(FdLink(fd), Frame(kBox, 39, {13}));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->payload.at(1 + 688 - 650), 66); // memorized over the restart
    close(fd);
}

TEST_F(Served, PseudoTerminalPassesEveryByteUnchanged) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int fd = open(server.PtyPath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    // Raw mode on the client side turns off echo, line buffering, character translation and signal
    // keys, which would otherwise change or swallow the bytes under test.
    cfmakeraw(&tio);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);
    Link link = FdLink(fd);
    auto id = Ask(link, Frame(kBox, 82));
    ASSERT_TRUE(id);
    EXPECT_EQ(std::string(id->payload.begin(), id->payload.end()), "KV-90MIX V010 20150725");
    // Carriage return, XON/XOFF, interrupt and end-of-file characters are data here.
    ASSERT_TRUE(Ask(link, Frame(kBox, 26, {0x00, 0x20, 6, 0x0D, 0x11, 0x13, 0x03, 0x04, 0x7F})));
    auto back = Ask(link, Frame(kBox, 25, {0x00, 0x20, 6}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->payload, (Wire{0x0D, 0x11, 0x13, 0x03, 0x04, 0x7F}));
    close(fd);
}

namespace {

struct RunResult {
    int status = -1;
    std::string out;
};

// Runs the program; when it is still serving after printing `linesBeforeStop` lines, asks it
// to stop with SIGTERM.
RunResult RunSim(const std::vector<std::string>& args, int linesBeforeStop = 0) {
    // Status starts at -1, so a run that could not be set up does not look like a normal exit.
    RunResult r;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output and standard error share one pipe, so r.out holds the error messages as
        // well as the announcements.
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        std::vector<char*> argv{const_cast<char*>(KV90MIX_SIM_BIN)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KV90MIX_SIM_BIN, argv.data());
        // Reached when execv fails. 127 differs from the 0 and 2 that the tests expect, and _exit
        // skips the exit handlers and output buffers copied from the test process.
        _exit(127);
    }
    // The parent must give up its write end, or fgets would not see the end of the output when the
    // program exits and the loop would hang.
    close(pipeFds[1]);
    FILE* in = fdopen(pipeFds[0], "r");
    char line[512];
    int lines = 0;
    while (fgets(line, sizeof line, in)) {
        r.out += line;
        // The count is at least 1 here, so the default of 0 sends no signal and the loop waits for
        // the program to finish by itself.
        if (++lines == linesBeforeStop) kill(pid, SIGTERM);
    }
    fclose(in);
    // Collects the exit status after the output has ended, which also keeps the child from staying
    // behind as a zombie.
    waitpid(pid, &r.status, 0);
    return r;
}

} // namespace

TEST(SimProgram, BadArgumentsAndBusyPortExitWith2) {
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "70000"},   {"--drop", "1.5"},   {"--module-ip", "1.2.3"},
        {"--locked", "12345"}, {"--presets", "17"}, {"--address", "0"},
        {"--frobnicate"},      {"--baud"},          {"--silent-after", "-1"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0]);
        const RunResult r = RunSim(args);
        ASSERT_TRUE(WIFEXITED(r.status));
        EXPECT_EQ(WEXITSTATUS(r.status), 2);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(r.out.rfind("kv90mix-sim: ", 0), 0u) << r.out;
    }
    SimBox box;
    SimFaults faults;
    SimServer holder(box, faults);
    std::string error;
    // Run is not called on this server; the open listening socket is enough to occupy the port.
    ASSERT_TRUE(holder.OpenTcp(0, &error));
    const RunResult busy = RunSim({"--port", std::to_string(holder.Port())});
    ASSERT_TRUE(WIFEXITED(busy.status));
    EXPECT_EQ(WEXITSTATUS(busy.status), 2);
    EXPECT_NE(busy.out.find("127.0.0.1:" + std::to_string(holder.Port())), std::string::npos);
}

TEST(SimProgram, AnnouncesWhereItListensAndStopsOnTerm) {
    // Two lines are expected, one for the port and one for the terminal, so SIGTERM goes out once
    // both have been read.
    const RunResult r = RunSim({"--port", "0", "--pty", "--presets", "2"}, 2);
    ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
    // A normal exit with 0 shows that the program handled the signal, since a process killed by
    // SIGTERM would fail WIFEXITED.
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    int port = 0;
    char pts[64] = {};
    // The width 63 leaves room for the terminator in the 64-byte buffer, and a result of 2 means
    // that both values were found.
    ASSERT_EQ(std::sscanf(r.out.c_str(), "LISTENING 127.0.0.1:%d\nPTY %63s", &port, pts), 2)
        << r.out;
    EXPECT_GT(port, 0);
    EXPECT_EQ(std::string(pts).rfind("/dev/pts/", 0), 0u);
}
