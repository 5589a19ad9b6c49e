#include "venue/SharePort.h"

#include "link/NetworkAddress.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace kv90::venue {

namespace {

uint8_t CodeOf(const Bytes& frame) {
    return frame[5];
}

std::span<const uint8_t> PayloadOf(const Bytes& frame) {
    return {frame.data() + 6, size_t(frame[4]) - 1};
}

// The first frames of the whole-box transfers: the unit read (from the preset table on),
// a read of all parameters, a backup, a restore, a factory default, a preset store or
// recall.
bool StartsTransfer(const Bytes& frame) {
    switch (CodeOf(frame)) {
    case Cmd::ReadParamBlock:
        return PayloadOf(frame).empty() || PayloadOf(frame)[0] == 0;
    case Cmd::PresetTable:
    case Code::ReadEeprom:
    case Cmd::SelectPreset:
    case Cmd::ReadPresetBlock:
    case Cmd::FactoryDefault:
    case Code::WriteEeprom:
    case Code::Download:
    case Code::PresetName:
    case Cmd::StorePreset:
    case Cmd::RecallPreset:
        return true;
    default:
        return false;
    }
}

// What a transfer's client sends next while it runs; anything else means it has ended.
bool ContinuesTransfer(const Bytes& frame) {
    switch (CodeOf(frame)) {
    case Cmd::ReadParamBlock:
    case Cmd::CurrentPreset:
    case Cmd::PresetName:
    case Cmd::LockStatus:
    case Code::PassSubmit:
    case Cmd::ModuleIp:
    case Code::McuReset:
        return true;
    default:
        return StartsTransfer(frame);
    }
}

// The transfer's last step: the last parameter block, the restart after a restore.
bool EndsTransfer(const Bytes& frame) {
    const uint8_t code = CodeOf(frame);
    if (code == Code::McuReset) return true;
    return code == Cmd::ReadParamBlock && !PayloadOf(frame).empty() && PayloadOf(frame)[0] >= 31;
}

// Commands after which the box's parameters are not what the room's model holds.
bool ReplacesParameters(uint8_t code) {
    return code == Cmd::RecallPreset || code == Cmd::FactoryDefault || code == Code::Download ||
           code == Code::WriteEeprom || code == Code::McuReset;
}

// What a locked box still answers (the rest it acknowledges without doing).
bool AllowedWhileLocked(uint8_t code) {
    switch (code) {
    case Cmd::Poll:
    case Cmd::Presence:
    case Cmd::Release:
    case Cmd::Status:
    case Cmd::LockStatus:
    case Code::PassSubmit:
    case Cmd::Levels:
    case Cmd::Identification:
        return true;
    default:
        return false;
    }
}

std::string PasswordBytes(std::span<const uint8_t> p) {
    std::string pw(4, '\0');
    for (size_t i = 0; i < 4 && i < p.size(); ++i)
        pw[i] = char(p[i]);
    return pw;
}

} // namespace

SharePort::SharePort(Room& room, ShareConfig config, std::optional<std::string> password,
                     Options options, QObject* parent)
    : QObject(parent), room_(room), config_(std::move(config)), options_(options) {
    if (password) {
        password_ = std::string(4, '\0');
        password_->replace(0, password->size(), *password);
    }
    connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { Pump(); });
    transferIdle_.setSingleShot(true);
    connect(&transferIdle_, &QTimer::timeout, this, [this] { EndTransfer(); });
    room_.Tap().SetHooks({
        .reply = [this](FrameId id, const Bytes& reply) { Replied(id, reply); },
        .heard = [this](const Bytes& reply) { cache_.Note(reply, ShareCache::Clock::now()); },
        .closed = [this] { QTimer::singleShot(0, this, [this] { LinkClosed(); }); },
    });
    connect(&room_, &Room::stateChanged, this, [this] { Pump(); });
}

SharePort::~SharePort() {
    room_.Tap().SetHooks({});
    if (transferring_) room_.HoldJobs(false);
    server_.close();
    for (ShareClient* c : std::set(clients_))
        delete c;
}

std::optional<std::string> SharePort::CheckPassword(const std::string& password) {
    if (password.empty() || password.size() > 4)
        return "the share password must be 1 to 4 characters (the box's unlock carries four)";
    return std::nullopt;
}

bool SharePort::Listen(std::string* error, std::optional<uint16_t> port) {
    if (server_.listen(QHostAddress(QString::fromStdString(config_.host)),
                       port.value_or(config_.port)))
        return true;
    if (error)
        *error = "room " + room_.Id() + ": share port " + config_.host + ":" +
                 std::to_string(port.value_or(config_.port)) + ": " +
                 server_.errorString().toStdString();
    return false;
}

