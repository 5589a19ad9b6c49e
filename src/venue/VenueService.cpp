/*
 * Builds the controller of one venue and takes it down in a chosen order. Create makes the parts
 * one by one, handing the earlier ones to the later by reference, and the first failure returns an
 * error and drops the half-built object. Start then opens the API port, the bridge and the share
 * ports, and sets the rooms going last.
 */
#include "venue/VenueService.h"

namespace kv90::venue {

Result<std::unique_ptr<VenueService>> VenueService::Create(const VenueConfig& config,
                                                           Room::Options options) {
    using R = Result<std::unique_ptr<VenueService>>;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<VenueService> s(new VenueService);
    s->config_ = config;
    if (!config.service.tokens.empty()) {
        auto tokens = TokenStore::Load(config.service.tokens);
        if (!tokens) return R::Fail(tokens.error());
        s->tokens_ = std::move(tokens.value());
    } else if (!IsLoopbackListen(config.service.listenHost)) {
        return R::Fail("listening beyond loopback needs a token file (service.tokens)");
    }
    auto audit = AuditLog::Open(config.service.audit);
    if (!audit) return R::Fail("audit log: " + audit.error());
    s->audit_ = std::move(audit.value());
    // The venue file's reconnect times replace those the caller passed, so they must be set before
    // Venue::Create receives the options.
    options.reconnectMinMs = config.service.reconnectMinMs;
    options.reconnectMaxMs = config.service.reconnectMaxMs;
    auto venue = Venue::Create(config, options);
    if (!venue) return R::Fail(venue.error());
    s->venue_ = std::move(venue.value());
    s->actions_ = std::make_unique<VenueActions>(*s->venue_, *s->audit_, config.service.staffPaths);
    s->server_ = std::make_unique<ApiServer>(*s->actions_, s->tokens_, config.service.maxBody);
    s->events_ = std::make_unique<EventStream>(*s->server_, *s->actions_, config.service.maxBody);
    if (config.mqtt) {
        auto mqtt = MqttBridge::Create(*config.mqtt, *s->venue_, *s->actions_);
        if (!mqtt) return R::Fail(mqtt.error());
        s->mqtt_ = std::move(mqtt.value());
    }
    for (const RoomConfig& rc : config.rooms) {
        if (!rc.share) continue;
        const std::string who = "room " + rc.id + ": share: ";
        auto password = LoadSecret(who, rc.share->passwordEnv, rc.share->passwordFile);
        if (!password) return R::Fail(password.error());
        // Without a password the check is skipped, and the empty optional is handed to the
        // SharePort as it is.
        if (password.value())
            if (auto bad = SharePort::CheckPassword(*password.value())) return R::Fail(who + *bad);
        s->shares_[rc.id] = std::make_unique<SharePort>(*s->venue_->Find(rc.id), *rc.share,
                                                        password.value(), SharePort::Options{});
    }
    return s;
}

VenueService::~VenueService() {
    // The servers first: no request may reach a room that is going away.
    mqtt_.reset();
    shares_.clear();
    events_.reset();
    // actions_, venue_ and audit_ follow by reverse order of declaration, so moving these fields
    // in the header changes the teardown.
    server_.reset();
}

// The first listener that fails ends the start, before any room is started.
bool VenueService::Start(std::string* error, std::optional<uint16_t> port) {
    if (!server_->Listen(config_.service.listenHost, port.value_or(config_.service.listenPort),
                         error))
        return false;
    if (mqtt_ && !mqtt_->Start(error)) return false;
    for (auto& [id, share] : shares_)
        if (!share->Listen(error)) return false;
    venue_->Start();
    return true;
}

SharePort* VenueService::Share(const std::string& roomId) const {
    auto it = shares_.find(roomId);
    return it == shares_.end() ? nullptr : it->second.get();
}

} // namespace kv90::venue
