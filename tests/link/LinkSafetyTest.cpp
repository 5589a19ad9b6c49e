// Which addresses the TCP link may reach and which serial ports a scan lists, in the
// order it tries them, with and without KV90MIX_LOOPBACK_ONLY.
#include "link/LinkSafety.h"

#include "link/SerialPortList.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace kv90;

namespace {

// Checks host and port filtering with the loopback switch on and off in one process, by changing
// the environment variable for a scope and putting its earlier state back at the end. The variable
// belongs to the whole process, so a guard must be alive while the call under test runs, and
// nested guards must unwind in reverse order. Port lists come from a lambda, so the results don't
// depend on the machine's own devices.
class LoopbackEnv {
  public:
    explicit LoopbackEnv(bool on) {
        const char* v = std::getenv("KV90MIX_LOOPBACK_ONLY");
        had_ = v != nullptr;
        // Copied, because the pointer getenv returned may no longer hold the old text after setenv
        // or unsetenv.
        if (had_) old_ = v;
        if (on)
            setenv("KV90MIX_LOOPBACK_ONLY", "1", 1);
        else
            unsetenv("KV90MIX_LOOPBACK_ONLY");
    }
    ~LoopbackEnv() {
        if (had_)
            setenv("KV90MIX_LOOPBACK_ONLY", old_.c_str(), 1);
        else
            unsetenv("KV90MIX_LOOPBACK_ONLY");
    }

  private:
    bool had_ = false;
    std::string old_;
};

TEST(LinkSafety, OnlyLoopbackHostsAllowedWhenEnforced) {
    struct {
        const char* host;
        bool loopback;
    } cases[] = {
        {"127.0.0.1", true},    {"127.1.2.3", true},       {"::1", true},       {"localhost", true},
        {" LocalHost ", true},  {"192.168.2.1", false},    {"10.0.0.7", false}, {"0.0.0.0", false},
        {"box.example", false}, {"127.0.0.1.evil", false}, {"", false}};
    LoopbackEnv env(true);
    for (const auto& c : cases) {
        EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
        EXPECT_EQ(HostAllowed(c.host), c.loopback) << c.host;
    }
    // This inner guard saves the "1" set by env and is destroyed first, so env still restores the
    // state from before the test.
    LoopbackEnv off(false);
    EXPECT_TRUE(HostAllowed("192.168.2.1"));
}

TEST(SerialPortList, SortedByPortNumberStable) {
    SerialPortList list([] {
        return std::vector<SerialPort>{{"COM12", "COM12"},          {"COM3", "COM3"},
                                       {"ttyUSB1", "/dev/ttyUSB1"}, {"COM1", "COM1"},
                                       {"ttyS1", "/dev/ttyS1"},     {"modem", "/dev/modem"}};
    });
    LoopbackEnv env(false);
    std::vector<QString> names;
    for (const SerialPort& p : list.Ports())
        names.push_back(p.name);
    // Numbers are compared as numbers, so 3 comes before 12; "modem" counts as -1 and leads. The
    // three ports numbered 1 keep the order in which the source gave them.
    EXPECT_EQ(names, (std::vector<QString>{"modem", "ttyUSB1", "COM1", "ttyS1", "COM3", "COM12"}));
}

TEST(SerialPortList, LoopbackOnlyListsPseudoTerminalsAndNamedPorts) {
    SerialPortList list([] {
        return std::vector<SerialPort>{
            {"ttyS0", "/dev/ttyS0"}, {"pts/7", "/dev/pts/7"}, {"ttyUSB0", "/dev/ttyUSB0"}};
    });
    list.SetNamedPorts({"/dev/ttyUSB0", "/dev/pts/2"});
    LoopbackEnv env(true);
    std::vector<QString> paths;
    for (const SerialPort& p : list.Ports())
        paths.push_back(p.path);
    // ttyS0 is dropped, while ttyUSB0 stays because it was named, and appears once although it was
    // also enumerated. pts/2 is listed although the source never returned it.
    EXPECT_EQ(paths, (std::vector<QString>{"/dev/ttyUSB0", "/dev/pts/2", "/dev/pts/7"}));
}

TEST(SerialPortList, PortNumbers) {
    EXPECT_EQ(SerialPortList::PortNumber("COM3"), 3);
    EXPECT_EQ(SerialPortList::PortNumber("COM12"), 12);
    EXPECT_EQ(SerialPortList::PortNumber("/dev/pts/15"), 15);
    EXPECT_EQ(SerialPortList::PortNumber("modem"), -1);
    // Eleven nines stop at nine, which still fits a 32-bit int.
    EXPECT_EQ(SerialPortList::PortNumber("ttyS99999999999"), 999999999) << "no overflow";
}

} // namespace