void SharePort::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto* client = new ShareClient(
            socket, options_.limits, password_.has_value(),
            [this](ShareClient& c, const Bytes& f) { Arrived(c, f); },
            [this](ShareClient& c) { Gone(c); }, this);
        clients_.insert(client);
    }
}

void SharePort::Arrived(ShareClient& client, const Bytes& frame) {
    if (client.awaited) {
        // A transport resends the frame it waits on; the box's one answer serves both.
        if (frame == *client.awaited) return;
        client.queued.push_back(frame);
        return;
    }
    Handle(client, frame);
}

void SharePort::Drain(ShareClient& client) {
    while (!client.Closing() && !client.awaited && !client.queued.empty()) {
        const Bytes next = std::move(client.queued.front());
        client.queued.pop_front();
        Handle(client, next);
    }
}

void SharePort::Handle(ShareClient& client, const Bytes& frame) {
    if (transferring_ && owner_ == &client && !ContinuesTransfer(frame)) EndTransfer();
    if (AnswerAtOnce(client, frame)) return;
    const uint8_t code = CodeOf(frame);
    if (ShareCache::IsSharedQuery(code)) {
        if (sharedPending_.count(code)) {
            client.awaited = frame;
            joiners_[code].push_back(&client);
            return;
        }
        sharedPending_.insert(code);
    } else if (transferring_ && owner_ != &client && SimParams::IsParameterCode(code)) {
        // The box acknowledges a parameter without data: the edit goes once the transfer has.
        client.Send(BoxReply(Reply::Ack));
        queue_.push_back({nullptr, frame});
        return;
    }
    client.awaited = frame;
    queue_.push_back({&client, frame});
    Pump();
}

bool SharePort::AnswerAtOnce(ShareClient& client, const Bytes& frame) {
    const uint8_t code = CodeOf(frame);
    const uint8_t destination = frame[3];
    const bool moduleCode = code == Cmd::ModuleIp || code == Cmd::SetModuleIp;
    // What the box does not answer goes nowhere: broadcasts, other addresses, the release.
    if (destination == Address::Broadcast || code == Cmd::Release) return true;
    if (destination != Address::Box && !(destination == Address::NetworkModule && moduleCode))
        return true;
    if (client.locked && !AllowedWhileLocked(code)) {
        client.Send(BoxReply(Reply::Ack));
        return true;
    }
    const bool linked = room_.State() == RoomState::Linked;
    switch (code) {
    case Cmd::Presence:
        if (!linked) return false;
        client.Send(BoxReply(Reply::Presence));
        return true;
    case Cmd::Identification: {
        if (!linked) return false;
        const std::string& id = room_.Identification();
        client.Send(BoxReply(Reply::Identification,
                             {reinterpret_cast<const uint8_t*>(id.data()), id.size()}));
        return true;
    }
    case Cmd::LockStatus: {
        const uint8_t status[6] = {0, 0, 0, 0, 0, uint8_t(client.locked ? 1 : 0)};
        client.Send(BoxReply(Reply::LockStatus, status));
        return true;
    }
    case Code::PassSubmit: {
        const auto p = PayloadOf(frame);
        if (p.size() < 5) {
            client.Send(BoxReply(Reply::Ack));
            return true;
        }
        const bool ok = !password_ || PasswordBytes(p.subspan(1)) == *password_;
        const uint8_t result[2] = {p[0], uint8_t(ok ? 1 : 0)};
        client.Send(BoxReply(Reply::PassResult, result));
        if (ok) {
            client.locked = false;
        } else if (++client.failedUnlocks >= 3) {
            client.Close();
        }
        return true;
    }
    case Code::SetLock:
        client.Send(BoxReply(Reply::Ack));
        return true;
    default:
        break;
    }
    if (ShareCache::IsSharedQuery(code)) {
        // While another client's transfer runs any earlier answer does: the poll keeps the
        // client's link up and must not wait.
        const bool waiting = transferring_ && owner_ != &client;
        const auto age = std::chrono::milliseconds(options_.sharedFreshMs);
        if (const Bytes* r = cache_.Find(code, ShareCache::Clock::now(),
                                         waiting ? std::nullopt : std::optional(age))) {
            client.Send(*r);
            return true;
        }
    }
    return false;
}

