#pragma once

// The assistant's network client. One request at a time per run: the route choice, the
// product backend's functions "projectChat", "chatProject" and "generatePost" in turn, and
// the provider's Responses API with the user's own key when the backend has no answer or
// may not be used. Streamed answers are read as they arrive; the reports go to the
// request's callbacks, the result to its completion handler.
//
// Thread contract: the service, its HttpClient and every run live on the thread that
// created the service, which must run an event loop (in the application a worker thread,
// see AssistantChatClient). Callbacks and completion handlers run on that thread; nothing
// runs after a run is cancelled.

#include "cloud/assistant/project_chat_request.h"
#include "cloud/assistant/project_chat_types.h"

#include <QObject>

#include <expected>
#include <functional>
#include <map>
#include <memory>

namespace frambolt {

class HttpClient;
class ProjectChatRun;

class OpenAIProjectChatService : public QObject {
    Q_OBJECT
public:
    explicit OpenAIProjectChatService(ProjectChatServiceConfiguration configuration,
                                      QObject* parent = nullptr);
    ~OpenAIProjectChatService() override;

    // Starts one request; `done` runs exactly once unless the run is cancelled or the service
    // destroyed first. Returns the run's number for cancel().
    quint64 respond(ProjectChatRequest request, ProjectChatCallbacks callbacks,
                    ProjectChatCompletion done);
    // Stops a run: its transfer is aborted and none of its callbacks runs any more.
    void cancel(quint64 run);
    bool isRunning(quint64 run) const;

    static bool shouldRetryFramboltBackend(const OpenAIProjectChatServiceError& error)
    {
        return shouldTryNextProjectChatEndpoint(error);
    }

private:
    ProjectChatServiceConfiguration m_configuration;
    std::unique_ptr<HttpClient> m_http;
    std::map<quint64, ProjectChatRun*> m_runs;
    quint64 m_nextRun = 1;
};

} // namespace frambolt
