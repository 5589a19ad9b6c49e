// The bearer tokens of the service: one a line, "NAME ROLE SECRET", ROLE installer or staff.
// A presented token is compared with every stored one in constant time, so neither the
// answer's timing nor its content tells how much of a guess was right.
#pragma once

#include "model/Result.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kv90::venue {

enum class Role { Staff, Installer };

struct Caller {
    std::string name; // the token's name, as the audit log shows it
    Role role = Role::Staff;
};

class TokenStore {
  public:
    // No tokens: every caller is let in as an installer (the service listens on loopback only).
    TokenStore() = default;

    // Refuses a file others may read (its secrets would be theirs), a bad line (naming it),
    // a short secret and a name given twice.
    static Result<TokenStore> Load(const std::string& path);
    static Result<TokenStore> Parse(const std::string& text, const std::string& source);

    bool Enabled() const { return !tokens_.empty(); }
    // The caller a secret belongs to; nothing for an unknown one.
    std::optional<Caller> Find(const std::string& secret) const;

    static constexpr size_t kMinSecret = 16;

  private:
    struct Token {
        Caller caller;
        std::array<unsigned char, 32> digest;
    };
    std::vector<Token> tokens_;
};

const char* RoleName(Role role);

} // namespace kv90::venue
