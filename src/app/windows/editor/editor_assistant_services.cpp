/*
 * Fills the assistant's hooks with lambdas that reach one chat client and the application's
 * account parts. connect builds the hooks and hands them to the editor's assistant controller. The
 * client is made in the constructor as a child of this object, so the respond hook checks that it
 * still exists, while the account hooks rest on parts that outlive the window.
 */
#include "app/windows/editor/editor_assistant_services.h"

#include "app/services/cloud_auth_state_source.h"
#include "app/model/account/account_session.h"
#include "app/model/account/account_texts.h"
#include "app/model/account/ai_usage_recording.h"
#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "core/main_thread_check.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/assistant/assistant_conversation.h"

#include <QPointer>
#include <QProcessEnvironment>

namespace frambolt {

namespace {

CloudEnvironment processEnvironment()
{
    // This is a snapshot: variables changed later do not reach a configuration loaded from it.
    CloudEnvironment map;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        map[name] = environment.value(name);
    return map;
}

} // namespace

EditorAssistantServices::EditorAssistantServices(const EditorAccountParts* account, AIAccess ai,
                                                 QObject* parent)
    : QObject(parent), m_account(account ? std::optional(*account) : std::nullopt),
      m_ai(std::move(ai))
{
    // The port's ID tokens: without an account service that holds them the backend route
    // goes without one and says that a sign-in is needed.
    m_client = new AssistantChatClient(
        ProjectChatServiceConfiguration::load(CloudInfoDictionary::object(), processEnvironment()),
        m_ai.currentIDToken, this);
}

AssistantConversationHooks EditorAssistantServices::hooks()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    AssistantConversationHooks hooks;
    // A copy of the hooks can be kept longer than this object, whose end deletes the client; the
    // QPointer then reads null.
    QPointer<AssistantChatClient> client(m_client);
    hooks.respond = [client](ProjectChatRequest request, ProjectChatCallbacks callbacks,
                             ProjectChatCompletion done) {
        // The caller still gets an answer: done runs with an error before this returns, and the
        // call handed back is a default-constructed one.
        if (!client) {
            done(std::unexpected(
                OpenAIProjectChatServiceError::of(AIServiceError::backendUnavailable)));
            return AssistantChatCall();
        }
        return client->respond(std::move(request), std::move(callbacks), std::move(done));
    };
    // respond is already set at this point, so the early return leaves out only the account hooks
    // and the AI access.
    if (!m_account)
        return hooks; // signed out, not configured, no key: the pane says so and sends nothing
    // Copying the struct copies its references, so the lambdas reach the application's parts
    // directly and not through this object.
    const EditorAccountParts account = *m_account;
    hooks.appendLog = [account](const QString& line) { account.log.appendLog(line); };
    hooks.resolvedOpenAIAPIKey = [account] { return account.preferences.resolvedOpenAIAPIKey(); };
    hooks.setOpenAIAPIKey = [account](const QString& key) {
        account.preferences.setOpenAIAPIKey(key);
    };
    hooks.ai = m_ai;
    hooks.hasAuthenticatedSession = [account] { return account.session.hasAuthenticatedSession(); };
    hooks.accountAIUsageDisplay = [account] {
        return accountAIUsageDisplay(account.session.effectiveUsageSummary());
    };
    hooks.recordProjectChatUsage = [account](std::int64_t tokens) {
        account.usage.recordProjectChatUsage(tokens);
    };
    return hooks;
}

void EditorAssistantServices::connect(FramboltEditorView& editor)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    editor.controllers().assistant().setHooks(hooks());
}

} // namespace frambolt
