/*
 * Keeps the running requests in a map by number and gives them one shared HTTP client and
 * configuration. respond() registers a run before starting it, and the run's finished() signal
 * takes it out again, whether it succeeded, failed or was cancelled.
 */
#include "cloud/assistant/project_chat_service.h"

#include "cloud/assistant/project_chat_prompts.h"
#include "cloud/assistant/project_chat_run.h"
#include "cloud/http_client.h"

namespace frambolt {

OpenAIProjectChatService::OpenAIProjectChatService(ProjectChatServiceConfiguration configuration,
                                                   QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)),
      m_http(std::make_unique<HttpClient>())
{
    // Done before any run exists, because runs refer to this configuration instead of copying it.
    if (m_configuration.knowledgeBaseMarkdown.isEmpty()) {
        m_configuration.knowledgeBaseMarkdown =
            ProjectChatPrompts::loadKnowledgeBaseMarkdown(m_configuration.knowledgeBaseFilePath);
    }
}

OpenAIProjectChatService::~OpenAIProjectChatService()
{
    // Runs end silently with the service; their transfers are aborted before the client goes.
    for (auto& [id, run] : m_runs) {
        // Disconnecting first keeps the finished() handler from erasing map entries during this
        // loop.
        run->disconnect(this);
        run->cancel();
    }
    m_http.reset();
    for (auto& [id, run] : m_runs)
        delete run;
    m_runs.clear();
}

quint64 OpenAIProjectChatService::respond(ProjectChatRequest request,
                                          ProjectChatCallbacks callbacks,
                                          ProjectChatCompletion done)
{
    const quint64 id = m_nextRun++;
    auto* run = new ProjectChatRun(*m_http, m_configuration, std::move(request),
                                   std::move(callbacks), std::move(done), this);
    m_runs.emplace(id, run);
    // Connected before start(), which can finish at once, for example without any credentials;
    // `done` has then run before respond() returns.
    connect(run, &ProjectChatRun::finished, this, [this, id] {
        const auto it = m_runs.find(id);
        if (it == m_runs.end())
            return;
        // The signal comes from inside the run's own method, so deletion must wait for the event
        // loop.
        it->second->deleteLater();
        m_runs.erase(it);
    });
    run->start();
    return id;
}

void OpenAIProjectChatService::cancel(quint64 run)
{
    // Unknown or finished numbers are ignored. cancel() erases the entry through finished(), so
    // `it` is invalid afterwards.
    if (const auto it = m_runs.find(run); it != m_runs.end())
        it->second->cancel();
}

bool OpenAIProjectChatService::isRunning(quint64 run) const
{
    const auto it = m_runs.find(run);
    // Inside a completion handler the run is still in the map but already finished, so this
    // returns false.
    return it != m_runs.end() && !it->second->isFinished();
}

} // namespace frambolt
