#include "link/LNetSocket.h"

#include "link/LNetProc.h"
#include "link/LinkSafety.h"

#include <QTcpSocket>

namespace kv90 {

LNetSocket::LNetSocket() : socket_(std::make_unique<QTcpSocket>()) {
    QObject::connect(socket_.get(), &QTcpSocket::readyRead, socket_.get(),
                     [this] { OnReadyRead(); });
    // Frames are small and answered one at a time: never hold one back to coalesce.
    QObject::connect(socket_.get(), &QTcpSocket::connected, socket_.get(), [this] {
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connectedOnce_ = true;
        connectProblem_.clear();
    });
    QObject::connect(socket_.get(), &QTcpSocket::errorOccurred, socket_.get(),
                     [this](QAbstractSocket::SocketError) {
                         if (!connectedOnce_)
                             connectProblem_ = socket_->errorString().toStdString();
                         OnLost();
                     });
    QObject::connect(socket_.get(), &QTcpSocket::disconnected, socket_.get(), [this] { OnLost(); });
}

void LNetSocket::OnLost() {
    if (reportPeerLoss_ && link_) link_->PeerLost();
}

LNetSocket::~LNetSocket() {
    socket_->abort();
}

bool LNetSocket::Activate(const QString& host, quint16 port) {
    if (!HostAllowed(host)) return false;
    // Under the loopback rule a name can only be "localhost"; no resolver is asked.
    const QString h = host.trimmed();
    const QString target = h.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("127.0.0.1")
                               : h;
    socket_->abort();
    connectedOnce_ = false;
    connectProblem_.clear();
    socket_->connectToHost(target, port);
    return true;
}

bool LNetSocket::Activate(uint32_t ip, quint16 port) {
    return Activate(QStringLiteral("%1.%2.%3.%4")
                        .arg(ip >> 24)
                        .arg((ip >> 16) & 0xFF)
                        .arg((ip >> 8) & 0xFF)
                        .arg(ip & 0xFF),
                    port);
}

void LNetSocket::Deactivate() {
    socket_->abort();
}

bool LNetSocket::IsConnected() const {
    return socket_->state() == QAbstractSocket::ConnectedState;
}

void LNetSocket::Write(const Bytes& frame) {
    if (!IsConnected()) return; // nothing to write to; time-outs tell the link manager
    socket_->write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
}

void LNetSocket::OnReadyRead() {
    // TCP is a byte stream: a reply may come in any number of pieces, and the link's frame
    // assembler puts them together. A piece is never a reply of its own, so none is dropped.
    const QByteArray bytes = socket_->readAll();
    if (bytes.isEmpty() || !link_) return;
    link_->DeliverReceived(
        {reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())});
}

} // namespace kv90
