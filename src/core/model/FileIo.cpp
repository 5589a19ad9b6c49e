#include "model/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kv90 {

namespace {

// New files get what the user's umask leaves of this, as every Unix program's do.
constexpr mode_t kNewFileMode = 0666;
constexpr int kTempAttempts = 100;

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

bool SharedStickyFolder(const struct stat& folder) {
    return S_ISDIR(folder.st_mode) && (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

// What a link may not be followed to: in a sticky world-writable folder (/tmp) a link made
// by another user, who may have planted it there, is followed only when it is ours or the
// folder owner's (the rule of the kernel's protected_symlinks); and a write through a link
// never lands in a file of another user.
std::optional<std::string> UntrustedLink(const std::string& path) {
    namespace fs = std::filesystem;
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return std::nullopt;
    const fs::path p(path);
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    struct stat dir {};
    const uid_t me = ::geteuid();
    if (::stat(folder.c_str(), &dir) == 0 && SharedStickyFolder(dir) && link.st_uid != me &&
        link.st_uid != dir.st_uid)
        return "is a symbolic link made by another user in a shared folder; it is not followed";
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && target.st_uid != me)
        return "is a symbolic link to a file of another user; it is not replaced";
    return std::nullopt;
}

// Creates a new hidden file next to `target` with the given mode (the umask applies), never
// through a link.
int CreateTemp(const std::filesystem::path& folder, const std::string& name, std::string& temp) {
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%06x", unsigned(std::random_device{}() & 0xFFFFFFu));
        temp = (folder / ("." + name + suffix)).string();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              kNewFileMode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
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
    if (path.empty()) return "the file name is empty";
    if (fs::path(path).filename().empty()) return "names a folder, not a file";
    if (auto bad = UntrustedLink(path)) return bad;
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
    // A replaced file keeps its mode; a new one has what the umask gave it.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    std::string temp;
    const int fd = CreateTemp(folder, target.filename().string(), temp);
    if (fd < 0)
        return Result<bool>::Fail("cannot create a file in " + folder.string() + ": " +
                                  SystemError());
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const std::string why = written ? std::string() : SystemError();
    if (replacing) ::fchmod(fd, old.st_mode & 07777);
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
