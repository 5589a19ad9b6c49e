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
} // namespace

Result<FileBytes> ReadFileBytes(const std::string& path, size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result<FileBytes>::Fail("cannot open: " + SystemError());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result<FileBytes>::Fail("not a regular file");
    }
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

Result<bool> WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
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
    ::fchmod(fd, 0644);
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return Result<bool>::Fail("cannot write: " + (why.empty() ? SystemError() : why));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string renameWhy = SystemError();
        ::unlink(temp.c_str());
        return Result<bool>::Fail("cannot write: " + renameWhy);
    }
    return true;
}

} // namespace kv90
