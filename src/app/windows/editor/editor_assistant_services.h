#pragma once

// What an editor window's assistant reaches of the application: the signed-in user, the cloud
// configuration, the AI usage, the user's own OpenAI key (kept in the secret store) and the
// log of the app model, and the window's own assistant client, which sends the user's ID
// token and runs on a worker thread.
//
// Thread contract: main thread only.

#include "cloud/ai/ai_access.h"
#include "cloud/assistant/assistant_chat_client.h"
#include "editor/assistant/assistant_conversation.h"

#include <QObject>

namespace frambolt {

class AppModel;
class FramboltEditorView;

class EditorAssistantServices : public QObject {
public:
    // Lives as long as `parent` (the editor window); created after the editor.
    // `ai` is the window's AI access port.
    EditorAssistantServices(const AppModel* model, AIAccess ai, QObject* parent);

    void connect(FramboltEditorView& editor);
    AssistantConversationHooks hooks();

private:
    const AppModel* m_model = nullptr;
    AIAccess m_ai;
    AssistantChatClient* m_client = nullptr;
};

} // namespace frambolt
