// The audit log: one JSON line per change asked for, whoever asked and however it ended
// (when, token name, room, path, old, new, result). Lines are written whole and at once, so
// a crash loses none that were answered.
#pragma once

#include "model/Result.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace kv90::venue {

class AuditLog {
  public:
    // Appends to `path` (made with mode 0640); an empty path keeps no log.
    static Result<std::unique_ptr<AuditLog>> Open(const std::string& path);
    ~AuditLog();
    AuditLog(const AuditLog&) = delete;
    AuditLog& operator=(const AuditLog&) = delete;

    void Write(const std::string& token, const std::string& room, const std::string& path,
               const nlohmann::ordered_json& oldValue, const nlohmann::ordered_json& newValue,
               const std::string& result);

  private:
    AuditLog() = default;
    int fd_ = -1;
    std::string path_;
    bool failed_ = false; // said once on stderr
};

} // namespace kv90::venue
