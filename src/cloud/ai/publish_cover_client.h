#pragma once

// Produces a project's cover image as a file in a given folder: through the backend function
// "framboltGeneratePublishPost" in its cover mode when a signed-in user and a cloud project
// are there, and with the user's own Gemini key when they are not or the backend has no such
// function (404). Keeps nothing between calls.
//
// Thread contract: main thread only; decoding and writing the image run on worker threads;
// callbacks run on the main thread.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/ai_error_table.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace frambolt {

class NanoBananaService;

// Cover generation's failures ("FramboltPublishCoverServiceError"), numbered in this order:
// requestFailed, missingAPIKey, backendUnavailable, invalidResponse, cloudProjectRequired.
// requestFailed shows the server's message when there is one.
const AIErrorTable& publishCoverServiceErrors();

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
    FramboltPublishCoverService(AIBackendClient& backend, NanoBananaService& nanoBanana,
                                QObject* parent = nullptr);

    // The caller's ID token is added by the backend client when it has none.
    void generatePublishCover(const PublishCoverRequest& request,
                              AICallback<FramboltPublishCoverResult> done);

private:
    void generateLocally(const PublishCoverRequest& request, const QString& key,
                         AICallback<FramboltPublishCoverResult> done);

    void generateWithBackend(const PublishCoverRequest& request, const QString& key,
                             AICallback<FramboltPublishCoverResult> done);

    AIBackendClient& m_backend;
    NanoBananaService& m_nanoBanana;
};

} // namespace frambolt
