// The whole controller of one venue file: tokens, audit log, rooms, the HTTP API, the
// WebSocket stream and the MQTT bridge, made in that order and refused as a whole when any part
// cannot be had. kv90mixd runs one; tests run one in-process.
#pragma once

#include "model/Result.h"
#include "venue/ApiServer.h"
#include "venue/AuditLog.h"
#include "venue/EventStream.h"
#include "venue/MqttBridge.h"
#include "venue/Room.h"
#include "venue/SharePort.h"
#include "venue/TokenStore.h"
#include "venue/Venue.h"
#include "venue/VenueActions.h"
#include "venue/VenueConfig.h"

#include <map>
#include <memory>

namespace kv90::venue {

class VenueService {
  public:
    static Result<std::unique_ptr<VenueService>> Create(const VenueConfig& config,
                                                        Room::Options options);
    ~VenueService();

    // Listens (the port of the venue file, unless `port` is given) and starts linking rooms.
    bool Start(std::string* error, std::optional<uint16_t> port = std::nullopt);

    uint16_t Port() const { return server_->Port(); }
    Venue& Rooms() { return *venue_; }
    // Nothing when the venue file has no [mqtt] table.
    MqttBridge* Mqtt() { return mqtt_.get(); }
    // The shared box port of a room; null when it has none.
    SharePort* Share(const std::string& roomId) const;

  private:
    VenueService() = default;
    VenueConfig config_;
    TokenStore tokens_;
    std::unique_ptr<AuditLog> audit_;
    std::unique_ptr<Venue> venue_;
    std::unique_ptr<VenueActions> actions_;
    std::unique_ptr<ApiServer> server_;
    std::unique_ptr<EventStream> events_;
    std::unique_ptr<MqttBridge> mqtt_;
    std::map<std::string, std::unique_ptr<SharePort>> shares_; // by room id
};

} // namespace kv90::venue
