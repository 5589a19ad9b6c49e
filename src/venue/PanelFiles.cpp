/*
 * Serves the panel's files from the program's Qt resources straight onto a socket. Serve looks the
 * path up with Find, chooses the status and lets Write put the whole response together, so the
 * security headers go out with errors too. Nothing is kept between requests.
 */
#include "venue/PanelFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

namespace kv90::venue {

namespace {

// The page may load only its own files and talk only to this server; nothing may frame it.
constexpr const char* kSecurityHeaders =
    "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
    "img-src 'self' data:; connect-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'\r\n"
    "X-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n"
    "X-Frame-Options: DENY\r\n";

// nosniff forbids the browser to guess, so a script or style sent with the fallback type would not
// be used: a new kind of file needs its line here.
QByteArray TypeOf(const QString& name) {
    if (name.endsWith(".html")) return "text/html; charset=utf-8";
    if (name.endsWith(".js")) return "text/javascript; charset=utf-8";
    if (name.endsWith(".css")) return "text/css; charset=utf-8";
    if (name.endsWith(".svg")) return "image/svg+xml";
    return "application/octet-stream";
}

// `extra` holds complete header lines, each with its own line end, because the blank line that
// ends the headers follows directly. A missing or closed socket drops the answer silently.
void Write(QTcpSocket* socket, const QByteArray& status, const QByteArray& type,
           const QByteArray& body, bool head, const QByteArray& extra = {}) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    // Content-Length gives the body's size for a HEAD request too, as HTTP has it describe what
    // GET would send. no-cache lets a browser store the file but makes it ask again before using
    // it.
    QByteArray out = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                     "\r\nContent-Length: " + QByteArray::number(body.size()) +
                     "\r\nCache-Control: no-cache\r\n" + kSecurityHeaders + extra + "\r\n";
    if (!head) out += body;
    socket->write(out);
}

} // namespace

std::optional<PanelFile> PanelFiles::Find(const QString& urlPath) {
    // One dot, lower case: app.js passes, while App.js, app.min.js and js/app.js do not. A file
    // added to the folder must fit this pattern to be found.
    static const QRegularExpression plainName("^[a-z0-9-]+\\.[a-z]+$");
    // For "/" this leaves an empty name, which the next line replaces.
    QString name = urlPath.mid(1);
    if (urlPath == "/" || urlPath == "/index.html") name = "index.html";
    // Only plain names of this folder: no way up or sideways into other resources.
    if (!urlPath.startsWith('/') || !plainName.match(name).hasMatch()) return std::nullopt;
    QFile file(":/kv90mix/panel/" + name);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return PanelFile{file.readAll(), TypeOf(name)};
}

void PanelFiles::Serve(const QString& urlPath, bool get, bool head, QTcpSocket* socket) {
    const auto file = Find(urlPath);
    // The lookup comes before the method check, so a POST to an unknown path gets 404 and one to a
    // real file gets 405.
    if (!file)
        return Write(socket, "404 Not Found", "text/plain; charset=utf-8", "no such page\n", head);
    if (!get && !head)
        return Write(socket, "405 Method Not Allowed", "text/plain; charset=utf-8", "use GET\n",
                     false, "Allow: GET, HEAD\r\n");
    Write(socket, "200 OK", file->type, file->body, head);
}

} // namespace kv90::venue
