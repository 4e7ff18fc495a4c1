#pragma once

// What an editor window's caption runs reach of the application: the signed-in user, the
// cloud configuration, the AI usage, the caption preferences and the log of its account
// parts, and a transcription client of the window's own whose backend client adds the user's ID
// token.
//
// Thread contract: main thread only.

#include "app/windows/editor/editor_account_parts.h"
#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/transcription_client.h"
#include "cloud/http_client.h"
#include "editor/captions/caption_generation_controller.h"

#include <QObject>

#include <optional>

namespace frambolt {

class FramboltEditorView;

class EditorCaptionServices : public QObject {
public:
    // Lives as long as `parent` (the editor window); created after the editor, so that it
    // goes after it. `ai` is the window's AI access port; without `account` (no application
    // around the window) runs say what they need and send nothing.
    EditorCaptionServices(const EditorAccountParts* account, AIAccess ai, QObject* parent);

    // Hands the editor its caption hooks and queues the session's automatic captions at the
    // start-up step that asks for them.
    void connect(FramboltEditorView& editor);
    CaptionGenerationHooks hooks();

private:
    std::optional<EditorAccountParts> m_account;
    HttpClient m_http;
    AIAccess m_ai;
    AIBackendClient m_backend;
    OpenAICaptionService m_transcription;
};

} // namespace frambolt
