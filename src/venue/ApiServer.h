// The HTTP side of the venue controller: /api/v1 as JSON, every request with a bearer token
// (unless the service runs without tokens on loopback), request bodies capped, errors as
// application/problem+json. Routes hand the work to VenueActions; answers that wait for a
// box are written when the box has answered, if the client is still there.
#pragma once

#include "venue/TokenStore.h"
#include "venue/VenueActions.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <optional>
#include <string>

namespace kv90::venue {

class ApiServer : public QAbstractHttpServer {
    Q_OBJECT
  public:
    ApiServer(VenueActions& actions, const TokenStore& tokens, size_t maxBody,
              QObject* parent = nullptr);

    // Listens on host:port (0 picks a free port); false with the reason on failure.
    bool Listen(const std::string& host, uint16_t port, std::string* error);
    uint16_t Port() const { return port_; }

    // The caller a request's "Authorization: Bearer ..." names; without tokens, an installer.
    std::optional<Caller> Authorize(const QByteArray& authorization) const;
    const TokenStore& Tokens() const { return tokens_; }

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    void Route(const QHttpServerRequest& request, const Caller& caller, QTcpSocket* socket);
    static void Send(QTcpSocket* socket, const Answer& answer, const QString& instance,
                     const QByteArray& allow = {});

    VenueActions& actions_;
    const TokenStore& tokens_;
    size_t maxBody_;
    uint16_t port_ = 0;
};

} // namespace kv90::venue
