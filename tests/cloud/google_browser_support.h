#pragma once

// A scripted browser for the Google sign-in tests: real HTTP requests made on a thread of
// their own (the listener under test runs in the main thread's event loop, which the test
// keeps turning while it waits).

#include "cloud/google_sign_in.h"

#include "cloud_test_support.h"

#include <httplib.h>

#include <QUrl>

#include <future>
#include <optional>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace frambolt::test {

struct BrowserReply {
    bool connected = false; // false: the connection was refused or failed
    int status = 0;
    std::string body;
    std::string location; // the address of the last request, after redirects
};

// GET `url` (http only) off the main thread and wait for the reply while the main loop runs.
inline BrowserReply browse(const QUrl& url, bool followRedirects = false,
                           const std::string& method = "GET")
{
    auto future = std::async(std::launch::async, [=] {
        httplib::Client client(url.host().toStdString(), url.port(80));
        client.set_connection_timeout(5);
        client.set_read_timeout(15);
        client.set_follow_location(followRedirects);
        client.set_url_encode(false); // send the address as given, as a browser does
        const std::string target =
            url.path(QUrl::FullyEncoded).toStdString() +
            (url.hasQuery() ? "?" + url.query(QUrl::FullyEncoded).toStdString() : "");
        BrowserReply reply;
        auto result = method == "POST" ? client.Post(target, "", "text/plain") : client.Get(target);
        if (!result)
            return reply;
        reply.connected = true;
        reply.status = result->status;
        reply.body = result->body;
        reply.location = result->location;
        return reply;
    });
    waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
              30'000);
    return future.get();
}

// Sends raw bytes on a new connection and returns what comes back before the server closes.
inline std::optional<std::string> sendRaw(quint16 port, const std::string& bytes)
{
    auto future = std::async(std::launch::async, [=]() -> std::optional<std::string> {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            return std::nullopt;
        }
        timeval timeout{15, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += std::size_t(n);
        }
        std::string answer;
        char buffer[4096];
        for (;;) {
            const auto n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            answer.append(buffer, std::size_t(n));
        }
        ::close(fd);
        return answer;
    });
    waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
              30'000);
    return future.get();
}

// Whether a connection to the loopback port is refused (nobody listens).
inline bool refusesConnections(quint16 port)
{
    return !browse(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))).connected;
}

// Records what Google sign-in shows; `onOpen` plays the browser for each opened address.
class ScriptedPresenter final : public GoogleSignInPresenter {
public:
    bool openBrowser(const QUrl& url) override
    {
        opened.push_back(url);
        if (!browserAvailable)
            return false;
        if (onOpen) {
            // A browser runs on its own, after the call that started it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [this, url] { onOpen(url); }, Qt::QueuedConnection);
        }
        return true;
    }
    void waitingForBrowser(std::function<void()> cancelAction) override
    {
        ++waitingShown;
        cancel = std::move(cancelAction);
    }
    void finished() override { ++finishedCount; }

    bool browserAvailable = true;
    std::function<void(const QUrl&)> onOpen;
    std::vector<QUrl> opened;
    int waitingShown = 0;
    int finishedCount = 0;
    std::function<void()> cancel;
};

} // namespace frambolt::test
