#pragma once

#include "cloud/http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace frambolt::test {

// A finished exchange with this status and body, as a client's reply decoder receives it.
inline HttpResult httpReply(int status, const QByteArray& body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 15'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Captures the one result of an asynchronous call: `Await<R> a; call(a.callback()); a.wait()`.
template <class R>
class Await {
public:
    std::function<void(R)> callback()
    {
        return [this](R result) { m_result.emplace(std::move(result)); };
    }
    R& wait(int timeoutMs = 15'000)
    {
        if (!waitUntil([this] { return m_result.has_value(); }, timeoutMs))
            throw std::runtime_error("no result in time");
        return *m_result;
    }

private:
    std::optional<R> m_result;
};

} // namespace frambolt::test
