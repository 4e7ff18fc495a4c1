/*
 * Makes one image in three steps: settle the key, read an optional reference image on a worker,
 * then send the request and turn its reply into a file, again on a worker. decodeReply walks the
 * reply's JSON to the first inline image and decodes it; shape errors reach it as an exception and
 * leave it as an ordinary failure. Nothing is written unless the decoded bytes are non-empty.
 * Pending calls work on copies of the values they need and share just the backend.
 */
#include "cloud/ai/gemini_image_client.h"

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/gemini_api.h"
#include "cloud/ai/generated_image_file.h"
#include "cloud/cloud_log.h"
#include "core/atomic_file.h"
#include "core/main_thread_check.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace frambolt {

const AIErrorTable& nanoBananaServiceErrors()
{
    using Error = AIServiceError;
    static const AIErrorTable table{
        QStringLiteral("NanoBananaServiceError"),
        {{Error::missingAPIKey,
          QStringLiteral("Set FRAMBOLT_GEMINI_API_KEY to enable Nano Banana image generation.")},
         {Error::invalidResponse, QStringLiteral("Nano Banana returned an invalid image payload.")},
         {Error::malformedAPIKey,
          QStringLiteral("The Gemini API key may hold only letters, digits, '-' and '_'. "
                         "Check the key in Captions.")}}};
    return table;
}

namespace GeminiImage {

namespace {

// Thrown by the two helpers below and caught in decodeReply, so callers of that function see a
// failure value and not this exception.
struct ImageReplyShapeError {
    QString what;
};

const nlohmann::json& imageReplyMember(const nlohmann::json& object, const char* key,
                                       nlohmann::json::value_t type)
{
    if (!object.is_object())
        throw ImageReplyShapeError{QStringLiteral("expected an object")};
    // A null member counts as missing. The reference returned points into the object passed in, so
    // the parsed reply must stay alive while it is used.
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        throw ImageReplyShapeError{QStringLiteral("missing key \"%1\"").arg(QLatin1String(key))};
    if (it->type() != type)
        throw ImageReplyShapeError{
            QStringLiteral("\"%1\" has the wrong type").arg(QLatin1String(key))};
    return *it;
}

// The "data" text of the first part with inline data in the first candidate.
std::optional<QString> firstImageData(const nlohmann::json& reply)
{
    const nlohmann::json& candidates =
        imageReplyMember(reply, "candidates", nlohmann::json::value_t::array);
    std::optional<QString> data;
    // The walk goes on after an image is found: a malformed later candidate fails the whole reply,
    // although its images are never used.
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const nlohmann::json& content =
            imageReplyMember(candidates[c], "content", nlohmann::json::value_t::object);
        const nlohmann::json& parts =
            imageReplyMember(content, "parts", nlohmann::json::value_t::array);
        for (const nlohmann::json& part : parts) {
            if (!part.is_object())
                throw ImageReplyShapeError{QStringLiteral("a part is not an object")};
            auto inlineData = part.find("inlineData");
            // Text parts have no inlineData and are passed over. The reply spells this key in
            // camel case, whereas requestBody writes inline_data.
            if (inlineData == part.end() || inlineData->is_null())
                continue;
            if (!inlineData->is_object())
                throw ImageReplyShapeError{QStringLiteral("\"inlineData\" is not an object")};
            auto text = inlineData->find("data");
            if (text == inlineData->end() || text->is_null())
                continue;
            if (!text->is_string())
                throw ImageReplyShapeError{QStringLiteral("\"data\" is not a string")};
            // If the first candidate holds text, image A and image B, this keeps A; B is still
            // checked for shape and then dropped.
            if (c == 0 && !data)
                data = QString::fromStdString(text->get<std::string>());
        }
    }
    return data;
}

} // namespace

QString referenceMimeType(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    // The database answers an unknown extension with its default type. That answer is skipped so
    // the list below can still name the type, for instance for heic where the database has no
    // entry.
    if (type.isValid() && !type.isDefault() && !type.name().isEmpty())
        return type.name();
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (extension == QLatin1String("heic"))
        return QStringLiteral("image/heic");
    return QStringLiteral("application/octet-stream");
}

nlohmann::json requestBody(const QString& prompt,
                           const std::optional<std::pair<QString, QByteArray>>& referenceImage)
{
    // The braces mean, from outside in, the list of elements, one object and its key/value pair.
    // The explicit array() keeps this a list even with a single element, so the reference can be
    // appended.
    nlohmann::json parts = nlohmann::json::array({{{"text", prompt.toStdString()}}});
    if (referenceImage) {
        parts.push_back({{"inline_data",
                          {{"mime_type", referenceImage->first.toStdString()},
                           {"data", referenceImage->second.toBase64().toStdString()}}}});
    }
    return {{"contents", nlohmann::json::array({{{"parts", parts}}})},
            {"generationConfig",
             {{"responseModalities", {"IMAGE"}}, {"imageConfig", {{"aspectRatio", "16:9"}}}}}};
}

