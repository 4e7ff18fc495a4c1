#pragma once

// Produces a project's publish copy: through the backend function
// "framboltGeneratePublishPost" when a signed-in user and a cloud project are there, and
// with the user's own Gemini key when they are not or the backend has no such function
// (404). Keeps nothing between calls.
//
// Thread contract: main thread only; callbacks run on the main thread.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/ai_error_table.h"
#include "project/project_publish_state.h"

#include <QObject>
#include <QString>

#include <optional>

namespace frambolt {

class GeminiService;

// Publish metadata generation's failures ("FramboltPublishMetadataServiceError"), numbered in
// this order: requestFailed, missingAPIKey, backendUnavailable, invalidResponse,
// cloudProjectRequired. requestFailed shows the server's message when there is one.
const AIErrorTable& publishMetadataServiceErrors();

enum class FramboltPublishMetadataTransport { framboltAI, localGemini };

struct FramboltPublishMetadataResult {
    GeminiPublishPackage package;
    FramboltPublishMetadataTransport transport = FramboltPublishMetadataTransport::framboltAI;
    // Whether the backend recorded the AI usage itself; never for the local path, whose
    // usage the caller records.
    bool usageRecorded = false;
};

struct PublishMetadataRequest {
    FramboltAIBackendCaller caller; // no user: straight to the local path
    std::optional<QString> previewImageDataURL;
    QString contextSummary;
    QString captionsSummary;
    QString extraInstructions;
    std::optional<QString> geminiAPIKey;
};

struct FramboltPublishMetadataBackendResponse {
    GeminiPublishPackage package;
    bool usageRecorded = false;
};

namespace PublishMetadataBackend {

nlohmann::json requestBody(const PublishMetadataRequest& request);

// The backend's answer: the normalised package, nothing for 404 (no such function), or the
// failure to report. Pure; any thread.
AIResult<std::optional<FramboltPublishMetadataBackendResponse>>
decodeReply(const HttpResult& result);

} // namespace PublishMetadataBackend

class FramboltPublishMetadataService : public QObject {
public:
    FramboltPublishMetadataService(AIBackendClient& backend, GeminiService& gemini,
                                   QObject* parent = nullptr);

    // The caller's ID token is added by the backend client when it has none.
    void generatePublishMetadata(const PublishMetadataRequest& request,
                                 AICallback<FramboltPublishMetadataResult> done);

private:
    void generateLocally(const PublishMetadataRequest& request, const QString& key,
                         AICallback<FramboltPublishMetadataResult> done);

    void generateWithBackend(const PublishMetadataRequest& request, const QString& key,
                             AICallback<FramboltPublishMetadataResult> done);

    AIBackendClient& m_backend;
    GeminiService& m_gemini;
};

} // namespace frambolt
