/*
 * Gets a cover image from the backend or with the user's own Gemini key and hands back the path of
 * the file written. A request is first authorized, then goes to the backend function or, without a
 * signed-in user, to the local generator. The backend's reply is decoded and saved on a worker
 * thread. A 404 comes out as an empty optional, and that outcome alone sends a signed-in request
 * on to the local generator; other backend failures go to the callback.
 */
#include "cloud/ai/publish_cover_client.h"

#include "cloud/ai/gemini_image_client.h"
#include "cloud/ai/generated_image_file.h"
#include "cloud/cloud_log.h"
#include "core/main_thread_check.h"

#include <QPointer>

namespace frambolt {

namespace {

constexpr double publishCoverTimeoutSeconds = 300;

} // namespace

// Built on the first call and shared afterwards. decodeReply asks for it on a worker thread, which
// works because C++ initializes a function-local static once even when threads race.
const AIErrorTable& publishCoverServiceErrors()
{
    using Error = AIServiceError;
    static const AIErrorTable table{
        QStringLiteral("FramboltPublishCoverServiceError"),
        {{Error::requestFailed,
          QStringLiteral("Frambolt AI failed to generate the publish cover.")},
         {Error::missingAPIKey,
          QStringLiteral("Sign in to Frambolt or add a Gemini API key to generate a publish "
                         "cover.")},
         {Error::backendUnavailable,
          QStringLiteral("Frambolt AI cover generation is unavailable right now. Add a Gemini "
                         "API key to keep generating covers locally.")},
         {Error::invalidResponse,
          QStringLiteral("Frambolt AI returned an invalid publish cover response.")},
         {Error::cloudProjectRequired,
          QString::fromLatin1(framboltAINeedsCloudProjectMessage) +
              QStringLiteral(" Add a Gemini API key to generate covers locally.")}}};
    return table;
}

namespace PublishCoverBackend {

nlohmann::json requestBody(const PublishCoverRequest& request)
{
    // The "mode" field sets this request apart from the publish copy request, which goes to the
    // same backend function without it. toStdString gives UTF-8, the encoding nlohmann::json needs
    // to serialize text.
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
    // The whole type is compared after lowercasing: "IMAGE/JPG" gives "jpg", but a type that still
    // carries a parameter falls through to "png".
    const QString type = mediaType.toLower();
    if (type == QLatin1String("image/jpeg") || type == QLatin1String("image/jpg"))
        return QStringLiteral("jpg");
    if (type == QLatin1String("image/webp"))
        return QStringLiteral("webp");
    return QStringLiteral("png");
}

std::optional<std::pair<QByteArray, QString>> decodedDataURL(const QString& dataURL)
{
    // Splits at the first comma: "data:image/webp;base64,AAAA" leaves "image/webp" once both
    // markers are removed, so the result is three zero bytes and "webp". Bare base64 without a
    // comma is refused.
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
    using Error = AIServiceError;
    if (!result)
        return std::unexpected(AIServiceFailure::transport(result.error()));
    // Must come before the success test: 404 is not a success status, and reported as a failure it
    // would end the request instead of letting the caller fall back to the local generator.
    if (result->status == 404)
        return std::nullopt;
    const std::optional<nlohmann::json> body = result->json();
    if (!result->isSuccess()) {
        if (auto message = envelopeMessage(
                body, {"details", "message", "error"},
                QStringLiteral("Frambolt AI could not generate the publish cover.")))
            return std::unexpected(
                publishCoverServiceErrors().failure(Error::requestFailed, *message));
        // With no message to show, the failure keeps the HTTP status, so a 500 stays
        // distinguishable from a 403.
        return std::unexpected(AIServiceFailure{
            AIServiceFailure::Kind::server, QStringLiteral("FramboltPublishCover"), result->status,
            publishCoverServiceErrors().description(Error::invalidResponse)});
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
    // Absent or null means false; any other non-boolean rejects the reply, even when its image is
    // good.
    bool usageRecorded = false;
    if (auto it = body->find("usageRecorded"); it != body->end() && !it->is_null()) {
        if (!it->is_boolean())
            return std::unexpected(
                AIServiceFailure::decoding(QStringLiteral("\"usageRecorded\" is not a boolean")));
        usageRecorded = it->get<bool>();
    }
    auto decoded = decodedDataURL(QString::fromStdString(image->get<std::string>()));
    if (!decoded)
        return std::unexpected(publishCoverServiceErrors().failure(Error::invalidResponse));
    return DecodedCoverImage{std::move(decoded->first), decoded->second, usageRecorded};
}

} // namespace PublishCoverBackend

// Both collaborators are held by reference and must outlive the service.
FramboltPublishCoverService::FramboltPublishCoverService(AIBackendClient& backend,
                                                         NanoBananaService& nanoBanana,
                                                         QObject* parent)
    : QObject(parent), m_backend(backend), m_nanoBanana(nanoBanana)
{
}

namespace {

// The backend's cover written into `folder`, or nothing for a backend without the function.
AIResult<std::optional<FramboltPublishCoverResult>> writtenCover(const HttpResult& result,
                                                                 const QString& folder)
{
    // Called on a worker thread and uses no service member, so the service may be destroyed
    // meanwhile. An empty optional returns before the folder is touched: a 404 creates neither
    // folder nor file.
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
}

} // namespace

void FramboltPublishCoverService::generatePublishCover(const PublishCoverRequest& request,
                                                       AICallback<FramboltPublishCoverResult> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Trimmed once here, so a key of blanks counts as no key in the later checks.
    const QString key = request.geminiAPIKey.value_or(QString()).trimmed();
    QPointer<FramboltPublishCoverService> self(this);
    // The init-capture makes a non-const copy of the request. A plain capture of the const
    // reference would stay const even in a mutable lambda, and its caller could not be replaced by
    // the authorized one.
    m_backend.authorize(request.caller, [self, request = request, key, done = std::move(done)](
                                            FramboltAIBackendCaller caller) mutable {
        // The service may be gone by the time the caller is ready; the request then ends without a
        // callback.
        if (!self)
            return;
        request.caller = std::move(caller);
        self->generateWithBackend(request, key, std::move(done));
    });
}

void FramboltPublishCoverService::generateWithBackend(const PublishCoverRequest& request,
                                                      const QString& key,
                                                      AICallback<FramboltPublishCoverResult> done)
{
    using Error = AIServiceError;
    if (!request.caller.isSignedIn()) {
        if (!key.isEmpty()) {
            generateLocally(request, key, std::move(done));
            return;
        }
        // With a functions URL, signing in or adding a key would help; without one, sign-in has no
        // backend to reach, so the message asks for a cloud project.
        m_backend.failSoon(publishCoverServiceErrors().failure(request.caller.functionsBaseURL
                                                                   ? Error::missingAPIKey
                                                                   : Error::cloudProjectRequired),
                           std::move(done));
        return;
    }
    // A copy for the worker lambda, which must not reach into the service from another thread.
    const QString folder = request.outputDirectory;
    QPointer<FramboltPublishCoverService> self(this);
    m_backend.callFunction<std::optional<FramboltPublishCoverResult>>(
        request.caller,
        {QStringLiteral("framboltGeneratePublishPost"), PublishCoverBackend::requestBody(request),
         publishCoverTimeoutSeconds},
        QStringLiteral("Frambolt AI cover"), AIReplyThread::worker,
        [folder](const HttpResult& result) { return writtenCover(result, folder); },
        [self, request, key,
         done = std::move(done)](AIResult<std::optional<FramboltPublishCoverResult>> outcome) {
            // Success and failure reach the callback even if the service is gone, since neither
            // uses it; only the fallback below needs it alive.
            if (!outcome) {
                done(std::unexpected(outcome.error()));
                return;
            }
            if (*outcome) {
                done(std::move(**outcome));
                return;
            }
            qCInfo(lcCloud) << "Frambolt AI cover generation is not deployed (404)";
            if (key.isEmpty()) {
                done(std::unexpected(
                    publishCoverServiceErrors().failure(Error::backendUnavailable)));
                return;
            }
            if (self)
                self->generateLocally(request, key, done);
        });
}

void FramboltPublishCoverService::generateLocally(const PublishCoverRequest& request,
                                                  const QString& key,
                                                  AICallback<FramboltPublishCoverResult> done)
{
    // The local generator gets the reference image as a path, not as the data URL sent to the
    // backend.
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