void SharePort::Pump() {
    while (!flight_ && !queue_.empty()) {
        if (room_.State() != RoomState::Linked || room_.SequenceRunning() || !room_.Tap().Open()) {
            if (!retry_.isActive()) retry_.start(options_.waitRetryMs);
            return;
        }
        auto it = queue_.begin();
        if (transferring_) {
            while (it != queue_.end() && it->client != owner_)
                ++it;
            if (it == queue_.end()) return; // the transfer's next step has not come yet
        }
        Work work = std::move(*it);
        queue_.erase(it);
        if (!transferring_ && work.client && StartsTransfer(work.frame)) {
            transferring_ = true;
            owner_ = work.client;
            changedBox_ = false;
            room_.HoldJobs(true);
        }
        const FrameId id = room_.Tap().SendShared(work.frame);
        if (id == 0) {
            queue_.push_front(std::move(work));
            if (!retry_.isActive()) retry_.start(options_.waitRetryMs);
            return;
        }
        ++forwarded_;
        transferIdle_.stop();
        flight_ = std::move(work);
        flightId_ = id;
    }
}

void SharePort::Replied(FrameId id, const Bytes& reply) {
    if (!flight_ || id != flightId_) return;
    Work work = std::move(*flight_);
    flight_.reset();
    flightId_ = 0;
    NoteInModel(work.frame, reply);
    const uint8_t code = CodeOf(work.frame);
    NotePreset(code, reply);
    if (transferring_ && work.client == owner_) {
        changedBox_ = changedBox_ || ReplacesParameters(code);
        if (EndsTransfer(work.frame))
            EndTransfer();
        else
            transferIdle_.start(options_.transferIdleMs);
    }
    if (ShareCache::IsSharedQuery(code)) {
        sharedPending_.erase(code);
        for (QPointer<ShareClient>& j : std::exchange(joiners_[code], {}))
            if (j) Deliver(j, reply);
    }
    if (work.client) Deliver(work.client, reply);
    // Deliver may have queued more.
    QTimer::singleShot(0, this, [this] { Pump(); });
}

void SharePort::Deliver(ShareClient* client, const Bytes& reply) {
    client->Send(reply);
    Drain(*client);
}

void SharePort::NoteInModel(const Bytes& frame, const Bytes& reply) {
    const uint8_t code = CodeOf(frame);
    if (reply.size() < kFrameOverhead || reply[5] != Reply::Ack ||
        !SimParams::IsParameterCode(code) || frame[3] != Address::Box)
        return;
    params_.Image() = room_.Model().image;
    params_.Apply(code, PayloadOf(frame));
    room_.TakeBoxImage(params_.Image());
}

void SharePort::NotePreset(uint8_t code, const Bytes& reply) {
    if (reply.size() < kFrameOverhead) return;
    if (reply[5] == Reply::CurrentPreset && reply[4] >= 2) {
        room_.TakeCurrentPreset(reply[6]);
    } else if (reply[5] == Reply::Ack && (code == Cmd::RecallPreset || code == Cmd::StorePreset)) {
        // The box knows which preset it now runs (a recall of an empty slot changes nothing):
        // it is asked once the client's transfer is over, and the room takes its answer.
        queue_.push_back(
            {nullptr, EncodeFrameBytes(Address::Editor, Address::Box, Cmd::CurrentPreset, {})});
    }
}

void SharePort::EndTransfer() {
    if (!transferring_) return;
    transferring_ = false;
    transferIdle_.stop();
    owner_ = nullptr;
    room_.HoldJobs(false);
    // The room reads the box again after what replaced its parameters (a restore is followed
    // by a restart, after which the room links and reads anew).
    if (std::exchange(changedBox_, false) && room_.State() == RoomState::Linked)
        room_.Apply({}, true, [](const std::optional<RoomProblem>&) {});
    QTimer::singleShot(0, this, [this] { Pump(); });
}

void SharePort::Gone(ShareClient& client) {
    clients_.erase(&client);
    // A shared poll it asked for still goes, for those who joined it; the rest of its frames
    // are dropped.
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->client != &client) {
            ++it;
        } else if (ShareCache::IsSharedQuery(CodeOf(it->frame))) {
            (it++)->client = nullptr;
        } else {
            it = queue_.erase(it);
        }
    }
    for (auto& [code, list] : joiners_)
        std::erase_if(list, [&](const QPointer<ShareClient>& j) { return j == &client; });
    if (flight_ && flight_->client == &client) flight_->client = nullptr;
    if (transferring_ && owner_ == &client) EndTransfer();
}

void SharePort::LinkClosed() {
    // The box went away under every client: each sees its link end, as with the box itself.
    // Edits already acknowledged stay queued for the next link.
    flight_.reset();
    flightId_ = 0;
    sharedPending_.clear();
    joiners_.clear();
    cache_.Clear();
    changedBox_ = false;
    EndTransfer();
    std::erase_if(queue_, [](const Work& w) { return !w.client.isNull(); });
    for (ShareClient* c : std::set(clients_))
        c->Close();
}

Bytes SharePort::BoxReply(uint8_t code, std::span<const uint8_t> payload) const {
    return EncodeFrameBytes(Address::Box, Address::Editor, code, payload);
}

} // namespace kv90::venue
