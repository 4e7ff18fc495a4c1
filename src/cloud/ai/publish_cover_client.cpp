#include "cloud/ai/publish_cover_client.h"

#include "cloud/ai/gemini_image_client.h"
#include "cloud/ai/generated_image_file.h"
#include "cloud/ai/worker_task.h"
#include "cloud/cloud_log.h"

#include <QPointer>

namespace frambolt {

namespace {

constexpr double publishCoverTimeoutSeconds = 300;

} // namespace

QString description(FramboltPublishCoverServiceError error, const QString& message)
{
    switch (error) {
    case FramboltPublishCoverServiceError::requestFailed:
        return message.isEmpty()
                   ? QStringLiteral("Frambolt AI failed to generate the publish cover.")
                   : message;
    case FramboltPublishCoverServiceError::missingAPIKey:
        return QStringLiteral("Sign in to Frambolt or add a Gemini API key to generate a publish "
                              "cover.");
    case FramboltPublishCoverServiceError::backendUnavailable:
        return QStringLiteral("Frambolt AI cover generation is unavailable right now. Add a Gemini "
                              "API key to keep generating covers locally.");
    case FramboltPublishCoverServiceError::invalidResponse:
        return QStringLiteral("Frambolt AI returned an invalid publish cover response.");
    case FramboltPublishCoverServiceError::cloudProjectRequired:
        return QString::fromLatin1(framboltAINeedsCloudProjectMessage) +
               QStringLiteral(" Add a Gemini API key to generate covers locally.");
    }
    return {};
}

AIServiceFailure failure(FramboltPublishCoverServiceError error, const QString& message)
{
    return {AIServiceFailure::Kind::service, QStringLiteral("FramboltPublishCoverServiceError"),
            int(error), description(error, message)};
}

namespace PublishCoverBackend {

nlohmann::json requestBody(const PublishCoverRequest& request)
{
    nlohmann::json body{{"auth", request.caller.trimmedUserID().toStdString()},
                        {"mode", "cover"},
                        {"model", imageModelName},
                        {"prompt", request.prompt.toStdString()}};
    if (request.referenceImageDataURL && !request.referenceImageDataURL->isEmpty())
        body["referenceImageDataURL"] = request.referenceImageDataURL->toStdString();
    return body;
}

QString fileExtension(const QString& mediaType)
{
    const QString type = mediaType.toLower();
    if (type == QLatin1String("image/jpeg") || type == QLatin1String("image/jpg"))
        return QStringLiteral("jpg");
    if (type == QLatin1String("image/webp"))
        return QStringLiteral("webp");
    return QStringLiteral("png");
}

std::optional<std::pair<QByteArray, QString>> decodedDataURL(const QString& dataURL)
{
    const qsizetype comma = dataURL.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    QString mediaType = dataURL.left(comma);
    mediaType.remove(QStringLiteral("data:"));
    mediaType.remove(QStringLiteral(";base64"));
    auto bytes = strictBase64(dataURL.mid(comma + 1).toLatin1());
    // No bytes are no image: an empty cover file would only fail later, in the uploads.
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return std::pair{std::move(*bytes), fileExtension(mediaType.trimmed())};
}

AIResult<std::optional<DecodedCoverImage>> decodeReply(const HttpResult& result)
{
    using Error = FramboltPublishCoverServiceError;
    if (!result)
        return std::unexpected(AIServiceFailure::transport(result.error()));
    if (result->status == 404)
        return std::nullopt;
    const std::optional<nlohmann::json> body = result->json();
    if (!result->isSuccess()) {
        if (auto message = envelopeMessage(
                body, {"details", "message", "error"},
                QStringLiteral("Frambolt AI could not generate the publish cover.")))
            return std::unexpected(failure(Error::requestFailed, *message));
        return std::unexpected(
            AIServiceFailure{AIServiceFailure::Kind::server, QStringLiteral("FramboltPublishCover"),
                             result->status, description(Error::invalidResponse)});
    }
    if (!body || !body->is_object())
        return std::unexpected(AIServiceFailure::decoding(QStringLiteral("expected an object")));
    auto image = body->find("imageDataURL");
    if (image == body->end() || image->is_null())
        return std::unexpected(
            AIServiceFailure::decoding(QStringLiteral("missing key \"imageDataURL\"")));
    if (!image->is_string())
        return std::unexpected(
            AIServiceFailure::decoding(QStringLiteral("\"imageDataURL\" is not a string")));
    bool usageRecorded = false;
    if (auto it = body->find("usageRecorded"); it != body->end() && !it->is_null()) {
        if (!it->is_boolean())
            return std::unexpected(
                AIServiceFailure::decoding(QStringLiteral("\"usageRecorded\" is not a boolean")));
        usageRecorded = it->get<bool>();
    }
    auto decoded = decodedDataURL(QString::fromStdString(image->get<std::string>()));
    if (!decoded)
        return std::unexpected(failure(Error::invalidResponse));
    return DecodedCoverImage{std::move(decoded->first), decoded->second, usageRecorded};
}

} // namespace PublishCoverBackend

FramboltPublishCoverService::FramboltPublishCoverService(HttpClient& http,
                                                         NanoBananaService& nanoBanana,
                                                         QObject* parent)
    : QObject(parent), m_http(http), m_nanoBanana(nanoBanana)
{
}

void FramboltPublishCoverService::generatePublishCover(const PublishCoverRequest& request,
                                                       AICallback<FramboltPublishCoverResult> done)
{
    using Error = FramboltPublishCoverServiceError;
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
    const HttpRequest http = functionsRequest(*request.caller.functionsBaseURL,
                                              QStringLiteral("framboltGeneratePublishPost"),
                                              PublishCoverBackend::requestBody(request),
                                              request.caller.idToken, publishCoverTimeoutSeconds);
    qCInfo(lcCloud) << "Frambolt AI cover request," << http.body.size() << "bytes";
    QPointer<FramboltPublishCoverService> self(this);
    m_http.send(http, [self, request, key, done = std::move(done)](HttpResult result) mutable {
        if (!self)
            return;
        const QString folder = request.outputDirectory;
        runOnWorker<AIResult<std::optional<FramboltPublishCoverResult>>>(
            self.data(),
            [result = std::move(result),
             folder]() -> AIResult<std::optional<FramboltPublishCoverResult>> {
                auto image = PublishCoverBackend::decodeReply(result);
                if (!image)
                    return std::unexpected(image.error());
                if (!*image)
                    return std::nullopt;
                auto path = writeGeneratedImage(folder, QStringLiteral("frambolt-publish-cover"),
                                                (*image)->extension, (*image)->bytes);
                if (!path)
                    return std::unexpected(path.error());
                return FramboltPublishCoverResult{*path, FramboltPublishCoverTransport::framboltAI,
                                                  (*image)->usageRecorded};
            },
            [self, request, key,
             done = std::move(done)](AIResult<std::optional<FramboltPublishCoverResult>> outcome) {
                if (!outcome) {
                    qCWarning(lcCloud) << "Frambolt AI cover failed:" << outcome.error().domain
                                       << outcome.error().code;
                    done(std::unexpected(outcome.error()));
                    return;
                }
                if (*outcome) {
                    done(std::move(**outcome));
                    return;
                }
                qCInfo(lcCloud) << "Frambolt AI cover generation is not deployed (404)";
                if (key.isEmpty()) {
                    done(std::unexpected(failure(Error::backendUnavailable)));
                    return;
                }
                if (self)
                    self->generateLocally(request, key, done);
            });
    });
}

void FramboltPublishCoverService::generateLocally(const PublishCoverRequest& request,
                                                  const QString& key,
                                                  AICallback<FramboltPublishCoverResult> done)
{
    m_nanoBanana.generateImage(request.prompt, request.outputDirectory, request.referenceImagePath,
                               key, [done = std::move(done)](AIResult<QString> path) {
                                   if (!path) {
                                       done(std::unexpected(path.error()));
                                       return;
                                   }
                                   done(FramboltPublishCoverResult{
                                       *path, FramboltPublishCoverTransport::localGemini, false});
                               });
}

} // namespace frambolt
