// One client of a room's shared box port: its connection, the frames cut from what it sends,
// and what the port keeps for it (the frame it waits on, frames sent behind that one, and
// whether it has unlocked the port). A client that sends garbage, stops mid-frame, floods
// the port or does not read its replies is dealt with here and touches no other client.
#pragma once

#include "protocol/LFrameAssembler.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;

namespace kv90::venue {

class ShareClient : public QObject {
    Q_OBJECT
  public:
    struct Limits {
        int stallMs = 5000;            // a frame begun and not finished by then is dropped
        size_t maxQueued = 32;         // frames sent behind the awaited one
        qint64 maxUnread = 256 * 1024; // replies the client has not taken
    };
    using FrameHandler = std::function<void(ShareClient&, const Bytes&)>;

    // Takes over `socket`. `frames` gets each whole frame; `gone` is told once, when the
    // client has gone (whoever ended it), before the object is deleted later.
    ShareClient(QTcpSocket* socket, Limits limits, bool locked, FrameHandler frames,
                std::function<void(ShareClient&)> gone, QObject* parent);
    ~ShareClient() override;

    void Send(const Bytes& frame);
    void Close();
    bool Closing() const { return closing_; }

    // The frame the client waits on an answer for, if any; frames behind it.
    std::optional<Bytes> awaited;
    std::deque<Bytes> queued;
    bool locked = false;
    int failedUnlocks = 0;

  private:
    void Read();

    QTcpSocket* socket_;
    Limits limits_;
    FrameHandler frames_;
    std::function<void(ShareClient&)> gone_;
    LFrameAssembler assembler_;
    QTimer stall_;
    bool closing_ = false;
};

} // namespace kv90::venue
