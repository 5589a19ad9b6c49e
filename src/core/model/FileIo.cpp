#include "model/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kv90 {

namespace {

constexpr mode_t kNewFileMode = 0644;

std::string SystemError() {
    return std::strerror(errno);
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The file a write to `path` lands in: the target of a symbolic link, or `path` itself.
std::filesystem::path Target(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path real = fs::weakly_canonical(path, ec);
        if (!ec) return real;
    }
    return path;
}

} // namespace

Result<FileBytes> ReadFileBytes(const std::string& path, size_t limit) {
    // Non-blocking open: a FIFO without a writer would otherwise hold the open for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Result<FileBytes>::Fail("cannot open: " + SystemError());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result<FileBytes>::Fail("not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FileBytes out;
    out.size = uintmax_t(st.st_size);
    out.bytes.resize(std::min<uintmax_t>(limit, out.size));
    size_t done = 0;
    while (done < out.bytes.size()) {
        const ssize_t n = ::read(fd, out.bytes.data() + done, out.bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string why = SystemError();
            ::close(fd);
            return Result<FileBytes>::Fail("cannot read: " + why);
        }
        if (n == 0) break;
        done += size_t(n);
    }
    ::close(fd);
    out.bytes.resize(done);
    return out;
}

std::optional<std::string> CannotReplace(const std::string& path, Replace replace) {
    namespace fs = std::filesystem;
    const fs::path target = Target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return "its folder " + folder.string() + " does not exist";
    if (!S_ISDIR(st.st_mode)) return folder.string() + " is not a folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot create a file in " + folder.string() + ": " + SystemError();
    if (::stat(target.c_str(), &st) != 0) return std::nullopt; // a new file
    if (!S_ISREG(st.st_mode)) return "is not a regular file; it is not replaced";
    // By its mode, not only by access(): the super-user may write anything, but a file
    // marked read-only was marked so on purpose.
    const bool readOnly = (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
    if (replace == Replace::Writable && readOnly) return "is read-only; it is not replaced";
    return std::nullopt;
}

Result<bool> WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                 Replace replace) {
    namespace fs = std::filesystem;
    if (auto why = CannotReplace(path, replace)) return Result<bool>::Fail(*why);
    const fs::path target = Target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat old {};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : kNewFileMode;
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string temp = (folder / hidden).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Result<bool>::Fail("cannot create a file in " + folder.string() + ": " +
                                  SystemError());
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const std::string why = written ? std::string() : SystemError();
    ::fchmod(fd, mode);
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return Result<bool>::Fail("cannot write: " + (why.empty() ? SystemError() : why));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string renameWhy = SystemError();
        ::unlink(temp.c_str());
        return Result<bool>::Fail("cannot write: " + renameWhy);
    }
    return true;
}

} // namespace kv90
