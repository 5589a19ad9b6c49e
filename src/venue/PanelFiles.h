// The front-desk panel's static files (a page, its script and style), built into the program
// so the page served always matches the API it talks to. They hold no secrets and are served
// without a token: the page asks for one and sends it with every API request.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QTcpSocket;

namespace kv90::venue {

struct PanelFile {
    QByteArray body;
    QByteArray type; // Content-Type
};

class PanelFiles {
  public:
    // The file a URL path names ("/" is the page); nothing for any other path.
    static std::optional<PanelFile> Find(const QString& urlPath);
    // Answers a request outside /api/ with its file, 404 or 405; `head` leaves the body out.
    static void Serve(const QString& urlPath, bool get, bool head, QTcpSocket* socket);
};

} // namespace kv90::venue
