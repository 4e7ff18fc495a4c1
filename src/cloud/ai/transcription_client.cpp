/*
 * Sends a clip's audio to the transcription function of the backend and turns the reply into
 * caption segments. A request is authorized, checked for a cloud project and a signed-in user, and
 * then its audio is prepared and posted; a failure at any stage ends the chain through the same
 * callback. The time limit is derived from the clip's length and travels on to the decoder, which
 * quotes it when the call times out.
 */
#include "cloud/ai/transcription_client.h"

#include "cloud/ai/transcription_reply.h"
#include "cloud/cloud_log.h"
#include "core/main_thread_check.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Bounds the whole exchange, however steadily the bytes move.
constexpr double transcriptionWholeCallSeconds = 1200;

} // namespace

const AIErrorTable& openAICaptionServiceErrors()
{
    using Error = AIServiceError;
    // Built once on first use; initialisation of a function-local static is thread-safe, which
    // matters because decodeReply also reads the table from a worker thread.
    static const AIErrorTable table{
        QStringLiteral("OpenAICaptionServiceError"),
        {{Error::authenticationRequired,
          QStringLiteral("Sign in to Frambolt to generate captions with Frambolt AI.")},
         {Error::invalidResponse,
          QStringLiteral("Frambolt AI returned an invalid transcription response.")},
         {Error::invalidCaptionResponse,
          QStringLiteral("Frambolt AI returned captions in an invalid format.")},
         {Error::cloudProjectRequired, QString::fromLatin1(framboltAINeedsCloudProjectMessage)}}};
    return table;
}

namespace CaptionTranscription {

// Allows 1.25 times the clip's length plus 90 seconds, held between 180 and 900. A clip of 300 s
// gets 465 s; clips up to 72 s get the lower bound and those from 648 s the upper. An unknown, NaN
// or infinite length starts from 90 and so also ends at 180.
double timeoutInterval(std::optional<double> durationSeconds)
{
    double seconds = 90;
    if (durationSeconds && std::isfinite(*durationSeconds))
        seconds = 1.25 * std::max(*durationSeconds, 0.0) + 90;
    return std::clamp(seconds, 180.0, 900.0);
}

// The audio goes in as a complete data URL and the user ID under "auth". Instructions are sent
// under two keys with the same text, and both keys are left out when the instructions are blank.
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

// Checks run from the outside in: transport, HTTP status, JSON, reply shape, then segments. Each
// returns its own failure, so later steps can rely on the earlier ones. The timeout argument does
// not limit anything here; it only fills the message.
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
    // Comes before the test for missing JSON, so an error reply with an unreadable body is
    // reported as a failed call and not as a decoding problem.
    if (!response.isSuccess()) {
        const auto serverFailure = [&](const QString& message) {
            return AIServiceFailure{AIServiceFailure::Kind::server,
                                    QString::fromLatin1(errorDomain), response.status, message};
        };
        // An OpenAI-style message is preferred to the general envelope; if neither yields text,
        // the table's invalidResponse stands in. The HTTP status is kept as the failure's code.
        if (auto message = openAIErrorMessage(body))
            return std::unexpected(serverFailure(*message));
        if (auto message =
                envelopeMessage(body, {"details", "message", "error"},
                                QStringLiteral("Frambolt AI could not transcribe this clip.")))
            return std::unexpected(serverFailure(*message));
        return std::unexpected(
            openAICaptionServiceErrors().failure(AIServiceError::invalidResponse));
    }
    if (!body)
        return std::unexpected(AIServiceFailure::decoding(QStringLiteral("not JSON")));
    auto reply = decodeTranscriptionResponse(*body);
    if (!reply)
        return std::unexpected(AIServiceFailure::decoding(reply.error()));
    // A limit of zero or less is raised to one word per segment.
    std::vector<GeminiCaptionSegment> segments = TranscriptSegmenter::segmentedTranscript(
        *reply, captionDictionary, std::max(1, maxWordsPerCaptionSegment));
    // A well-formed reply without usable captions is a failure, so callers that succeed have at
    // least one segment.
    if (segments.empty())
        return std::unexpected(
            openAICaptionServiceErrors().failure(AIServiceError::invalidCaptionResponse));
    return GeminiCaptionTranscript{reply->language, std::move(segments)};
}

} // namespace CaptionTranscription

OpenAICaptionService::OpenAICaptionService(AIBackendClient& backend,
                                           AudioDurationProbe durationProbe, QObject* parent)
    : QObject(parent), m_backend(backend), m_durationProbe(std::move(durationProbe))
{
}

void OpenAICaptionService::generateCaptions(const CaptionTranscriptionRequest& request,
                                            AICallback<GeminiCaptionTranscript> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The callbacks capture the backend and a copy of the probe instead of this, so they do not
    // touch the service after it is gone. The backend is held by reference and must outlive
    // pending calls.
    AIBackendClient& backend = m_backend;
    const AudioDurationProbe probe = m_durationProbe;
    backend.authorize(request.caller, [&backend, probe, request,
                                       done = std::move(done)](FramboltAIBackendCaller caller) {
        // Tested before the sign-in, so a caller lacking both hears about the cloud project first.
        // From here on the caller handed back by authorize is used, not the one in the request.
        if (!caller.functionsBaseURL) {
            qCInfo(lcCloud) << "Frambolt AI transcription needs a cloud project; nothing sent";
            backend.failSoon(
                openAICaptionServiceErrors().failure(AIServiceError::cloudProjectRequired), done);
            return;
        }
        if (!caller.isSignedIn()) {
            backend.failSoon(
                openAICaptionServiceErrors().failure(AIServiceError::authenticationRequired), done);
            return;
        }
        const QString path = request.audioPath;
        backend.prepare<AIResult<PreparedAudioUpload>>(
            [path, probe] { return prepareAudioUpload(path, probe); },
            [&backend, caller, request, done](AIResult<PreparedAudioUpload> upload) {
                if (!upload) {
                    done(std::unexpected(upload.error()));
                    return;
                }
                // Computed once and used both as the call's limit and in the timeout message, so
                // the user reads the limit that applied.
                const double timeout =
                    CaptionTranscription::timeoutInterval(upload->durationSeconds);
                AIFunctionCall call{QStringLiteral("transcribeAudio"),
                                    CaptionTranscription::requestBody(upload->audioDataURL,
                                                                      caller.userID,
                                                                      request.extraInstructions),
                                    timeout, transcriptionWholeCallSeconds};
                // The request body already holds its own copy of the audio, so this drops the
                // second one before the call starts. It must stay after the body is built.
                upload->audioDataURL.clear();
                // Decoding and segmenting run on a worker, so the decoder captures its own copy of
                // the request and touches no service state.
                backend.callFunction<GeminiCaptionTranscript>(
                    caller, call, QStringLiteral("Frambolt AI transcription"),
                    AIReplyThread::worker,
                    [request, timeout](const HttpResult& result) {
                        return CaptionTranscription::decodeReply(
                            result, request.captionDictionary, request.maxWordsPerCaptionSegment,
                            timeout);
                    },
                    done);
            });
    });
}

} // namespace frambolt
