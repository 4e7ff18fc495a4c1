#include "cloud/ai/publish_metadata_client.h"

#include "cloud/ai/gemini_publish_client.h"
#include "cloud/ai/publish_package.h"
#include "cloud/cloud_log.h"
#include "core/json.h"

#include <QPointer>

namespace frambolt {

namespace {

constexpr double publishMetadataTimeoutSeconds = 300;

} // namespace

QString description(FramboltPublishMetadataServiceError error, const QString& message)
{
    switch (error) {
    case FramboltPublishMetadataServiceError::requestFailed:
        return message.isEmpty()
                   ? QStringLiteral("Frambolt AI failed to generate publish metadata.")
                   : message;
    case FramboltPublishMetadataServiceError::missingAPIKey:
        return QStringLiteral("Sign in to Frambolt to generate post metadata with Frambolt AI, or "
                              "enter a Gemini API key to generate it locally.");
    case FramboltPublishMetadataServiceError::backendUnavailable:
        return QStringLiteral("Frambolt AI publish generation is unavailable right now. Enter a "
                              "Gemini API key to keep generating post metadata locally.");
    case FramboltPublishMetadataServiceError::invalidResponse:
        return QStringLiteral("Frambolt AI returned an invalid publish response.");
    case FramboltPublishMetadataServiceError::cloudProjectRequired:
        return QString::fromLatin1(framboltAINeedsCloudProjectMessage) +
               QStringLiteral(" Enter a Gemini API key to generate post metadata locally.");
    }
    return {};
}

AIServiceFailure failure(FramboltPublishMetadataServiceError error, const QString& message)
{
    return {AIServiceFailure::Kind::service, QStringLiteral("FramboltPublishMetadataServiceError"),
            int(error), description(error, message)};
}

namespace PublishMetadataBackend {

nlohmann::json requestBody(const PublishMetadataRequest& request)
{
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
    using Error = FramboltPublishMetadataServiceError;
    if (!result)
        return std::unexpected(AIServiceFailure::transport(result.error()));
    if (result->status == 404)
        return std::nullopt;
    const std::optional<nlohmann::json> body = result->json();
    if (!result->isSuccess()) {
        if (auto message =
                envelopeMessage(body, {"details", "message", "error"},
                                QStringLiteral("Frambolt AI could not generate publish metadata.")))
            return std::unexpected(failure(Error::requestFailed, *message));
        if (auto message = openAIErrorMessage(body))
            return std::unexpected(failure(Error::requestFailed, *message));
        return std::unexpected(AIServiceFailure{
            AIServiceFailure::Kind::server, QStringLiteral("FramboltPublishMetadata"),
            result->status, description(Error::invalidResponse)});
    }
    if (!body)
        return std::unexpected(AIServiceFailure::decoding(QStringLiteral("not JSON")));
    auto package = decodeJsonValue<GeminiPublishPackage>(*body);
    if (!package)
        return std::unexpected(AIServiceFailure::decoding(QStringLiteral("not a publish package")));
    bool usageRecorded = false;
    if (auto it = body->find("usageRecorded"); it != body->end() && !it->is_null()) {
        if (!it->is_boolean())
            return std::unexpected(
                AIServiceFailure::decoding(QStringLiteral("\"usageRecorded\" is not a boolean")));
        usageRecorded = it->get<bool>();
    }
    auto normalized = normalizedPublishPackage(*package);
    if (!normalized)
        return std::unexpected(failure(Error::invalidResponse));
    return FramboltPublishMetadataBackendResponse{std::move(*normalized), usageRecorded};
}

} // namespace PublishMetadataBackend

FramboltPublishMetadataService::FramboltPublishMetadataService(HttpClient& http,
                                                               GeminiService& gemini,
                                                               QObject* parent)
    : QObject(parent), m_http(http), m_gemini(gemini)
{
}

void FramboltPublishMetadataService::generatePublishMetadata(
    const PublishMetadataRequest& request, AICallback<FramboltPublishMetadataResult> done)
{
    using Error = FramboltPublishMetadataServiceError;
    const QString key = request.geminiAPIKey.value_or(QString()).trimmed();
    if (!request.caller.isSignedIn()) {
        if (!key.isEmpty()) {
            generateLocally(request, key, std::move(done));
            return;
        }
        const AIServiceFailure f = failure(
            request.caller.functionsBaseURL ? Error::missingAPIKey : Error::cloudProjectRequired);
        QMetaObject::invokeMethod(
            this, [done = std::move(done), f] { done(std::unexpected(f)); }, Qt::QueuedConnection);
        return;
    }
    const HttpRequest http = functionsRequest(
        *request.caller.functionsBaseURL, QStringLiteral("framboltGeneratePublishPost"),
        PublishMetadataBackend::requestBody(request), request.caller.idToken,
        publishMetadataTimeoutSeconds);
    qCInfo(lcCloud) << "Frambolt AI publish copy request," << http.body.size() << "bytes";
    QPointer<FramboltPublishMetadataService> self(this);
    m_http.send(http, [self, request, key, done = std::move(done)](HttpResult result) mutable {
        if (!self)
            return;
        auto outcome = PublishMetadataBackend::decodeReply(result);
        if (!outcome) {
            qCWarning(lcCloud) << "Frambolt AI publish copy failed:" << outcome.error().domain
                               << outcome.error().code;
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
        if (key.isEmpty()) {
            done(std::unexpected(failure(Error::backendUnavailable)));
            return;
        }
        self->generateLocally(request, key, std::move(done));
    });
}

void FramboltPublishMetadataService::generateLocally(const PublishMetadataRequest& request,
                                                     const QString& key,
                                                     AICallback<FramboltPublishMetadataResult> done)
{
    m_gemini.generatePublishPackage(
        request.previewImageDataURL, request.contextSummary, request.captionsSummary,
        request.extraInstructions, key,
        [done = std::move(done)](AIResult<GeminiPublishPackage> package) {
            if (!package) {
                done(std::unexpected(package.error()));
                return;
            }
            done(FramboltPublishMetadataResult{
                std::move(*package), FramboltPublishMetadataTransport::localGemini, false});
        });
}

} // namespace frambolt
