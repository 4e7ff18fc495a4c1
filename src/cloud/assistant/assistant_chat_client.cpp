/*
 * Runs each assistant request on a worker thread and brings its reports back to the caller's
 * thread in batches. respond obtains an ID token when the backend route applies, then dispatch
 * posts the request to the worker, where the service is created on first use. The worker gathers
 * reports in the shared State under its mutex, and deliverReports empties them on the caller's
 * thread before the completion runs. cancel sets a flag that is checked before each callback and
 * then asks the worker to stop the transfer.
 */
#include "cloud/assistant/assistant_chat_client.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <mutex>
#include <optional>
#include <vector>

namespace frambolt {

struct AssistantChatCall::State {
    std::atomic<bool> cancelled{false};
    // True from creation, so a request still waiting for its token counts as running.
    std::atomic<bool> running{true};
    // Worker thread only.
    std::optional<quint64> run;

    // Turns null when the client is destroyed; cancel() checks it before calling cancelOnWorker,
    // which holds a plain pointer to the client.
    QPointer<AssistantChatClient> client;
    std::function<void()> cancelOnWorker;

    // The undelivered newest answer text and progress record; guarded by mutex.
    std::mutex mutex;
    std::vector<QString> pendingLogs;
    std::optional<std::pair<OpenAIProjectChatTransport, QString>> pendingText;
    std::optional<OpenAIProjectChatStreamUpdate> pendingProgress;
    bool reportsPosted = false; // a delivery is on its way to the caller's thread
    // Caller's thread only: when the last batch was delivered.
    QElapsedTimer deliveredAt;
};

namespace {

// Batches of reports reach the caller's thread at most this often, so a stream of many small
// deltas costs the caller one update per frame, not one per delta.
constexpr qint64 kReportSpacingMs = 16;

// On the caller's thread: everything gathered so far, diagnostic lines first, then the newest
// text and progress record.
void deliverReports(AssistantChatCall::State& state, const ProjectChatCallbacks& shown)
{
    std::vector<QString> logs;
    std::optional<std::pair<OpenAIProjectChatTransport, QString>> text;
    std::optional<OpenAIProjectChatStreamUpdate> progress;
    {
        // The gathered reports are moved out under the lock and shown after it is released, so the
        // worker is not held up by the caller's callbacks. Clearing reportsPosted in the same step
        // lets the next report post a new delivery; left true, none would follow.
        std::lock_guard lock(state.mutex);
        logs = std::exchange(state.pendingLogs, {});
        text = std::exchange(state.pendingText, std::nullopt);
        progress = std::exchange(state.pendingProgress, std::nullopt);
        state.reportsPosted = false;
    }
    state.deliveredAt.start();
    for (const QString& line : logs) {
        // Checked again for each line because a callback may itself cancel the request.
        if (state.cancelled)
            return;
        shown.onDiagnosticLog(line);
    }
    if (text && !state.cancelled)
        shown.onAssistantTextUpdate(text->first, text->second);
    if (progress && !state.cancelled)
        shown.onStreamUpdate(*progress);
}

} // namespace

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
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    m_workerContext = new QObject;
    m_workerContext->moveToThread(&m_thread);
    m_thread.start();
}

// The blocking call queues behind the jobs already posted to the worker, so those that hold a
// plain this finish while the client still exists. It must not run on the worker thread, where it
// would wait for itself.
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
    // A weak pointer, since the state owns cancelOnWorker and a shared one would keep the state
    // alive for ever.
    std::weak_ptr<AssistantChatCall::State> weak = state;
    state->cancelOnWorker = [this, worker, weak] {
        QMetaObject::invokeMethod(worker, [this, weak] {
            const auto state = weak.lock();
            if (!state)
                return;
            // No run is recorded when the request has not reached the service or had already ended
            // when the service's respond returned.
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
        // The token may arrive after the client was destroyed or the request cancelled; nothing is
        // posted then.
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

    // Reports made on the worker thread, gathered and delivered here in one batch at a time,
    // batches at least a frame apart.
    auto shown = std::make_shared<const ProjectChatCallbacks>(std::move(callbacks));
    const auto post = [client, state, shown] {
        // Called with the mutex held.
        if (std::exchange(state->reportsPosted, true))
            return;
        QMetaObject::invokeMethod(client, [client, state, shown] {
            // The first batch goes at once. Later, if the last one was 5 ms ago, the timer waits
            // the other 11 ms, and reports arriving meanwhile join the same batch because
            // reportsPosted stays true.
            const qint64 waited =
                state->deliveredAt.isValid() ? state->deliveredAt.elapsed() : kReportSpacingMs;
            if (waited >= kReportSpacingMs)
                deliverReports(*state, *shown);
            else
                QTimer::singleShot(kReportSpacingMs - waited, client.data(),
                                   [state, shown] { deliverReports(*state, *shown); });
        });
    };
    ProjectChatCallbacks relayed;
    if (shown->onDiagnosticLog) {
        relayed.onDiagnosticLog = [state, post](const QString& line) {
            std::lock_guard lock(state->mutex);
            state->pendingLogs.push_back(line);
            post();
        };
    }
    if (shown->onAssistantTextUpdate) {
        relayed.onAssistantTextUpdate = [state, post](OpenAIProjectChatTransport transport,
                                                      const QString& text) {
            std::lock_guard lock(state->mutex);
            state->pendingText.emplace(transport, text);
            post();
        };
    }
    if (shown->onStreamUpdate) {
        relayed.onStreamUpdate = [state, post](const OpenAIProjectChatStreamUpdate& update) {
            std::lock_guard lock(state->mutex);
            state->pendingProgress = update;
            post();
        };
    }
    ProjectChatCompletion relayedDone = [client, state, shown,
                                         done = std::move(done)](ProjectChatResult result) {
        state->running = false;
        // The final reports do not wait for the frame spacing; a timer still pending then finds
        // nothing left to show.
        QMetaObject::invokeMethod(client,
                                  [state, shown, done, result = std::move(result)]() mutable {
                                      // Reports still waiting for their frame come first.
                                      deliverReports(*state, *shown);
                                      if (!state->cancelled && done)
                                          done(std::move(result));
                                  });
    };

    QMetaObject::invokeMethod(m_workerContext, [this, state, request = std::move(request),
                                                relayed = std::move(relayed),
                                                relayedDone = std::move(relayedDone)]() mutable {
        // cancel() posts its job behind this one, so a request cancelled before it starts has to
        // be stopped here.
        if (state->cancelled) {
            state->running = false;
            return;
        }
        // Built here so that the service belongs to the worker thread, like its parent.
        if (!m_service)
            m_service = new OpenAIProjectChatService(m_configuration, m_workerContext);
        const quint64 run =
            m_service->respond(std::move(request), std::move(relayed), std::move(relayedDone));
        // The run may have ended inside respond already; only one still going is kept for
        // cancel().
        if (m_service->isRunning(run))
            state->run = run;
    });
}

} // namespace frambolt
