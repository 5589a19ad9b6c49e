#include "DeviceChecks.h"

#include "link/LCommProc.h"
#include "link/LinkSafety.h"
#include "link/NetworkAddress.h"
#include "model/BoxText.h"
#include "model/FileIo.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kv90::cli {

std::optional<std::string> PresetNameProblem(const std::string& name) {
    return BoxTextProblem(name, kPresetNameChars, "name");
}

std::optional<std::string> PasswordProblem(const std::string& password) {
    return BoxTextProblem(password, kPasswordChars, "password", true);
}

Result<bool> TakePasswordFromEnvironment(DeviceRequest& r) {
    if (r.password) return true;
    const char* value = std::getenv("KV90MIX_PASSWORD");
    if (!value || !*value) return true;
    if (auto bad = PasswordProblem(value)) return Result<bool>::Fail("KV90MIX_PASSWORD: " + *bad);
    r.password = value;
    r.passwordFrom = DeviceRequest::PasswordFrom::Environment;
    return true;
}

std::optional<std::string> PromptPassword() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    termios saved{};
    const bool terminal = ::tcgetattr(fd, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= tcflag_t(~ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    const char prompt[] = "The box is locked. Password: ";
    [[maybe_unused]] ssize_t n = ::write(fd, prompt, sizeof prompt - 1);
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    if (terminal) ::tcsetattr(fd, TCSAFLUSH, &saved);
    ::close(fd);
    if (line.empty()) return std::nullopt;
    return line;
}

std::optional<std::string> CheckBeforeLinking(const DeviceRequest& r) {
    if (r.medium == DeviceRequest::Medium::Tcp) {
        const std::string ip = IpText(r.ip);
        if (!HostAllowed(QString::fromStdString(ip)))
            return ip + ": this address may not be reached here (KV90MIX_LOOPBACK_ONLY=1 allows "
                        "loopback addresses only)";
    }
    if (r.medium == DeviceRequest::Medium::Serial)
        if (auto bad = LCommProc::PortProblem(r.serialPort)) return r.serialPort + ": " + *bad;
    if ((r.command == "read" || r.command == "backup") && !r.args.empty()) {
        const std::string& file = r.args[0];
        const Replace replace = r.replaceReadOnly ? Replace::EvenLocked : Replace::Writable;
        if (auto bad = CannotReplace(file, replace)) {
            const bool readOnly = !CannotReplace(file, Replace::EvenLocked);
            return file + ": " + *bad + (readOnly ? " (--force replaces it)" : "");
        }
    }
    return std::nullopt;
}

} // namespace kv90::cli
