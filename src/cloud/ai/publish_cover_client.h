#pragma once

// Produces a project's cover image as a file in a given folder: through the backend function
// "framboltGeneratePublishPost" in its cover mode when a signed-in user and a cloud project
// are there, and with the user's own Gemini key when they are not or the backend has no such
// function (404). Keeps nothing between calls.
//
// Thread contract: main thread only; decoding and writing the image run on worker threads;
// callbacks run on the main thread.

#include "cloud/ai/ai_backend_request.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace frambolt {

class NanoBananaService;

enum class FramboltPublishCoverServiceError {
    requestFailed,
    missingAPIKey,
    backendUnavailable,
    invalidResponse,
    cloudProjectRequired
};
QString description(FramboltPublishCoverServiceError error, const QString& message = {});
AIServiceFailure failure(FramboltPublishCoverServiceError error, const QString& message = {});

enum class FramboltPublishCoverTransport { framboltAI, localGemini };

struct FramboltPublishCoverResult {
    QString path; // the image written
    FramboltPublishCoverTransport transport = FramboltPublishCoverTransport::framboltAI;
    bool usageRecorded = false; // never for the local path
};

struct PublishCoverRequest {
    FramboltAIBackendCaller caller; // no user: straight to the local path
    QString prompt;
    QString outputDirectory;
    std::optional<QString> referenceImageDataURL; // for the backend
    std::optional<QString> referenceImagePath;    // for the local generator
    std::optional<QString> geminiAPIKey;
};

struct DecodedCoverImage {
    QByteArray bytes;
    QString extension; // "jpg", "webp" or "png", by the data URL's media type
    bool usageRecorded = false;
};

namespace PublishCoverBackend {

inline constexpr const char* imageModelName = "gemini-3.1-flash-image-preview";

nlohmann::json requestBody(const PublishCoverRequest& request);

// "image/jpeg" -> "jpg", "image/webp" -> "webp", anything else -> "png".
QString fileExtension(const QString& mediaType);
// (bytes, extension) of "data:<type>;base64,<strict base64>"; both markers are optional.
std::optional<std::pair<QByteArray, QString>> decodedDataURL(const QString& dataURL);

// The backend's answer: the image, nothing for 404 (no such function), or the failure to
// report. Pure; any thread.
AIResult<std::optional<DecodedCoverImage>> decodeReply(const HttpResult& result);

} // namespace PublishCoverBackend

class FramboltPublishCoverService : public QObject {
public:
    FramboltPublishCoverService(HttpClient& http, NanoBananaService& nanoBanana,
                                QObject* parent = nullptr);

    void generatePublishCover(const PublishCoverRequest& request,
                              AICallback<FramboltPublishCoverResult> done);

private:
    void generateLocally(const PublishCoverRequest& request, const QString& key,
                         AICallback<FramboltPublishCoverResult> done);

    HttpClient& m_http;
    NanoBananaService& m_nanoBanana;
};

} // namespace frambolt
