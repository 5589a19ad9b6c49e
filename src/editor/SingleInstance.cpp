#include "editor/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

namespace kv90 {

namespace {
constexpr int kAskTimeoutMs = 2000;
constexpr char kRaise[] = "raise\n";
} // namespace

QString SingleInstance::DefaultKey() {
    const QByteArray env = qgetenv("KV90MIX_INSTANCE");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QString("kv90mix-editor-%1").arg(::getuid());
}

SingleInstance::SingleInstance(QString key) : key_(key.isEmpty() ? DefaultKey() : key) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Claim(std::function<void()> raise) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    lock_ = std::make_unique<QLockFile>(QDir(dir).filePath(key_ + ".lock"));
    lock_->setStaleLockTime(0); // a lock of a crashed editor is taken over
    if (!lock_->tryLock(100)) {
        AskRunningToRaise();
        lock_.reset();
        return false;
    }
    raise_ = std::move(raise);
    QLocalServer::removeServer(key_); // a socket left by a crashed editor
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
    server_->listen(key_);
    return true;
}

bool SingleInstance::AskRunningToRaise() const {
    QLocalSocket socket;
    socket.connectToServer(key_);
    if (!socket.waitForConnected(kAskTimeoutMs)) return false;
    socket.write(kRaise);
    socket.waitForBytesWritten(kAskTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

} // namespace kv90
