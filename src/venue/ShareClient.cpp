#include "venue/ShareClient.h"

#include <QTcpSocket>

namespace kv90::venue {

ShareClient::ShareClient(QTcpSocket* socket, Limits limits, bool startLocked, FrameHandler frames,
                         std::function<void(ShareClient&)> gone, QObject* parent)
    : QObject(parent), locked(startLocked), socket_(socket), limits_(limits),
      frames_(std::move(frames)), gone_(std::move(gone)) {
    socket_->setParent(this);
    // Each reply is one small frame the client waits on: it goes out at once, not held back
    // until the previous one is acknowledged.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    stall_.setSingleShot(true);
    connect(&stall_, &QTimer::timeout, this, [this] { assembler_.Clear(); });
    connect(socket_, &QTcpSocket::readyRead, this, [this] { Read(); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { Close(); });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] { Close(); });
}

ShareClient::~ShareClient() = default;

void ShareClient::Read() {
    if (closing_) return;
    const QByteArray data = socket_->readAll();
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    // Damaged runs are dropped by the assembler, as the box drops them.
    for (const Bytes& frame : assembler_.Feed({bytes, size_t(data.size())})) {
        if (closing_) return;
        frames_(*this, frame);
    }
    if (closing_) return;
    if (assembler_.Pending() == 0)
        stall_.stop();
    else if (!stall_.isActive())
        stall_.start(limits_.stallMs);
    if (queued.size() > limits_.maxQueued) Close();
}

void ShareClient::Send(const Bytes& frame) {
    if (closing_) return;
    awaited.reset();
    socket_->write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
    // Out now rather than at the event loop's next turn: the client is waiting on it.
    socket_->flush();
    // A client that takes no replies would make the port keep them for ever.
    if (socket_->bytesToWrite() > limits_.maxUnread) Close();
}

void ShareClient::Close() {
    if (closing_) return;
    closing_ = true;
    stall_.stop();
    socket_->abort();
    if (gone_) gone_(*this);
    deleteLater();
}

} // namespace kv90::venue
