// A room's shared box port: a TCP port that speaks the box's own protocol, so the editor and
// the command-line tool attach to a room through the controller instead of taking the box's
// one connection away from it.
//
// Each client's frames go to the box one at a time over the room's own link, and each reply
// goes back to the client whose frame it answers. The port answers itself what it knows
// (presence, identification, the lock) and shares the polls all clients repeat (levels,
// status). A whole-box transfer (a read of all parameters, a backup or restore, a preset
// store or recall) runs alone: the room's own jobs and other clients wait, and meanwhile
// their polls are answered from the latest replies and their parameter edits acknowledged
// at once and sent when the transfer is over, so their links stay up.
//
// Every parameter command that passes updates the room's model (and so the HTTP and
// WebSocket side); a client sees the room's other changes whenever it reads the box.
//
// The lock: the box's own lock is the room's business; a client always finds the box
// unlocked. A port beyond loopback is locked with a password of its own (1 to 4 characters,
// as the box's unlock carries): every client finds the box locked and unlocks with the
// box's own exchange; the port checks the password and never passes it on. Three wrong
// passwords end the connection. Lock changes (code 47) are acknowledged and not passed on,
// so no client can lock the room's own link out.
#pragma once

#include "sim/SimParams.h"
#include "venue/Room.h"
#include "venue/ShareCache.h"
#include "venue/ShareClient.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <deque>
#include <map>
#include <set>

namespace kv90::venue {

class SharePort : public QObject {
    Q_OBJECT
  public:
    struct Options {
        ShareClient::Limits limits;
        int sharedFreshMs = 150;  // a poll's reply this young answers another client's poll
        int transferIdleMs = 400; // a transfer whose client sends no next step has ended
        int waitRetryMs = 20;     // how often a waiting frame looks at the room again
    };

    // `password` locks the port (see above); it must be 1 to 4 characters.
    SharePort(Room& room, ShareConfig config, std::optional<std::string> password, Options options,
              QObject* parent = nullptr);
    ~SharePort() override;

    static std::optional<std::string> CheckPassword(const std::string& password);

    // Listens on the configured address (or `port` instead of the configured one).
    bool Listen(std::string* error, std::optional<uint16_t> port = std::nullopt);
    uint16_t Port() const { return server_.serverPort(); }
    size_t ClientCount() const { return clients_.size(); }
    // Frames this port sent to the box for its clients.
    uint64_t Forwarded() const { return forwarded_; }

  private:
    struct Work {
        QPointer<ShareClient> client; // null: already answered, the box's reply is dropped
        Bytes frame;
    };

    void Accept();
    void Arrived(ShareClient& client, const Bytes& frame);
    void Handle(ShareClient& client, const Bytes& frame);
    bool AnswerAtOnce(ShareClient& client, const Bytes& frame);
    void Gone(ShareClient& client);
    void Drain(ShareClient& client);
    void Pump();
    void Replied(FrameId id, const Bytes& reply);
    void Deliver(ShareClient* client, const Bytes& reply);
    void LinkClosed();
    void EndTransfer();
    void NoteInModel(const Bytes& frame, const Bytes& reply);
    // The room learns the box's current preset from what a client's command changed.
    void NotePreset(uint8_t code, const Bytes& reply);
    Bytes BoxReply(uint8_t code, std::span<const uint8_t> payload = {}) const;

    Room& room_;
    ShareConfig config_;
    std::optional<std::string> password_; // 4 bytes, zero-padded
    Options options_;
    QTcpServer server_;
    std::set<ShareClient*> clients_;

    std::deque<Work> queue_;
    std::optional<Work> flight_;
    FrameId flightId_ = 0;
    uint64_t forwarded_ = 0;
    QTimer retry_;

    ShareCache cache_;
    std::set<uint8_t> sharedPending_; // shared polls queued or in flight
    std::map<uint8_t, std::vector<QPointer<ShareClient>>> joiners_;

    bool transferring_ = false;
    QPointer<ShareClient> owner_; // the client whose transfer runs
    bool changedBox_ = false;     // the transfer replaced the box's parameters
    QTimer transferIdle_;

    SimParams params_; // what a parameter command does to the box's image
};

} // namespace kv90::venue
