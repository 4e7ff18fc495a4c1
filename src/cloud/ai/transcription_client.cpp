#include "cloud/ai/transcription_client.h"

#include "cloud/ai/transcription_reply.h"
#include "cloud/ai/worker_task.h"
#include "cloud/cloud_log.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Bounds the whole exchange, however steadily the bytes move.
constexpr double transcriptionWholeCallSeconds = 1200;

} // namespace

QString description(OpenAICaptionServiceError error)
{
    switch (error) {
    case OpenAICaptionServiceError::authenticationRequired:
        return QStringLiteral("Sign in to Frambolt to generate captions with Frambolt AI.");
    case OpenAICaptionServiceError::invalidResponse:
        return QStringLiteral("Frambolt AI returned an invalid transcription response.");
    case OpenAICaptionServiceError::invalidCaptionResponse:
        return QStringLiteral("Frambolt AI returned captions in an invalid format.");
    case OpenAICaptionServiceError::cloudProjectRequired:
        return QString::fromLatin1(framboltAINeedsCloudProjectMessage);
    }
    return {};
}

AIServiceFailure failure(OpenAICaptionServiceError error)
{
    return {AIServiceFailure::Kind::service, QStringLiteral("OpenAICaptionServiceError"),
            int(error), description(error)};
}

namespace CaptionTranscription {

double timeoutInterval(std::optional<double> durationSeconds)
{
    double seconds = 90;
    if (durationSeconds && std::isfinite(*durationSeconds))
        seconds = 1.25 * std::max(*durationSeconds, 0.0) + 90;
    return std::clamp(seconds, 180.0, 900.0);
}

nlohmann::json requestBody(const QByteArray& audioDataURL, const QString& userID,
                           const QString& extraInstructions)
{
    nlohmann::json body{{"audioBase64", audioDataURL.toStdString()},
                        {"auth", userID.trimmed().toStdString()}};
    const QString instructions = extraInstructions.trimmed();
    if (!instructions.isEmpty()) {
        body["instructions"] = instructions.toStdString();
        body["prompt"] = instructions.toStdString();
    }
    return body;
}

AIResult<GeminiCaptionTranscript> decodeReply(const HttpResult& result,
                                              const QString& captionDictionary,
                                              int maxWordsPerCaptionSegment, double timeoutSeconds)
{
    if (!result) {
        if (result.error().kind == HttpError::Kind::timedOut) {
            return std::unexpected(AIServiceFailure{
                AIServiceFailure::Kind::timedOut, QString::fromLatin1(errorDomain),
                HttpError::timedOutCode,
                QStringLiteral("Frambolt AI took too long to transcribe this clip after waiting "
                               "about %1. Try a shorter selection.")
                    .arg(formattedTimeoutInterval(timeoutSeconds))});
        }
        return std::unexpected(AIServiceFailure::transport(result.error()));
    }
    const HttpResponse& response = *result;
    const std::optional<nlohmann::json> body = response.json();
    if (!response.isSuccess()) {
        const auto serverFailure = [&](const QString& message) {
            return AIServiceFailure{AIServiceFailure::Kind::server,
                                    QString::fromLatin1(errorDomain), response.status, message};
        };
        if (auto message = openAIErrorMessage(body))
            return std::unexpected(serverFailure(*message));
        if (auto message =
                envelopeMessage(body, {"details", "message", "error"},
                                QStringLiteral("Frambolt AI could not transcribe this clip.")))
            return std::unexpected(serverFailure(*message));
        return std::unexpected(failure(OpenAICaptionServiceError::invalidResponse));
    }
    if (!body)
        return std::unexpected(AIServiceFailure::decoding(QStringLiteral("not JSON")));
    auto reply = decodeTranscriptionResponse(*body);
    if (!reply)
        return std::unexpected(AIServiceFailure::decoding(reply.error()));
    std::vector<GeminiCaptionSegment> segments = TranscriptSegmenter::segmentedTranscript(
        *reply, captionDictionary, std::max(1, maxWordsPerCaptionSegment));
    if (segments.empty())
        return std::unexpected(failure(OpenAICaptionServiceError::invalidCaptionResponse));
    return GeminiCaptionTranscript{reply->language, std::move(segments)};
}

} // namespace CaptionTranscription

OpenAICaptionService::OpenAICaptionService(HttpClient& http, AudioDurationProbe durationProbe,
                                           QObject* parent)
    : QObject(parent), m_http(http), m_durationProbe(std::move(durationProbe))
{
}

void OpenAICaptionService::generateCaptions(const CaptionTranscriptionRequest& request,
                                            AICallback<GeminiCaptionTranscript> done)
{
    const auto failSoon = [this, &done](AIServiceFailure f) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done), f = std::move(f)] { done(std::unexpected(f)); },
            Qt::QueuedConnection);
    };
    if (!request.caller.functionsBaseURL) {
        qCInfo(lcCloud) << "Frambolt AI transcription needs a cloud project; nothing sent";
        failSoon(failure(OpenAICaptionServiceError::cloudProjectRequired));
        return;
    }
    if (!request.caller.isSignedIn()) {
        failSoon(failure(OpenAICaptionServiceError::authenticationRequired));
        return;
    }
    const QString path = request.audioPath;
    AudioDurationProbe probe = m_durationProbe;
    runOnWorker<AIResult<PreparedAudioUpload>>(
        this, [path, probe] { return prepareAudioUpload(path, probe); },
        [this, request, done = std::move(done)](AIResult<PreparedAudioUpload> upload) mutable {
            if (!upload) {
                done(std::unexpected(upload.error()));
                return;
            }
            const double timeout = CaptionTranscription::timeoutInterval(upload->durationSeconds);
            HttpRequest http = functionsRequest(
                *request.caller.functionsBaseURL, QStringLiteral("transcribeAudio"),
                CaptionTranscription::requestBody(upload->audioDataURL, request.caller.userID,
                                                  request.extraInstructions),
                request.caller.idToken, timeout, transcriptionWholeCallSeconds);
            upload->audioDataURL.clear();
            if (m_waitCapMs > 0) {
                http.idleTimeoutMs = std::min(http.idleTimeoutMs, m_waitCapMs);
                http.totalTimeoutMs = std::min(http.totalTimeoutMs, m_waitCapMs);
            }
            qCInfo(lcCloud) << "Frambolt AI transcription request," << http.body.size()
                            << "bytes, time-out" << timeout << "s";
            QPointer<OpenAICaptionService> self(this);
            m_http.send(http, [self, request, timeout,
                               done = std::move(done)](HttpResult result) mutable {
                if (!self)
                    return;
                runOnWorker<AIResult<GeminiCaptionTranscript>>(
                    self.data(),
                    [result = std::move(result), request, timeout] {
                        return CaptionTranscription::decodeReply(result, request.captionDictionary,
                                                                 request.maxWordsPerCaptionSegment,
                                                                 timeout);
                    },
                    [done = std::move(done)](AIResult<GeminiCaptionTranscript> transcript) {
                        if (!transcript)
                            qCWarning(lcCloud)
                                << "Frambolt AI transcription failed:" << transcript.error().domain
                                << transcript.error().code;
                        done(std::move(transcript));
                    });
            });
        });
}

} // namespace frambolt
