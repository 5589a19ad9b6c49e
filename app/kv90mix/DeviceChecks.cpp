/*
 * Finds what would make a box command fail before any link is tried, and gets the lock password
 * from the environment or the terminal. The checks return a reason, or nothing when there is no
 * objection. The password prompt shares the terminal's saved and quiet settings with its signal
 * handler through file-level variables, so only one prompt can be open at a time. gPromptFd tells
 * the handler whether those settings are in force.
 */
#include "DeviceChecks.h"

#include "link/LCommProc.h"
#include "link/LinkSafety.h"
#include "link/NetworkAddress.h"
#include "model/BoxText.h"
#include "model/FileIo.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace kv90::cli {

std::optional<std::string> PresetNameProblem(const std::string& name) {
    return BoxTextProblem(name, kPresetNameChars, "name");
}

std::optional<std::string> PasswordProblem(const std::string& password) {
    return BoxTextProblem(password, kPasswordChars, "password", true);
}

// A password already in the request wins, and an unset or empty variable counts as none. True
// therefore means "no bad password", not "a password was found".
Result<bool> TakePasswordFromEnvironment(DeviceRequest& r) {
    if (r.password) return true;
    const char* value = std::getenv("KV90MIX_PASSWORD");
    if (!value || !*value) return true;
    if (auto bad = PasswordProblem(value)) return Result<bool>::Fail("KV90MIX_PASSWORD: " + *bad);
    r.password = value;
    r.passwordFrom = DeviceRequest::PasswordFrom::Environment;
    return true;
}

namespace {

// The terminal as it was before the prompt turned its echo off, for the signal handlers:
// whatever ends the program while the prompt waits, the user gets their echo back.
volatile sig_atomic_t gPromptFd = -1;
termios gSaved{};
termios gQuiet{};
constexpr int kPromptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// Gives the echo back, then lets the signal act as if it had no handler. The ending signals do not
// come back from raise; SIGTSTP does once the program is continued, and the lines after it then
// put the prompt's state back.
void RestoreTerminalAndResignal(int sig) {
    const int saved = errno;
    if (gPromptFd >= 0) ::tcsetattr(gPromptFd, TCSANOW, &gSaved);
    // The signal's own action (end, or stop for Ctrl-Z) with the default handler.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction mine {};
    ::sigaction(sig, &dfl, &mine);
    // A signal is blocked while its own handler runs. Without the unblock, raise would leave it
    // pending until this handler was installed again, and it would be called over and over instead
    // of stopping or ending the program.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
    // Continued after a stop: back to the prompt without echo.
    ::sigaction(sig, &mine, nullptr);
    if (gPromptFd >= 0) ::tcsetattr(gPromptFd, TCSANOW, &gQuiet);
    // The interrupted read loop tests errno, so the calls made here must not change it.
    errno = saved;
}

// Echo off for the life of the object; restored on every way out, signals included.
class QuietTerminal {
  public:
    // The order matters: settings saved, handlers installed, gPromptFd set, and only then echo
    // off, so a signal arriving with echo off finds what it needs to restore. If fd has no
    // terminal settings to read, gPromptFd stays -1 and the destructor does nothing.
    explicit QuietTerminal(int fd) : fd_(fd) {
        if (::tcgetattr(fd, &gSaved) != 0) return;
        gQuiet = gSaved;
        gQuiet.c_lflag &= tcflag_t(~ECHO);
        // ECHONL still shows the Enter key's newline, so the next output starts on a line of its
        // own.
        gQuiet.c_lflag |= ECHONL;
        // The flags stay zero, without SA_RESTART, so a read interrupted by a stop returns EINTR.
        struct sigaction sa {};
        sa.sa_handler = RestoreTerminalAndResignal;
        sigemptyset(&sa.sa_mask);
        for (size_t i = 0; i < std::size(kPromptSignals); ++i)
            ::sigaction(kPromptSignals[i], &sa, &before_[i]);
        gPromptFd = fd;
        active_ = ::tcsetattr(fd, TCSAFLUSH, &gQuiet) == 0;
    }
    ~QuietTerminal() {
        if (gPromptFd < 0) return;
        if (active_) ::tcsetattr(fd_, TCSAFLUSH, &gSaved);
        gPromptFd = -1;
        for (size_t i = 0; i < std::size(kPromptSignals); ++i)
            ::sigaction(kPromptSignals[i], &before_[i], nullptr);
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

  private:
    int fd_;
    bool active_ = false;
    struct sigaction before_[std::size(kPromptSignals)]{};
};

} // namespace

std::optional<std::string> PromptPassword() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string line;
    {
        // The inner block ends this object before the descriptor is closed; its destructor still
        // needs the terminal open.
        QuietTerminal quiet(fd);
        const char prompt[] = "The box is locked. Password: ";
        [[maybe_unused]] ssize_t n = ::write(fd, prompt, sizeof prompt - 1);
        char c;
        for (;;) {
            const ssize_t got = ::read(fd, &c, 1);
            if (got < 0 && errno == EINTR) continue; // back from a stop
            // End of input or a read error ends the line like Enter does, keeping what was typed
            // so far.
            if (got != 1 || c == '\n') break;
            line += c;
        }
    }
    ::close(fd);
    if (line.empty()) return std::nullopt;
    return line;
}

// The first problem found is the one reported: address or port, then the output file. USB has no
// check of its own.
std::optional<LinkingProblem> CheckBeforeLinking(const DeviceRequest& r) {
    if (r.medium == DeviceRequest::Medium::Tcp) {
        const std::string ip = IpText(r.ip);
        if (!HostAllowed(QString::fromStdString(ip)))
            return LinkingProblem{ip + ": this address may not be reached here "
                                       "(KV90MIX_LOOPBACK_ONLY=1 allows loopback addresses only)"};
    }
    if (r.medium == DeviceRequest::Medium::Serial) {
        // A port held by another program is the machine's trouble, so inUse turns usage off (exit
        // 1); any other port problem counts as a usage mistake (exit 2).
        bool inUse = false;
        if (auto bad = LCommProc::PortProblem(r.serialPort, &inUse))
            return LinkingProblem{r.serialPort + ": " + *bad +
                                      (inUse ? " (another program has it open)" : ""),
                                  !inUse};
    }
    if ((r.command == "read" || r.command == "backup") && !r.args.empty()) {
        const std::string& file = r.args[0];
        // Refused now, not after the whole transfer.
        if (file.empty()) return LinkingProblem{r.command + ": the file name is empty"};
        const Replace replace = r.replaceReadOnly ? Replace::EvenLocked : Replace::Writable;
        if (auto bad = CannotReplace(file, replace)) {
            // Asking again as if --force were given shows whether the read-only mark is the only
            // obstacle. When --force was already given, both calls ask the same thing and no hint
            // is added.
            const bool readOnly = !CannotReplace(file, Replace::EvenLocked);
            return LinkingProblem{file + ": " + *bad + (readOnly ? " (--force replaces it)" : "")};
        }
    }
    return std::nullopt;
}

} // namespace kv90::cli
