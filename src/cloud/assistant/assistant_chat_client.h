#pragma once

// The editor's handle on the assistant's network client. The service and its HTTP client
// run on a worker thread of their own with an event loop, so no network work and no
// parsing of answers runs on the caller's thread.
//
// Reports reach the caller's thread in batches, at most one batch per 16 ms frame: all
// diagnostic lines in order, then the newest answer text and the newest progress record (a
// later one replaces one not delivered yet), so a fast stream costs the caller one update per
// frame instead of one per delta. Whatever is still gathered is delivered before the
// completion, which comes last.
//
// For the backend route the client asks `idTokens` (on the caller's thread) for the
// signed-in user's current ID token first; without one the request fails with
// authenticationRequired.
//
// Thread contract: create, use and destroy on one thread with an event loop (the GUI
// thread); every callback runs on that thread. After cancel() or destruction no callback
// of that request runs.

#include "cloud/ai/ai_access.h"
#include "cloud/assistant/project_chat_service.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>

namespace frambolt {

// Asks for the current ID token and answers once on the caller's thread: the token, or an
// error description. The AI access port's currentIDToken is one.
using ProjectChatIDTokenProvider = std::function<void(AIAccess::IDTokenDone)>;

class AssistantChatCall {
public:
    struct State;

    AssistantChatCall() = default;
    explicit AssistantChatCall(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    // Stops the request; no callback of it runs afterwards. The transfer is aborted on the
    // worker thread right after.
    void cancel();
    // Whether the request still works on the worker thread (true until its transfer has
    // ended, also after cancel() until the worker has stopped it).
    bool isRunning() const;

private:
    std::shared_ptr<State> m_state;
};

class AssistantChatClient : public QObject {
    Q_OBJECT
public:
    AssistantChatClient(ProjectChatServiceConfiguration configuration,
                        ProjectChatIDTokenProvider idTokens, QObject* parent = nullptr);
    ~AssistantChatClient() override;

    AssistantChatCall respond(ProjectChatRequest request, ProjectChatCallbacks callbacks,
                              ProjectChatCompletion done);

private:
    void dispatch(std::shared_ptr<AssistantChatCall::State> state, ProjectChatRequest request,
                  ProjectChatCallbacks callbacks, ProjectChatCompletion done);

    ProjectChatServiceConfiguration m_configuration;
    ProjectChatIDTokenProvider m_idTokens;
    QThread m_thread;
    // Lives on the worker thread; the service is created there on first use. Only touched
    // on the worker thread, and by the destructor after the thread has stopped.
    QObject* m_workerContext = nullptr;
    OpenAIProjectChatService* m_service = nullptr;
};

} // namespace frambolt
