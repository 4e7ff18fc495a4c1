#pragma once

// Asks Gemini's image model for one 16:9 image with the user's own API key, optionally
// guided by one reference image, and writes it into a folder. Keeps nothing between calls.
//
// Thread contract: main thread only; reading the reference image and writing the result run
// on worker threads; callbacks run on the main thread.

#include "cloud/ai/ai_error_table.h"
#include "cloud/firebase_configuration.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace frambolt {

// The local image path's failures ("NanoBananaServiceError"), numbered in this order:
// missingAPIKey, invalidResponse, malformedAPIKey.
const AIErrorTable& nanoBananaServiceErrors();

namespace GeminiImage {

inline constexpr const char* modelName = "gemini-3.1-flash-image-preview";

// The registry's type for the extension, else by extension (png, jpg/jpeg, webp, heic),
// else "application/octet-stream".
QString referenceMimeType(const QString& path);

// `referenceImage` is (media type, bytes) when a reference goes along.
nlohmann::json requestBody(const QString& prompt,
                           const std::optional<std::pair<QString, QByteArray>>& referenceImage);

// The bytes of the first image of the first candidate, whatever the HTTP status, or the
// failure to report. Pure.
AIResult<QByteArray> decodeReply(const HttpResult& result);

} // namespace GeminiImage

class AIBackendClient;

class NanoBananaService : public QObject {
public:
    NanoBananaService(AIBackendClient& backend, QUrl baseURL,
                      CloudEnvironment environment = currentProcessEnvironment(),
                      QObject* parent = nullptr);

    // The result is the path of the image written: "nano-banana-<yyyyMMdd-HHmmss>" with
    // the extension its bytes call for ("png" when they are of no known kind).
    void generateImage(const QString& prompt, const QString& outputDirectory,
                       const std::optional<QString>& referenceImagePath,
                       const std::optional<QString>& apiKey, AICallback<QString> done);

private:
    AIBackendClient& m_backend;
    QUrl m_baseURL;
    CloudEnvironment m_environment;
};

} // namespace frambolt
