/*
 * Answers HTTP requests under /api/v1 by turning each path and method into one call on the venue's
 * actions and writing the result as JSON. A connection enters through a TCP server that counts its
 * bytes, then handleRequest sorts it: WebSocket upgrades are left alone, paths outside /api go to
 * the panel's files, and the rest must pass Authorize before Route picks the action. Every JSON
 * answer after that goes through Send, either at once or later from a callback. Listen has to
 * succeed before any request can arrive.
 */
#include "venue/ApiServer.h"

#include "venue/OpenApi.h"
#include "venue/PanelApi.h"
#include "venue/PanelFiles.h"

#include <QHttpServerRequest>
#include <QTcpServer>
#include <QUrlQuery>

namespace kv90::venue {

using nlohmann::ordered_json;

namespace {

// Room for the request line and headers on top of the body cap.
constexpr qint64 kHeaderAllowance = 16 * 1024;
constexpr const char* kReceived = "kv90mixdReceived";

// Counts what each connection sends before the HTTP parser sees it, so a request larger than
// the cap is answered 413 and closed instead of being read into memory whole.
class CappedTcpServer : public QTcpServer {
  public:
    // The limit is in bytes and covers request line, headers and body together, because the count
    // is taken before anything is parsed.
    CappedTcpServer(qint64 limit, QObject* parent) : QTcpServer(parent), limit_(limit) {}

  protected:
    // Overridden so that the socket gets its counting handler before the HTTP server ever sees it;
    // Qt calls slots in the order they were connected.
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        // Connected before the HTTP server's own handler, so it runs first.
        connect(socket, &QTcpSocket::readyRead, socket, [socket, limit = limit_] {
            // An unset property reads as 0, so a new connection starts from nothing. All of
            // bytesAvailable() is added on each signal, so the sum is right only while the HTTP
            // server's later handler empties the socket between signals.
            const qint64 total =
                socket->property(kReceived).toLongLong() + socket->bytesAvailable();
            // With a body cap of 65536 the limit is 81920: a total of exactly 81920 goes on to the
            // parser, 81921 is refused.
            socket->setProperty(kReceived, total);
            if (total <= limit) return;
            // Nobody reads this connection any more.
            QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            // The answer is put together by hand here, since the HTTP parser has been cut off from
            // this socket and will never produce a request to answer.
            const QByteArray body = QByteArray::fromStdString(
                VenueActions::Problem(413, "the request is too large").body.dump());
            socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: "
                          "application/problem+json\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closes only after the bytes written above have gone out, so the client can still
            // read the 413.
            socket->disconnectFromHost();
        });
        // Queues the socket for the HTTP server to pick up; a socket that is not queued here would
        // never be served.
        addPendingConnection(socket);
    }

  private:
    qint64 limit_;
};


// An absent parameter reads as empty and so counts as off, as does any other spelling: "raw=TRUE"
// or "raw=yes" is false.
bool Flag(const QUrlQuery& q, const char* name) {
    const QString v = q.queryItemValue(name);
    return v == "1" || v == "true";
}

} // namespace

// Both actions and tokens are kept as references, so they must outlive the server.
ApiServer::ApiServer(VenueActions& actions, const TokenStore& tokens, size_t maxBody,
                     QObject* parent)
    : QAbstractHttpServer(parent), actions_(actions), tokens_(tokens), maxBody_(maxBody) {}

// The host must be a numeric address, because QHostAddress does not look up names. On failure the
// TCP server is deleted and port_ keeps its former value.
bool ApiServer::Listen(const std::string& host, uint16_t port, std::string* error) {
    auto* server = new CappedTcpServer(qint64(maxBody_) + kHeaderAllowance, this);
    if (!server->listen(QHostAddress(QString::fromStdString(host)), port)) {
        if (error)
            *error = host + ":" + std::to_string(port) + ": " + server->errorString().toStdString();
        delete server;
        return false;
    }
    // Read back from the socket rather than copied from the argument, so that port 0 ends up as
    // the port really chosen.
    port_ = server->serverPort();
    bind(server);
    return true;
}

