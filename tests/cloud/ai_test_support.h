#pragma once

// Shared pieces of the AI client tests: the loopback server, a caller signed in to it, the
// media probe as duration probe, and awaiting one callback.

#include "cloud/ai/ai_backend_request.h"
#include "cloud/ai/audio_upload.h"
#include "cloud_test_support.h"
#include "media/media_probe.h"
#include "support/fake_ai_server.h"

#include <QUrl>

namespace frambolt::test {

inline AudioDurationProbe mediaDurationProbe()
{
    return [](const QString& path) -> std::optional<double> {
        auto info = MediaProbe::probe(path);
        if (!info)
            return std::nullopt;
        return info->durationSeconds;
    };
}

inline FramboltAIBackendCaller signedInCaller(const FakeAIServer& server)
{
    return {QUrl(server.functionsBaseURL()), QStringLiteral(" user-1 \n"),
            QStringLiteral("id-token-1")};
}

// Runs `start(callback)` and waits for the one result.
template <class T, class Start>
AIResult<T> awaitResult(Start start, int timeoutMs = 20'000)
{
    Await<AIResult<T>> await;
    start(await.callback());
    return await.wait(timeoutMs);
}

} // namespace frambolt::test
