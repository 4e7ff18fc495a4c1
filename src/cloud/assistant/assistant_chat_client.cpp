#include "cloud/assistant/assistant_chat_client.h"

#include <QPointer>

#include <mutex>
#include <optional>

namespace frambolt {

struct AssistantChatCall::State {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> running{true};
    // Worker thread only.
    std::optional<quint64> run;

    QPointer<AssistantChatClient> client;
    std::function<void()> cancelOnWorker;

    // The undelivered newest answer text and progress record; guarded by mutex.
    std::mutex mutex;
    std::optional<std::pair<OpenAIProjectChatTransport, QString>> pendingText;
    bool textPosted = false;
    std::optional<OpenAIProjectChatStreamUpdate> pendingProgress;
    bool progressPosted = false;
};

void AssistantChatCall::cancel()
{
    if (!m_state || m_state->cancelled.exchange(true))
        return;
    if (m_state->client && m_state->cancelOnWorker)
        m_state->cancelOnWorker();
}

bool AssistantChatCall::isRunning() const
{
    return m_state && m_state->running.load();
}

AssistantChatClient::AssistantChatClient(ProjectChatServiceConfiguration configuration,
                                         ProjectChatIDTokenProvider idTokens, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_idTokens(std::move(idTokens))
{
    m_thread.setObjectName(QStringLiteral("assistant-chat"));
    m_workerContext = new QObject;
    m_workerContext->moveToThread(&m_thread);
    m_thread.start();
}

AssistantChatClient::~AssistantChatClient()
{
    // The service and its transfers end on their own thread, silently.
    QMetaObject::invokeMethod(
        m_workerContext,
        [this] {
            delete m_service;
            m_service = nullptr;
            delete m_workerContext;
            m_workerContext = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

AssistantChatCall AssistantChatClient::respond(ProjectChatRequest request,
                                               ProjectChatCallbacks callbacks,
                                               ProjectChatCompletion done)
{
    auto state = std::make_shared<AssistantChatCall::State>();
    state->client = this;
    QObject* worker = m_workerContext;
    std::weak_ptr<AssistantChatCall::State> weak = state;
    state->cancelOnWorker = [this, worker, weak] {
        QMetaObject::invokeMethod(worker, [this, weak] {
            const auto state = weak.lock();
            if (!state)
                return;
            if (state->run && m_service)
                m_service->cancel(*state->run);
            state->running = false;
        });
    };

    const bool backendEligible = request.functionsBaseURL && request.authenticatedUserID &&
                                 !request.authenticatedUserID->trimmed().isEmpty();
    if (!backendEligible || !m_idTokens) {
        dispatch(state, std::move(request), std::move(callbacks), std::move(done));
        return AssistantChatCall(state);
    }
    const QPointer<AssistantChatClient> self(this);
    m_idTokens([self, state, request = std::move(request), callbacks = std::move(callbacks),
                done = std::move(done)](std::expected<QString, QString> token) mutable {
        if (!self || state->cancelled) {
            state->running = false;
            return;
        }
        // Without a token the run says that a sign-in is needed.
        request.idToken = token ? std::optional<QString>(*token) : std::nullopt;
        self->dispatch(state, std::move(request), std::move(callbacks), std::move(done));
    });
    return AssistantChatCall(state);
}

void AssistantChatClient::dispatch(std::shared_ptr<AssistantChatCall::State> state,
                                   ProjectChatRequest request, ProjectChatCallbacks callbacks,
                                   ProjectChatCompletion done)
{
    const QPointer<AssistantChatClient> client(this);
    using State = AssistantChatCall::State;

    // Reports made on the worker thread and delivered here.
    ProjectChatCallbacks relayed;
    if (callbacks.onDiagnosticLog) {
        relayed.onDiagnosticLog = [client, state,
                                   log = callbacks.onDiagnosticLog](const QString& line) {
            QMetaObject::invokeMethod(client, [state, log, line] {
                if (!state->cancelled)
                    log(line);
            });
        };
    }
    if (callbacks.onAssistantTextUpdate) {
        relayed.onAssistantTextUpdate = [client, state, show = callbacks.onAssistantTextUpdate](
                                            OpenAIProjectChatTransport transport,
                                            const QString& text) {
            {
                std::lock_guard lock(state->mutex);
                state->pendingText.emplace(transport, text);
                if (std::exchange(state->textPosted, true))
                    return;
            }
            QMetaObject::invokeMethod(client, [state, show] {
                std::optional<std::pair<OpenAIProjectChatTransport, QString>> pending;
                {
                    std::lock_guard lock(state->mutex);
                    pending = std::exchange(state->pendingText, std::nullopt);
                    state->textPosted = false;
                }
                if (pending && !state->cancelled)
                    show(pending->first, pending->second);
            });
        };
    }
    if (callbacks.onStreamUpdate) {
        relayed.onStreamUpdate = [client, state, show = callbacks.onStreamUpdate](
                                     const OpenAIProjectChatStreamUpdate& update) {
            {
                std::lock_guard lock(state->mutex);
                state->pendingProgress = update;
                if (std::exchange(state->progressPosted, true))
                    return;
            }
            QMetaObject::invokeMethod(client, [state, show] {
                std::optional<OpenAIProjectChatStreamUpdate> pending;
                {
                    std::lock_guard lock(state->mutex);
                    pending = std::exchange(state->pendingProgress, std::nullopt);
                    state->progressPosted = false;
                }
                if (pending && !state->cancelled)
                    show(*pending);
            });
        };
    }
    ProjectChatCompletion relayedDone = [client, state,
                                         done = std::move(done)](ProjectChatResult result) {
        state->running = false;
        QMetaObject::invokeMethod(client, [state, done, result = std::move(result)]() mutable {
            if (!state->cancelled && done)
                done(std::move(result));
        });
    };

    QMetaObject::invokeMethod(m_workerContext, [this, state, request = std::move(request),
                                                relayed = std::move(relayed),
                                                relayedDone = std::move(relayedDone)]() mutable {
        if (state->cancelled) {
            state->running = false;
            return;
        }
        if (!m_service)
            m_service = new OpenAIProjectChatService(m_configuration, m_workerContext);
        const quint64 run =
            m_service->respond(std::move(request), std::move(relayed), std::move(relayedDone));
        if (m_service->isRunning(run))
            state->run = run;
    });
}

} // namespace frambolt