// The scheme is matched without regard to case and blanks around the token are dropped, so "BEARER
// abc " looks up "abc". A header with the scheme and nothing after it is refused. The event stream
// calls this too, for upgrades and for its auth messages.
std::optional<Caller> ApiServer::Authorize(const QByteArray& authorization) const {
    if (!tokens_.Enabled()) return Caller{"anonymous", Role::Installer};
    const QByteArray scheme = "bearer ";
    if (authorization.size() <= scheme.size() ||
        authorization.left(scheme.size()).toLower() != scheme)
        return std::nullopt;
    return tokens_.Find(authorization.mid(scheme.size()).trimmed().toStdString());
}

void ApiServer::Send(QTcpSocket* socket, const Answer& answer, const QString& instance,
                     const QByteArray& allow) {
    // An answer can come long after its request, when the client has gone; it is then dropped.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    ordered_json body = answer.body;
    const bool problem = answer.status >= 400;
    if (problem) body["instance"] = instance.toStdString();
    // Text that is not valid UTF-8 is replaced instead of making dump() throw. Content-Length
    // below must be the size of this final text in bytes.
    const QByteArray text = QByteArray::fromStdString(
        body.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(answer.status) + " " + StatusTitle(answer.status) +
        "\r\nContent-Type: " + (problem ? "application/problem+json" : "application/json") +
        "\r\nCache-Control: no-store\r\nContent-Length: " + QByteArray::number(text.size()) +
        "\r\n";
    // HTTP requires a 401 to name the scheme the client should use.
    if (answer.status == 401) head += "WWW-Authenticate: Bearer realm=\"kv90mixd\"\r\n";
    if (!allow.isEmpty()) head += "Allow: " + allow + "\r\n";
    socket->write(head + "\r\n" + text);
}

bool ApiServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // The request has been read in full, so the count starts again. Without this, many small
    // requests on one kept-open connection would add up to the cap and be refused.
    socket->setProperty(kReceived, qint64(0));
    // The server hands a WebSocket upgrade to the event stream after this returns; the stream
    // checks its path and token. Nothing may be written here.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) return true;
    // Only "/api" itself and paths below it need a token: "/apix" is looked up among the panel's
    // files.
    const QString path = request.url().path();
    // The front-desk panel's files are public; everything under /api/ needs a token.
    if (path != "/api" && !path.startsWith("/api/")) {
        using Method = QHttpServerRequest::Method;
        PanelFiles::Serve(path, request.method() == Method::Get, request.method() == Method::Head,
                          socket);
        return true;
    }
    const auto caller = Authorize(request.value("authorization"));
    if (!caller) {
        // Tells a client that sent no header apart from one whose header was not accepted; both
        // get a 401.
        const bool given = !request.value("authorization").isEmpty();
        Send(socket,
             VenueActions::Problem(401, given ? "the token is not known"
                                              : "give a token: Authorization: Bearer TOKEN"),
             path);
        return true;
    }
    Route(request, *caller, socket);
    return true;
}

void ApiServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    Send(socket, VenueActions::Problem(404, "no such resource"), request.url().path());
}

