#pragma once

// What an editor window's audio clean-up reaches of the application: the signed-in user, the
// cloud configuration, the AI usage, the seven clean-up switches and the log of its account
// parts, and a clean-up client of the window's own whose backend client adds the user's ID token.
// Also hands the caption card the app's caption settings.
//
// Thread contract: main thread only.

#include "app/windows/editor/editor_account_parts.h"
#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/audio_cleanup_client.h"
#include "cloud/http_client.h"
#include "editor/audio/audio_cleanup_controller.h"

#include <QObject>

#include <optional>

namespace frambolt {

class FramboltEditorView;

class EditorCleanupServices : public QObject {
public:
    // Lives as long as `parent` (the editor window); created after the editor.
    // `ai` is the window's AI access port; without `account` (no application around the
    // window) runs say what they need and send nothing.
    EditorCleanupServices(const EditorAccountParts* account, AIAccess ai, QObject* parent);

    // Hands the editor its clean-up hooks, the caption card's settings and the automatic
    // clean-up the caption queue asks for. Call after the caption hooks are set.
    void connect(FramboltEditorView& editor);
    AudioCleanupHooks hooks();

private:
    std::optional<EditorAccountParts> m_account;
    HttpClient m_http;
    AIAccess m_ai;
    AIBackendClient m_backend;
    CleanvoiceService m_cleanvoice;
};

} // namespace frambolt
