#pragma once

// What an editor window's assistant reaches of the application: the signed-in user, the cloud
// configuration, the AI usage, the user's own OpenAI key (kept in the secret store) and the
// log of its account parts, and the window's own assistant client, which sends the user's ID
// token and runs on a worker thread.
//
// Thread contract: main thread only.

#include "app/windows/editor/editor_account_parts.h"
#include "cloud/ai/ai_access.h"
#include "cloud/assistant/assistant_chat_client.h"
#include "editor/assistant/assistant_conversation.h"

#include <QObject>

#include <optional>

namespace frambolt {

class FramboltEditorView;

class EditorAssistantServices : public QObject {
public:
    // Lives as long as `parent` (the editor window); created after the editor.
    // `ai` is the window's AI access port; without `account` (no application around the
    // window) the pane says what it needs and sends nothing.
    EditorAssistantServices(const EditorAccountParts* account, AIAccess ai, QObject* parent);

    void connect(FramboltEditorView& editor);
    AssistantConversationHooks hooks();

private:
    std::optional<EditorAccountParts> m_account;
    AIAccess m_ai;
    AssistantChatClient* m_client = nullptr;
};

} // namespace frambolt
