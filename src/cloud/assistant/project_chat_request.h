#pragma once

// One assistant request as the editor prepares it, the client's configuration, and the JSON
// bodies the three routes send. Value types and pure functions; any thread.
//
// The user's own key travels in ProjectChatRequest::apiKey only: no function here or in the
// service writes it to a log line, an error text or anything stored.

#include "cloud/assistant/project_chat_types.h"
#include "cloud/firebase_configuration.h"

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace frambolt {

struct ProjectChatRequest {
    // The backend route: used only when both the functions base URL and a user ID (not
    // blank) are given; the ID token is then sent as a Bearer authorization.
    std::optional<QUrl> functionsBaseURL;
    std::optional<QString> authenticatedUserID;
    std::optional<QString> idToken;
    // The user's own provider key (a secret); the direct route needs it.
    std::optional<QString> apiKey;

    ProjectChatPromptProfile promptProfile = ProjectChatPromptProfile::conversation;
    std::optional<QString> previousResponseID;
    QString userMessage;
    QString contextSummary;
    QString projectJSON;
    std::optional<QString> previewImageDataURL;
};

struct ProjectChatServiceConfiguration {
    // The provider's API root; the direct route posts to <root>/responses.
    QUrl providerBaseURL = QUrl(QStringLiteral("https://api.openai.com/v1"));
    QString backendModel = QStringLiteral("gemini-3-flash-preview");
    QString directModel = QStringLiteral("gpt-5.4");
    // Per request, for each endpoint separately.
    int requestTimeoutMs = 300'000;
    // Bodies read whole (error bodies, buffered answers) and single stream lines; more is an
    // invalid response.
    qsizetype maximumBodyBytes = 32 * 1024 * 1024;
    qsizetype maximumLineBytes = 8 * 1024 * 1024;
    // The full-project prompt's knowledge base: this text when given, else the override file
    // (the resource "AI/FramboltKnowledgeBase.md" the application finds), read once by the
    // service on its own thread, else the built-in one.
    QString knowledgeBaseMarkdown;
    std::optional<QString> knowledgeBaseFilePath;

    // The provider root from OPENAI_BASE_URL and the model names from
    // FRAMBOLT_ASSISTANT_BACKEND_MODEL / FRAMBOLT_ASSISTANT_OPENAI_MODEL (environment, then
    // the information dictionary), each falling back to the default above. A provider root
    // is taken only as https, or as http to the loopback host, so the key never crosses a
    // network in the clear.
    static ProjectChatServiceConfiguration load(const CloudInfoDictionary& infoDictionary,
                                                const CloudEnvironment& environment);
};

// The URL of a function under the functions base URL (one path component appended).
QUrl projectChatFunctionURL(const QUrl& functionsBaseURL, const QString& name);
// <provider root>/responses.
QUrl projectChatResponsesURL(const QUrl& providerBaseURL);

// The body of "projectChat" and "chatProject".
nlohmann::json projectChatBackendBody(const ProjectChatRequest& request, const QString& userID,
                                      const QString& model, const QString& instructions);
// The body of the compatibility function.
nlohmann::json projectChatGeneratePostBody(const QString& userID, const QString& prompt);
// The body of the provider's Responses API.
nlohmann::json projectChatDirectBody(const ProjectChatRequest& request, const QString& model,
                                     const QString& instructions);

} // namespace frambolt
