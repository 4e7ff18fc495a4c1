#pragma once

// Generates the publish copy of a project directly with Gemini's generateContent operation
// and the user's own API key: one JSON reply with title, description, keywords, chapters,
// X post and cover text, cleaned into a GeminiPublishPackage. Keeps nothing between calls.
//
// Thread contract: main thread only; callbacks run on the main thread.

#include "cloud/ai/ai_error_table.h"
#include "cloud/firebase_configuration.h"
#include "project/project_publish_state.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace frambolt {

// The local publish path's failures ("GeminiServiceError"), numbered in this order:
// missingAPIKey, invalidResponse, malformedAPIKey.
const AIErrorTable& geminiServiceErrors();

namespace GeminiPublishCopy {

inline constexpr const char* publishModelName = "gemini-3-flash-preview";

// The 32-line instruction text, ending with a line feed after "Additional instructions:".
QString instructionText();
nlohmann::json publishResponseJSONSchema();
// {"inline_data": {"mime_type", "data"}} of an image data URL, or nothing.
std::optional<nlohmann::json> inlineDataPart(const std::optional<QString>& dataURL);
nlohmann::json requestBody(const std::optional<QString>& previewImageDataURL,
                           const QString& contextSummary, const QString& captionsSummary,
                           const QString& extraInstructions);
// The first text of the first candidate, fence lines dropped; nothing when there is none.
std::optional<QByteArray> normalizedJSONPayload(const nlohmann::json& reply);

// The package of a reply, whatever its HTTP status, or the failure to report. Pure.
AIResult<GeminiPublishPackage> decodeReply(const HttpResult& result);

} // namespace GeminiPublishCopy

class AIBackendClient;

class GeminiService : public QObject {
public:
    // `environment` gives FRAMBOLT_GEMINI_API_KEY as a last resort; `baseURL` is the API's.
    GeminiService(AIBackendClient& backend, QUrl baseURL,
                  CloudEnvironment environment = currentProcessEnvironment(),
                  QObject* parent = nullptr);

    void generatePublishPackage(const std::optional<QString>& previewImageDataURL,
                                const QString& contextSummary, const QString& captionsSummary,
                                const QString& extraInstructions,
                                const std::optional<QString>& apiKey,
                                AICallback<GeminiPublishPackage> done);

private:
    AIBackendClient& m_backend;
    QUrl m_baseURL;
    CloudEnvironment m_environment;
};

} // namespace frambolt
