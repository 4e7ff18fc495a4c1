#pragma once

// One request of OpenAIProjectChatService from its route choice to its reply or error: the
// backend's endpoints in turn (with the retry and fall-back rules), its buffered and
// streamed answers, the compatibility function, and the direct route.
//
// Thread contract: lives on the service's thread; every step runs from the HttpClient's
// callbacks there. Owned by the service.

#include "cloud/assistant/generate_post_stream_parser.h"
#include "cloud/assistant/project_chat_request.h"
#include "cloud/assistant/project_chat_types.h"
#include "cloud/assistant/responses_stream_parser.h"
#include "cloud/http_client.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace frambolt {

class ProjectChatRun : public QObject {
    Q_OBJECT
public:
    ProjectChatRun(HttpClient& http, const ProjectChatServiceConfiguration& configuration,
                   ProjectChatRequest request, ProjectChatCallbacks callbacks,
                   ProjectChatCompletion done, QObject* parent);

    void start();
    // Aborts the transfer; no callback or completion runs afterwards.
    void cancel();
    bool isFinished() const { return m_finished; }

signals:
    void finished();

private:
    // What the current response's body is read for.
    enum class BodyMode { skip, collect, stream, compatibilityStream };

    void tryEndpoint(int index);
    void sendBackendRequest(int index);
    void sendGeneratePost(int index);
    void respondDirectly();
    void onBackendDone(int index, std::expected<void, HttpError> result);
    void onGeneratePostDone(int index, std::expected<void, HttpError> result);
    void onDirectDone(std::expected<void, HttpError> result);
    void readBufferedAnswer(const QString& endpoint);
    void backendUnavailable();

    // Starts a call whose head picks the body mode through `onHead`.
    void startCall(const QUrl& url, const QByteArray& bearer, const nlohmann::json& body,
                   std::function<void(const HttpResponseHead&)> onHead,
                   std::function<void(std::expected<void, HttpError>)> onDone);
    void onChunk(const QByteArray& piece);
    // Fails the run when a chunked event stream ended without its last event: the network
    // layer cannot tell such a cut from a whole body. Returns whether it failed.
    bool streamWasCut();

    void log(const QString& line) const;
    bool logging() const { return bool(m_callbacks.onDiagnosticLog); }
    void succeed(OpenAIProjectChatReply reply);
    void fail(OpenAIProjectChatServiceError error);
    QString knowledgeBase() const;

    HttpClient& m_http;
    const ProjectChatServiceConfiguration& m_configuration;
    ProjectChatRequest m_request;
    ProjectChatCallbacks m_callbacks;
    ProjectChatCompletion m_done;

    QString m_userID;
    QString m_apiKey;
    QByteArray m_backendBody; // built once, sent to both structured endpoints

    HttpCall m_call;
    std::optional<HttpResponseHead> m_head;
    BodyMode m_mode = BodyMode::skip;
    QByteArray m_body;
    std::unique_ptr<ResponsesStreamParser> m_streamParser;
    std::unique_ptr<GeneratePostStreamParser> m_compatibilityParser;
    bool m_finished = false;
};

} // namespace frambolt
