#pragma once

// Loopback servers and recorded bodies for the assistant client's tests: a cpp-httplib
// server on 127.0.0.1 speaking HTTP/1.1, replaying a body in pieces of a chosen size with a
// flush after each, so the client reads them as separate chunks.

#include "cloud/assistant/project_chat_types.h"
#include "support/fixtures.h"

#include <httplib.h>

#include <QFile>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace frambolt::test {

inline std::string assistantFixture(const QString& name)
{
    QFile file(fixturePath(QStringLiteral("assistant/") + name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return file.readAll().toStdString();
}

// A request the server saw.
struct SeenRequest {
    std::string path;
    std::string authorization;
    std::string body;
};

class AssistantLoopback {
public:
    AssistantLoopback()
    {
        server.set_keep_alive_max_count(1);
        m_port = server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~AssistantLoopback()
    {
        stopping = true;
        server.stop();
        m_thread.join();
    }

    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

    // Answers POST `path` with `status`, `contentType` and `body` sent in pieces of
    // `pieceSize` bytes (chunked transfer encoding).
    void replay(const std::string& path, int status, std::string contentType, std::string body,
                size_t pieceSize = 64)
    {
        server.Post(path, [this, status, contentType, body, pieceSize](
                              const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.status = status;
            auto offset = std::make_shared<size_t>(0);
            response.set_chunked_content_provider(
                contentType, [body, pieceSize, offset](size_t, httplib::DataSink& sink) {
                    if (*offset >= body.size()) {
                        sink.done();
                        return true;
                    }
                    const size_t n = std::min(pieceSize, body.size() - *offset);
                    const bool ok = sink.write(body.data() + *offset, n);
                    *offset += n;
                    return ok;
                });
        });
    }

    // Answers 404 with a small text body, as a missing function does.
    void missing(const std::string& path)
    {
        server.Post(path, [this](const httplib::Request& request, httplib::Response& response) {
            record(request);
            response.status = 404;
            response.set_content("Not Found", "text/plain");
        });
    }

    std::vector<SeenRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    size_t requestCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests.size();
    }

    void record(const httplib::Request& request)
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(
            {request.path, request.get_header_value("Authorization"), request.body});
    }

    httplib::Server server;
    std::atomic<bool> stopping{false};

private:
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<SeenRequest> m_requests;
};

} // namespace frambolt::test
