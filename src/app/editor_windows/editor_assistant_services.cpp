/*
 * Connects the editor's assistant to the chat client and to the application's account,
 * preferences, usage recording and log. The constructor creates the client with a provider that
 * fetches an ID token on demand; connecting an editor then hands its assistant a set of callbacks.
 * Chat requests go through those callbacks to the client, while questions about the account or the
 * key go to the model.
 */
#include "app/editor_windows/editor_assistant_services.h"

#include "app/app_model.h"
#include "app/services/cloud_auth_state_source.h"
#include "app/model/account_session.h"
#include "app/model/ai_access_port.h"
#include "app/model/account_texts.h"
#include "app/model/ai_usage_recording.h"
#include "app/model/app_log.h"
#include "app/model/app_preferences.h"
#include "editor/frambolt_editor_view.h"
#include "editor/assistant/assistant_conversation.h"

#include <QPointer>
#include <QProcessEnvironment>

namespace frambolt {

namespace {

// Takes a snapshot of the environment; variables changed after the client has been configured have
// no effect on it.
CloudEnvironment processEnvironment()
{
    CloudEnvironment map;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        map[name] = environment.value(name);
    return map;
}

} // namespace

EditorAssistantServices::EditorAssistantServices(const AppModel* model, QObject* parent)
    : QObject(parent), m_model(model)
{
    // The provider is handed over to the client and runs later, so it checks that this object
    // still exists before reading the model.
    QPointer<EditorAssistantServices> self(this);
    ProjectChatIDTokenProvider idTokens = [self](auto answer) {
        // Made anew for each token request, so it reflects the account at that moment. Without
        // this object or its model the access is empty, and the test below turns that into the
        // signed-out answer.
        const AIAccess access =
            self && self->m_model ? makeAIAccess(*self->m_model) : AIAccess();
        if (!access.currentIDToken) {
            answer(std::unexpected(QStringLiteral("Not signed in.")));
            return;
        }
        // Any failure to get a token is reported with the same text; the error that came with it
        // is dropped.
        access.currentIDToken([answer](std::expected<QString, QString> token) {
            if (token)
                answer(*token);
            else
                answer(std::unexpected(QStringLiteral("Not signed in.")));
        });
    };
    m_client = new AssistantChatClient(
        ProjectChatServiceConfiguration::load(CloudInfoDictionary::object(), processEnvironment()),
        std::move(idTokens), this);
}

AssistantConversationHooks EditorAssistantServices::hooks()
{
    AssistantConversationHooks hooks;
    const AppModel* model = m_model;
    // A guarded copy, because the conversation may keep the hooks longer than the client lives.
    QPointer<AssistantChatClient> client(m_client);
    // Set before the model check, so that a conversation without a model still has a respond hook
    // to call.
    hooks.respond = [client](ProjectChatRequest request, ProjectChatCallbacks callbacks,
                             ProjectChatCompletion done) {
        if (!client) {
            // Here done runs before respond returns, and the caller gets an empty call. Callers
            // must cope with a completion that arrives before they hold the call.
            done(std::unexpected(OpenAIProjectChatServiceError::of(
                OpenAIProjectChatServiceError::Kind::backendUnavailable)));
            return AssistantChatCall();
        }
        return client->respond(std::move(request), std::move(callbacks), std::move(done));
    };
    if (!model)
        return hooks; // signed out, not configured, no key: the pane says so and sends nothing
    // From here on the callbacks copy the raw model pointer, so the model must outlive the hooks.
    hooks.appendLog = [model](const QString& line) { model->appLog().appendLog(line); };
    hooks.resolvedOpenAIAPIKey = [model] { return model->preferences().resolvedOpenAIAPIKey(); };
    hooks.setOpenAIAPIKey = [model](const QString& key) {
        model->preferences().setOpenAIAPIKey(key);
    };
    // The access object is local; its functions are copied into the hooks and stay usable after it
    // is gone.
    const AIAccess access = makeAIAccess(*model);
    hooks.canUseFramboltAIBackend = access.canUseFramboltAIBackend;
    hooks.isAITokenLimitReached = access.isAITokenLimitReached;
    hooks.hasAuthenticatedSession = [model] {
        return model->accountSession().hasAuthenticatedSession();
    };
    hooks.accountAIUsageDisplay = [model] {
        // Worked out from the current usage summary at each call, so a refreshed summary shows
        // without setting the hooks again.
        return accountAIUsageDisplay(model->accountSession().effectiveUsageSummary());
    };
    hooks.authenticatedUserID = access.authenticatedUserID;
    hooks.functionsBaseURL = access.functionsBaseURL;
    hooks.recordProjectChatUsage = [model](std::int64_t tokens) {
        model->aiUsageRecording().recordProjectChatUsage(tokens);
    };
    hooks.refreshAIUsageSummary = [model] {
        // No completion is passed: the conversation sees the outcome only when it next asks for
        // the usage display or the limit.
        model->aiUsageRecording().refreshAIUsageSummaryFromServer();
    };
    return hooks;
}

void EditorAssistantServices::connect(FramboltEditorView& editor)
{
    editor.controllers().assistant().setHooks(hooks());
}

} // namespace frambolt