// Matches on the number of path parts as well as their names, so /api/v1/rooms/r1/params has five
// parts with id "r1" and action "params". Empty parts are skipped, which makes a trailing slash
// harmless. In each branch the method is checked before the body is parsed, and whatever matches
// no branch falls through to the 404 at the end.
void ApiServer::Route(const QHttpServerRequest& request, const Caller& caller, QTcpSocket* socket) {
    using Method = QHttpServerRequest::Method;
    const QString path = request.url().path();
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    const QUrlQuery query = request.query();
    const Method method = request.method();
    // Becomes null when the socket is deleted, which is how a late reply learns that its client is
    // gone.
    QPointer<QTcpSocket> client(socket);
    // Captures copies, because the actions may call it after Route has returned. The two lambdas
    // below capture by reference and may only be used inside Route.
    auto reply = [client, path](Answer a) { Send(client, a, path); };
    auto wrongMethod = [&](const QByteArray& allow) {
        Send(socket, VenueActions::Problem(405, "use " + allow.toStdString()), path, allow);
    };
    // The body of a change; a body that is no JSON is refused before anything else.
    auto body = [&](ordered_json& out) {
        // With exceptions turned off, bad JSON comes back as a discarded value. On false the 400
        // has already been sent, so the caller must simply return.
        out = ordered_json::parse(request.body().toStdString(), nullptr, false);
        if (out.is_discarded() || !out.is_object()) {
            Send(socket, VenueActions::Problem(400, "the body is no JSON object"), path);
            return false;
        }
        return true;
    };

    if (parts.size() < 3 || parts[0] != "api" || parts[1] != "v1")
        return Send(socket, VenueActions::Problem(404, "no such resource"), path);
    const QString what = parts[2];
    // Both id and action stay empty on shorter paths; the part counts below decide whether they
    // are used.
    const std::string id = parts.size() > 3 ? parts[3].toStdString() : std::string();
    const QString action = parts.size() > 4 ? parts[4] : QString();

    if (parts.size() == 3 && what == "openapi.json") {
        if (method != Method::Get) return wrongMethod("GET");
        return reply({200, OpenApiDocument()});
    }
    if (parts.size() == 3 && what == "me") {
        if (method != Method::Get) return wrongMethod("GET");
        return reply(CallerAnswer(caller, actions_.StaffPaths()));
    }
    if (what == "rooms" && parts.size() == 6 && action == "curves") {
        if (method != Method::Get) return wrongMethod("GET");
        return reply(CurveAnswer(actions_.Rooms(), id, parts[5].toStdString(),
                                 query.queryItemValue("points")));
    }
    if (what == "rooms" && parts.size() == 3) {
        if (method != Method::Get) return wrongMethod("GET");
        return reply(actions_.ListRooms());
    }
    if (what == "rooms" && parts.size() == 4) {
        if (method != Method::Get) return wrongMethod("GET");
        return reply(actions_.GetRoom(id));
    }
    if (what == "rooms" && parts.size() == 5) {
        ordered_json b;
        if (action == "params") {
            if (method == Method::Get) {
                std::vector<std::string> patterns;
                // The parameter may be repeated: "path=a&path=b" gives two patterns, and none
                // gives an empty list. Full decoding lets a pattern contain escaped characters
                // such as %2F.
                for (const QString& p : query.allQueryItemValues("path", QUrl::FullyDecoded))
                    patterns.push_back(p.toStdString());
                return reply(actions_.GetParams(id, patterns, Flag(query, "raw")));
            }
            if (method != Method::Patch) return wrongMethod("GET, PATCH");
            if (!body(b)) return;
            return actions_.SetParams(caller, id, b, Flag(query, "raw"), reply);
        }
        if (action == "recall" || action == "store") {
            if (method != Method::Post) return wrongMethod("POST");
            if (!body(b)) return;
            if (action == "recall") return actions_.Recall(caller, id, b, reply);
            return actions_.Store(caller, id, b, reply);
        }
        if (action == "levels") {
            if (method != Method::Get) return wrongMethod("GET");
            return actions_.GetLevels(id, reply);
        }
    }
    if (what == "groups" && parts.size() == 3) {
        if (method != Method::Get) return wrongMethod("GET");
        return reply(actions_.ListGroups());
    }
    if (what == "groups" && parts.size() == 5 && action == "params") {
        if (method != Method::Post) return wrongMethod("POST");
        ordered_json b;
        if (!body(b)) return;
        return actions_.SetGroup(caller, id, b, Flag(query, "raw"), reply);
    }
    // Also reached by a known room or group path with an unknown action, such as
    // /api/v1/rooms/r1/other.
    Send(socket, VenueActions::Problem(404, "no such resource"), path);
}

} // namespace kv90::venue
