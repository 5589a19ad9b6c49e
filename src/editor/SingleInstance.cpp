#include "editor/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QtGlobal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace kv90 {

namespace {
constexpr int kAskTimeoutMs = 2000;
constexpr char kRaise[] = "raise\n";

// A folder only this user can create names in: a real folder (not a link), ours, with no
// access for anyone else. Names in any other folder can be taken or answered by another
// local user.
bool IsPrivateFolder(const QString& path) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    return ::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}
} // namespace

std::optional<QString> SingleInstance::PrivateFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) return runtime;
    // Without a runtime folder, one of our own in the temporary folder, made private.
    const QString own = QDir(QDir::tempPath()).filePath(QString("kv90mix-%1").arg(::geteuid()));
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (IsPrivateFolder(own)) return own;
    return std::nullopt;
}

QString SingleInstance::DefaultKey() {
    const QByteArray env = qgetenv("KV90MIX_INSTANCE");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QString("kv90mix-editor-%1").arg(::getuid());
}

SingleInstance::SingleInstance(QString key) : key_(key.isEmpty() ? DefaultKey() : key) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Claim(std::function<void()> raise) {
    const std::optional<QString> dir = PrivateFolder();
    if (!dir) {
        // Better two editors than one that another user can stop or steer.
        std::fprintf(stderr, "kv90mix-editor: no private runtime folder (XDG_RUNTIME_DIR); "
                             "running without the single-instance check\n");
        return true;
    }
    socketPath_ = QDir(*dir).filePath(key_ + ".sock");
    lock_ = std::make_unique<QLockFile>(QDir(*dir).filePath(key_ + ".lock"));
    lock_->setStaleLockTime(0); // a lock of a crashed editor is taken over
    if (!lock_->tryLock(100)) {
        AskRunningToRaise();
        lock_.reset();
        return false;
    }
    raise_ = std::move(raise);
    QLocalServer::removeServer(socketPath_); // a socket left by a crashed editor
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                if (peer->readAll().startsWith("raise") && raise_) raise_();
                peer->disconnectFromServer();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
    server_->listen(socketPath_);
    return true;
}

bool SingleInstance::AskRunningToRaise() const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kAskTimeoutMs)) return false;
    socket.write(kRaise);
    socket.waitForBytesWritten(kAskTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

} // namespace kv90
