#include "cloud/ai/ai_backend_client.h"

#include "cloud/cloud_log.h"
#include "core/main_thread_check.h"

#include <algorithm>

namespace frambolt {

AIBackendClient::AIBackendClient(HttpClient& http, AIAccess access, QObject* parent)
    : QObject(parent), m_http(http), m_access(std::move(access))
{
}

void AIBackendClient::authorize(FramboltAIBackendCaller caller,
                                std::function<void(FramboltAIBackendCaller)> then)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const bool needsToken = caller.functionsBaseURL && !caller.trimmedUserID().isEmpty() &&
                            caller.trimmedIDToken().isEmpty();
    if (!needsToken || !m_access.currentIDToken) {
        then(std::move(caller));
        return;
    }
    QPointer<AIBackendClient> self(this);
    m_access.currentIDToken([self, caller = std::move(caller), then = std::move(then)](
                                std::expected<QString, QString> token) mutable {
        if (!self)
            return;
        // Without a token the caller is not signed in, and the feature says so.
        if (token)
            caller.idToken = *token;
        then(std::move(caller));
    });
}

void AIBackendClient::sendRequest(HttpRequest request, const QString& what, ServiceAddressHint hint,
                                  std::function<void(HttpResult)> then)
{
    if (m_waitCapMs > 0) {
        request.idleTimeoutMs = std::min(request.idleTimeoutMs, m_waitCapMs);
        request.totalTimeoutMs = request.totalTimeoutMs > 0
                                     ? std::min(request.totalTimeoutMs, m_waitCapMs)
                                     : m_waitCapMs;
    }
    qCInfo(lcCloud) << what << "request," << request.body.size() << "bytes, time-out"
                    << request.idleTimeoutMs / 1000 << "s";
    const QUrl url = request.url;
    m_http.send(request, [what, hint, url, then = std::move(then)](HttpResult result) {
        if (!result)
            result = std::unexpected(unreachableServiceError(result.error(), what, url, hint));
        then(std::move(result));
    });
}

void AIBackendClient::logFailure(const QString& what, const AIServiceFailure& failure)
{
    qCWarning(lcCloud) << what << "failed:" << failure.domain << failure.code;
}

} // namespace frambolt
