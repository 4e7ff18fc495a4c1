/*
 * Generates publish copy through the backend function, or through GeminiService with the user's
 * own key, and returns either in one result type that names the route taken. Each request passes
 * through authorize first; then a signed-out user with a key goes straight to Gemini and a
 * signed-in one to the backend. An empty optional from decodeReply stands for a 404 and leads on
 * to Gemini when there is a key. Replies are decoded on the main thread, and nothing is written to
 * disk.
 */
#include "cloud/ai/publish_metadata_client.h"

#include "cloud/ai/gemini_publish_client.h"
#include "cloud/ai/publish_package.h"
#include "cloud/cloud_log.h"
#include "core/json.h"
#include "core/main_thread_check.h"

#include <QPointer>

namespace frambolt {

namespace {

constexpr double publishMetadataTimeoutSeconds = 300;

} // namespace

const AIErrorTable& publishMetadataServiceErrors()
{
    using Error = AIServiceError;
    static const AIErrorTable table{
        QStringLiteral("FramboltPublishMetadataServiceError"),
        {{Error::requestFailed, QStringLiteral("Frambolt AI failed to generate publish metadata.")},
         {Error::missingAPIKey,
          QStringLiteral("Sign in to Frambolt to generate post metadata with Frambolt AI, or "
                         "enter a Gemini API key to generate it locally.")},
         {Error::backendUnavailable,
          QStringLiteral("Frambolt AI publish generation is unavailable right now. Enter a "
                         "Gemini API key to keep generating post metadata locally.")},
         {Error::invalidResponse,
          QStringLiteral("Frambolt AI returned an invalid publish response.")},
         {Error::cloudProjectRequired,
          QString::fromLatin1(framboltAINeedsCloudProjectMessage) +
              QStringLiteral(" Enter a Gemini API key to generate post metadata locally.")}}};
    return table;
}

namespace PublishMetadataBackend {

nlohmann::json requestBody(const PublishMetadataRequest& request)
{
    // The user's extra instructions travel as "prompt". The text fields are sent even when empty;
    // only the preview image is left out when it has no content.
    nlohmann::json body{{"auth", request.caller.trimmedUserID().toStdString()},
                        {"prompt", request.extraInstructions.toStdString()},
                        {"contextSummary", request.contextSummary.toStdString()},
                        {"captionsSummary", request.captionsSummary.toStdString()}};
    if (request.previewImageDataURL && !request.previewImageDataURL->isEmpty())
        body["previewImageDataURL"] = request.previewImageDataURL->toStdString();
    return body;
}

AIResult<std::optional<FramboltPublishMetadataBackendResponse>>
decodeReply(const HttpResult& result)
{
    using Error = AIServiceError;
    if (!result)
        return std::unexpected(AIServiceFailure::transport(result.error()));
    // A 404 leaves before the body is read, so even one with an error message counts as a missing
    // function and can fall back to Gemini.
    if (result->status == 404)
        return std::nullopt;
    const std::optional<nlohmann::json> body = result->json();
    if (!result->isSuccess()) {
        // Two error shapes are tried in turn, the backend's envelope and then OpenAI's; the first
        // that yields a text becomes the message shown.
        if (auto message =
                envelopeMessage(body, {"details", "message", "error"},
                                QStringLiteral("Frambolt AI could not generate publish metadata.")))
            return std::unexpected(
                publishMetadataServiceErrors().failure(Error::requestFailed, *message));
        if (auto message = openAIErrorMessage(body))
            return std::unexpected(
                publishMetadataServiceErrors().failure(Error::requestFailed, *message));
        return std::unexpected(AIServiceFailure{
            AIServiceFailure::Kind::server, QStringLiteral("FramboltPublishMetadata"),
            result->status, publishMetadataServiceErrors().description(Error::invalidResponse)});
    }
    if (!body)
        return std::unexpected(AIServiceFailure::decoding(QStringLiteral("not JSON")));
    auto package = decodeJsonValue<GeminiPublishPackage>(*body);
    if (!package)
        return std::unexpected(AIServiceFailure::decoding(QStringLiteral("not a publish package")));
    // The flag may be missing or null and then stays false; a value such as 1 or "true" fails the
    // whole reply.
    bool usageRecorded = false;
    if (auto it = body->find("usageRecorded"); it != body->end() && !it->is_null()) {
        if (!it->is_boolean())
            return std::unexpected(
                AIServiceFailure::decoding(QStringLiteral("\"usageRecorded\" is not a boolean")));
        usageRecorded = it->get<bool>();
    }
    // A package that decodes can still be refused here; that is an invalid response, while a wrong
    // JSON shape above is a decoding failure. Only the normalized copy leaves this function.
    auto normalized = normalizedPublishPackage(*package);
    if (!normalized)
        return std::unexpected(publishMetadataServiceErrors().failure(Error::invalidResponse));
    return FramboltPublishMetadataBackendResponse{std::move(*normalized), usageRecorded};
}

} // namespace PublishMetadataBackend

FramboltPublishMetadataService::FramboltPublishMetadataService(AIBackendClient& backend,
                                                               GeminiService& gemini,
                                                               QObject* parent)
    : QObject(parent), m_backend(backend), m_gemini(gemini)
{
}

void FramboltPublishMetadataService::generatePublishMetadata(
    const PublishMetadataRequest& request, AICallback<FramboltPublishMetadataResult> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A key of blanks becomes empty here, and the later steps test only for empty.
    const QString key = request.geminiAPIKey.value_or(QString()).trimmed();
    QPointer<FramboltPublishMetadataService> self(this);
    // The request is copied because the reference passed in may be dead when authorize answers.
    // The copy then takes the authorized caller, and only after that is sign-in tested.
    m_backend.authorize(request.caller, [self, request = request, key, done = std::move(done)](
                                            FramboltAIBackendCaller caller) mutable {
        if (!self)
            return;
        request.caller = std::move(caller);
        self->generateWithBackend(request, key, std::move(done));
    });
}

void FramboltPublishMetadataService::generateWithBackend(
    const PublishMetadataRequest& request, const QString& key,
    AICallback<FramboltPublishMetadataResult> done)
{
    using Error = AIServiceError;
    if (!request.caller.isSignedIn()) {
        if (!key.isEmpty()) {
            generateLocally(request, key, std::move(done));
            return;
        }
        // A missing functions URL means that signing in alone would not help, so that case gets
        // its own message.
        m_backend.failSoon(publishMetadataServiceErrors().failure(
                               request.caller.functionsBaseURL ? Error::missingAPIKey
                                                               : Error::cloudProjectRequired),
                           std::move(done));
        return;
    }
    QPointer<FramboltPublishMetadataService> self(this);
    m_backend.callFunction<std::optional<FramboltPublishMetadataBackendResponse>>(
        request.caller,
        {QStringLiteral("framboltGeneratePublishPost"), PublishMetadataBackend::requestBody(request),
         publishMetadataTimeoutSeconds},
        QStringLiteral("Frambolt AI publish copy"), AIReplyThread::main,
        PublishMetadataBackend::decodeReply,
        [self, request, key, done = std::move(done)](
            AIResult<std::optional<FramboltPublishMetadataBackendResponse>> outcome) mutable {
            // Checked ahead of the outcome, so once the service is destroyed even a finished
            // package is dropped. The fallback at the end relies on this check.
            if (!self)
                return;
            if (!outcome) {
                done(std::unexpected(outcome.error()));
                return;
            }
            if (*outcome) {
                done(FramboltPublishMetadataResult{std::move((*outcome)->package),
                                                   FramboltPublishMetadataTransport::framboltAI,
                                                   (*outcome)->usageRecorded});
                return;
            }
            qCInfo(lcCloud) << "Frambolt AI publish copy is not deployed (404)";
            // For a signed-in user and a 404, a key means that Gemini is asked with the same texts
            // and image; without one the user is told to enter a key.
            if (key.isEmpty()) {
                done(std::unexpected(
                    publishMetadataServiceErrors().failure(Error::backendUnavailable)));
                return;
            }
            self->generateLocally(request, key, std::move(done));
        });
}

void FramboltPublishMetadataService::generateLocally(const PublishMetadataRequest& request,
                                                     const QString& key,
                                                     AICallback<FramboltPublishMetadataResult> done)
{
    // The preview image is passed on as the same data URL the backend would have got, so both
    // routes work from the same input.
    m_gemini.generatePublishPackage(
        request.previewImageDataURL, request.contextSummary, request.captionsSummary,
        request.extraInstructions, key,
        [done = std::move(done)](AIResult<GeminiPublishPackage> package) {
            if (!package) {
                done(std::unexpected(package.error()));
                return;
            }
            // The package is taken as GeminiService delivers it, without a call to
            // normalizedPublishPackage here. Usage counts as not recorded because no backend
            // function produced the copy.
            done(FramboltPublishMetadataResult{
                std::move(*package), FramboltPublishMetadataTransport::localGemini, false});
        });
}

} // namespace frambolt
