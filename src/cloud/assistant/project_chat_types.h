#pragma once

// The vocabulary of the assistant's chat client: the reply, the route that produced it, the
// progress records reported while an answer streams in, the errors, and the prompt profiles.
// Value types; any thread.

#include "cloud/ai/ai_service_error.h"
#include "cloud/http_client.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

// The route that produced an answer.
enum class OpenAIProjectChatTransport {
    framboltAI,   // the product backend, including its compatibility function
    directOpenAI, // the provider's Responses API with the user's own key
};

// "framboltAI" / "directOpenAI", as written in diagnostic lines.
QString transportCaseName(OpenAIProjectChatTransport transport);
// "framboltai" / "directopenai", as stored in the transcript's message summaries.
QString transportStoredText(OpenAIProjectChatTransport transport);
// Reads a stored text back: trimmed, lower-cased, one of the two texts; else none.
std::optional<OpenAIProjectChatTransport> transportFromStoredText(const QString& text);

enum class OpenAIProjectChatProgressPhase {
    preparingContext,
    analyzingProject,
    draftingResponse,
    generatingProjectJSON,
    finalizingResponse,
};

struct OpenAIProjectChatStreamUpdate {
    OpenAIProjectChatTransport transport = OpenAIProjectChatTransport::framboltAI;
    OpenAIProjectChatProgressPhase phase = OpenAIProjectChatProgressPhase::preparingContext;
    QString previewText;                // the user-facing answer so far
    qint64 rawOutputCharacterCount = 0; // user-perceived characters of the output so far
    std::optional<QString> proposedProjectJSONPreview;       // the payload draft so far
    std::optional<qint64> proposedProjectJSONCharacterCount; // present exactly with the draft
    std::optional<QString> responseID;

    bool operator==(const OpenAIProjectChatStreamUpdate&) const = default;
};

struct OpenAIProjectChatReply {
    std::optional<QString> responseID;
    QString assistantMessage;
    std::optional<QString> proposalSummary;
    std::optional<QString> proposedOperationsJSON;
    std::optional<QString> proposedProjectJSON;
    std::optional<std::int64_t> totalTokensUsed;
    OpenAIProjectChatTransport transport = OpenAIProjectChatTransport::directOpenAI;

    bool operator==(const OpenAIProjectChatReply&) const = default;
};

// A failed chat request. `service` is one of the service's own cases (the AI features' shared
// list: requestFailed, authenticationRequired, missingAPIKey, backendUnavailable,
// invalidResponse); `statusError` is an unreadable error body (domain "FramboltProjectChat",
// the HTTP status as code) and `transfer` a failure of the connection, a time-out or a
// cancellation, passed on unchanged.
struct OpenAIProjectChatServiceError {
    enum class Kind {
        service,
        statusError,
        transfer,
    };

    Kind kind = Kind::service;
    AIServiceError error = AIServiceError::invalidResponse; // service: the case
    QString message;               // requestFailed: the backend's or provider's message
    int code = 0;                  // statusError: the HTTP status
    std::optional<HttpError> http; // transfer: the client's error

    static constexpr const char* statusErrorDomain = "FramboltProjectChat";

    static OpenAIProjectChatServiceError requestFailed(QString message);
    static OpenAIProjectChatServiceError of(AIServiceError error);
    // Whether this is the service's own `error`.
    bool is(AIServiceError serviceError) const
    {
        return kind == Kind::service && error == serviceError;
    }
    static OpenAIProjectChatServiceError status(int httpStatus);
    static OpenAIProjectChatServiceError transferFailed(HttpError error);

    // The sentence shown to the user.
    QString description() const;
    bool operator==(const OpenAIProjectChatServiceError&) const = default;
};

// The six system-prompt profiles; compared only, never stored.
enum class ProjectChatPromptProfile {
    conversation,
    fullProject,
    focusedOperations,
    focusedOperationsRecovery,
    captionSegments,
    captionSegmentsRecovery,
};

// The case name, as written in diagnostic lines.
QString promptProfileCaseName(ProjectChatPromptProfile profile);

// The three optional reports of a running request, each called on the thread that runs it,
// one at a time, in the order the answer arrives. A missing one is skipped; no diagnostic
// text is built without `onDiagnosticLog`.
struct ProjectChatCallbacks {
    std::function<void(OpenAIProjectChatTransport, const QString&)> onAssistantTextUpdate;
    std::function<void(const OpenAIProjectChatStreamUpdate&)> onStreamUpdate;
    std::function<void(const QString&)> onDiagnosticLog;
};

using ProjectChatResult = std::expected<OpenAIProjectChatReply, OpenAIProjectChatServiceError>;
using ProjectChatCompletion = std::function<void(ProjectChatResult)>;

// The backend's endpoints in the order a request tries them.
inline constexpr const char* projectChatEndpointCandidates[] = {"projectChat", "chatProject",
                                                                "generatePost"};
// Whether the next endpoint may be tried after `error`: a requestFailed message that names the
// model as unknown or unsupported.
bool shouldTryNextProjectChatEndpoint(const OpenAIProjectChatServiceError& error);

} // namespace frambolt