AIResult<QByteArray> decodeReply(const HttpResult& result)
{
    if (!result)
        return std::unexpected(AIServiceFailure::transport(result.error()));
    // The HTTP status is not consulted. An error body without candidates ends as a decoding
    // failure that names the missing key.
    const std::optional<nlohmann::json> body = result->json();
    if (!body)
        return std::unexpected(AIServiceFailure::decoding(QStringLiteral("not JSON")));
    std::optional<QString> data;
    try {
        data = firstImageData(*body);
    } catch (const ImageReplyShapeError& error) {
        return std::unexpected(AIServiceFailure::decoding(error.what));
    }
    // A well-formed reply that holds nothing but text ends here, as an invalid payload and not as
    // a decoding failure.
    if (!data)
        return std::unexpected(nanoBananaServiceErrors().failure(AIServiceError::invalidResponse));
    auto bytes = strictBase64(data->toLatin1());
    if (!bytes || bytes->isEmpty())
        return std::unexpected(nanoBananaServiceErrors().failure(AIServiceError::invalidResponse));
    return *bytes;
}

} // namespace GeminiImage

// The environment is stored at construction, so a key variable set later in the process is not
// seen. The backend must outlive the service and its pending calls.
NanoBananaService::NanoBananaService(AIBackendClient& backend, QUrl baseURL,
                                     CloudEnvironment environment, QObject* parent)
    : QObject(parent), m_backend(backend), m_baseURL(std::move(baseURL)),
      m_environment(std::move(environment))
{
}

namespace {

// The image of a reply written into `folder`: the path written.
AIResult<QString> writtenGeminiImage(const HttpResult& result, const QString& folder)
{
    auto bytes = GeminiImage::decodeReply(result);
    if (!bytes)
        return std::unexpected(bytes.error());
    // The bytes decide the extension; the media type that the reply may state is not read.
    const QString extension = imageExtensionFromMagic(*bytes).value_or(QStringLiteral("png"));
    return writeGeneratedImage(folder, QStringLiteral("nano-banana"), extension, *bytes);
}

} // namespace

void NanoBananaService::generateImage(const QString& prompt, const QString& outputDirectory,
                                      const std::optional<QString>& referenceImagePath,
                                      const std::optional<QString>& apiKey,
                                      AICallback<QString> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    GeminiAPI::KeyProblem problem{};
    // Settled before any work is queued, so a call without a usable key reads no file and sends
    // nothing. The value of problem has a meaning only when no key comes back.
    const std::optional<QString> key = GeminiAPI::resolvedKey(apiKey, m_environment, &problem);
    if (!key) {
        m_backend.failSoon(
            nanoBananaServiceErrors().failure(problem == GeminiAPI::KeyProblem::missing
                                                  ? AIServiceError::missingAPIKey
                                                  : AIServiceError::malformedAPIKey),
            std::move(done));
        return;
    }
    using Reference = std::optional<std::pair<QString, QByteArray>>;
    const std::optional<QString> referencePath = referenceImagePath;
    AIBackendClient& backend = m_backend;
    const QUrl base = m_baseURL;
    backend.prepare<AIResult<Reference>>(
        [referencePath]() -> AIResult<Reference> {
            // No path, a path to nothing or a path to a folder means an image without a reference,
            // not an error. A file that exists but cannot be read does fail the call.
            if (!referencePath || !QFileInfo(*referencePath).isFile())
                return Reference{};
            auto bytes = readWholeFile(*referencePath);
            if (!bytes)
                return std::unexpected(AIServiceFailure::file(bytes.error()));
            return Reference{{GeminiImage::referenceMimeType(*referencePath), *bytes}};
        },
        [&backend, base, prompt, outputDirectory, key = *key,
         done = std::move(done)](AIResult<Reference> reference) {
            if (!reference) {
                done(std::unexpected(reference.error()));
                return;
            }
            // An empty reference still arrives here as a success, so calls with and without an
            // image share this step. The reply callback captures the folder by value and not the
            // service.
            backend.send<QString>(
                GeminiAPI::generateContentRequest(base,
                                                  QString::fromLatin1(GeminiImage::modelName), key,
                                                  GeminiImage::requestBody(prompt, *reference)),
                QStringLiteral("Gemini image"), AIReplyThread::worker,
                [outputDirectory](const HttpResult& result) {
                    return writtenGeminiImage(result, outputDirectory);
                },
                done);
        });
}

} // namespace frambolt
