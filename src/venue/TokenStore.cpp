/*
 * Turns a token file into a list of callers and finds the caller for a presented secret. Load
 * checks the file's permissions and passes its text to Parse, which keeps a SHA-256 digest of each
 * secret and not the secret itself; Find digests what it is given the same way and compares
 * digests. One bad line refuses the whole file, so a store is either complete or not made.
 */
#include "venue/TokenStore.h"

#include <QCryptographicHash>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace kv90::venue {

namespace {

std::array<unsigned char, 32> Digest(const std::string& secret) {
    const QByteArray d =
        QCryptographicHash::hash(QByteArray::fromStdString(secret), QCryptographicHash::Sha256);
    std::array<unsigned char, 32> out{};
    std::copy(d.begin(), d.end(), out.begin());
    return out;
}

} // namespace

const char* RoleName(Role role) {
    return role == Role::Installer ? "installer" : "staff";
}

Result<TokenStore> TokenStore::Parse(const std::string& text, const std::string& source) {
    TokenStore store;
    std::istringstream lines(text);
    std::string line;
    std::set<std::string> names;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = source + ":" + std::to_string(number) + ": ";
        std::istringstream words(line);
        std::string name, role, secret, extra;
        // Blank lines and lines whose first word starts with # are skipped but still counted, so a
        // message gives the real line number.
        if (!(words >> name) || name[0] == '#') continue;
        words >> role >> secret >> extra;
        // extra catches a fourth word, so a secret with a space in it is refused instead of being
        // cut at the space.
        if (secret.empty() || !extra.empty())
            return Result<TokenStore>::Fail(where + "give NAME ROLE SECRET");
        Token token;
        token.caller.name = name;
        if (role == "installer")
            token.caller.role = Role::Installer;
        else if (role != "staff")
            return Result<TokenStore>::Fail(where + name + ": the role is installer or staff");
        if (secret.size() < kMinSecret)
            return Result<TokenStore>::Fail(where + name + ": the secret needs at least " +
                                            std::to_string(kMinSecret) + " characters");
        if (!names.insert(name).second)
            return Result<TokenStore>::Fail(where + name + ": another token has this name");
        token.digest = Digest(secret);
        store.tokens_.push_back(std::move(token));
    }
    // An empty store reads as "no tokens needed" (Enabled() is false), so a file of comments alone
    // has to fail here.
    if (store.tokens_.empty()) return Result<TokenStore>::Fail(source + ": holds no token");
    return store;
}

Result<TokenStore> TokenStore::Load(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Result<TokenStore>::Fail(path + ": cannot be read");
    // Just the read bit for others is tested; read access for the group passes, as with mode 640.
    if (st.st_mode & S_IROTH)
        return Result<TokenStore>::Fail(
            path + ": other users may read it; make it private first (chmod 600 or 640)");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<TokenStore>::Fail(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

std::optional<Caller> TokenStore::Find(const std::string& secret) const {
    // Digests have one length whatever was presented, and every token is compared in full.
    const auto presented = Digest(secret);
    const Caller* found = nullptr;
    for (const Token& t : tokens_) {
        // diff gathers the differing bits of the 32 bytes and stays 0 only for equal digests: 0x41
        // against 0x43 leaves 0x02, which later equal bytes cannot clear.
        unsigned char diff = 0;
        for (size_t i = 0; i < presented.size(); ++i)
            diff |= presented[i] ^ t.digest[i];
        // Branch-free choice of the match, so the loop runs the same whichever token matches.
        const bool match = diff == 0;
        found = match ? &t.caller : found;
    }
    if (!found) return std::nullopt;
    return *found;
}

} // namespace kv90::venue
