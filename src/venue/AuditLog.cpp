/*
 * Appends one JSON line per change to a file opened once and held open until the log is destroyed.
 * Open either yields a log or an error with the reason, and a log without a file takes every Write
 * and does nothing, so callers need no check of their own.
 */
#include "venue/AuditLog.h"

#include <QDateTime>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace kv90::venue {

Result<std::unique_ptr<AuditLog>> AuditLog::Open(const std::string& path) {
    std::unique_ptr<AuditLog> log(new AuditLog);
    if (path.empty()) return log;
    // O_APPEND puts each write at the current end of the file, and O_CLOEXEC keeps the descriptor
    // out of programs the process starts.
    log->fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
    if (log->fd_ < 0)
        return Result<std::unique_ptr<AuditLog>>::Fail(path + ": " + std::strerror(errno));
    log->path_ = path;
    return log;
}

AuditLog::~AuditLog() {
    if (fd_ >= 0) ::close(fd_);
}

void AuditLog::Write(const std::string& token, const std::string& room, const std::string& path,
                     const nlohmann::ordered_json& oldValue, const nlohmann::ordered_json& newValue,
                     const std::string& result) {
    if (fd_ < 0) return;
    const nlohmann::ordered_json line = {
        {"when", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
        {"token", token},
        {"room", room},
        {"path", path},
        {"old", oldValue},
        {"new", newValue},
        {"result", result}};
    // One write per line: O_APPEND keeps lines whole even with several writers.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // A short write counts as a failure too. Only the first failure is reported, but later lines
    // are still tried.
    if (::write(fd_, text.data(), text.size()) != ssize_t(text.size()) && !failed_) {
        failed_ = true;
        std::cerr << "kv90mixd: " << path_ << ": the audit log cannot be written ("
                  << std::strerror(errno) << ")\n";
    }
}

} // namespace kv90::venue
