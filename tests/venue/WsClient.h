// A WebSocket client of the venue's event stream that keeps every message it gets.
#pragma once

#include "VenueTestKit.h"

#include <QNetworkRequest>
#include <QWebSocket>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kv90::venue::test {

struct WsClient {
    QWebSocket socket;
    std::vector<nlohmann::json> got;
    bool closed = false;

    WsClient(int port, const std::string& headerToken) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) {
            got.push_back(nlohmann::json::parse(t.toStdString()));
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        QNetworkRequest request(QUrl("ws://127.0.0.1:" + QString::number(port) + "/api/v1/ws"));
        if (!headerToken.empty())
            request.setRawHeader("Authorization", QByteArray("Bearer ") + headerToken.c_str());
        socket.open(request);
    }
    // Messages said before the socket is open would be dropped: wait for it first.
    void Say(const nlohmann::json& m) {
        test::WaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState || closed; },
                      8000);
        socket.sendTextMessage(QString::fromStdString(m.dump()));
    }
    // The first message of `type` (and `path`) from index `from` on.
    const nlohmann::json* Find(const std::string& type, const std::string& path = {},
                               size_t from = 0) const {
        for (size_t i = from; i < got.size(); ++i)
            if (got[i]["type"] == type && (path.empty() || got[i].value("path", "") == path))
                return &got[i];
        return nullptr;
    }
    bool WaitFor(const std::string& type, const std::string& path = {}) {
        return test::WaitFor([&] { return Find(type, path) != nullptr; }, 8000);
    }
    size_t Count(const std::string& type) const {
        return size_t(std::count_if(got.begin(), got.end(),
                                    [&](const nlohmann::json& m) { return m["type"] == type; }));
    }
};

} // namespace kv90::venue::test
