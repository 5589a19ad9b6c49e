// One editor per user: the first start holds a lock and listens on a local socket; a second
// start asks it to bring its window forward and ends. Lock and socket live only in a folder
// no other user can write to (XDG_RUNTIME_DIR, or a 0700 folder of our own under the
// temporary folder); without one the editor runs without the check.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

namespace kv90 {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `key` names the instance (KV90MIX_INSTANCE may override it, so tests can run side by side).
    explicit SingleInstance(QString key = {});
    ~SingleInstance() override;

    // True when this process is the first: it then listens and `raise` runs at every later
    // start. False when another runs: that one has been asked to raise its window. True,
    // without listening, when there is no private folder for the lock and the socket.
    bool Claim(std::function<void()> raise);

    static QString DefaultKey();
    // Where the lock and the socket may live, if anywhere.
    static std::optional<QString> PrivateFolder();

  private:
    bool AskRunningToRaise() const;

    QString key_;
    QString socketPath_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> raise_;
};

} // namespace kv90
