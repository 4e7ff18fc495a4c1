#pragma once

// What an editor window's caption runs reach of the application: the signed-in user, the
// cloud configuration, the AI usage, the caption preferences and the log of the app model,
// and a transcription client of the window's own whose backend client adds the user's ID
// token.
//
// Thread contract: main thread only.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/transcription_client.h"
#include "cloud/http_client.h"
#include "editor/captions/caption_generation_controller.h"

#include <QObject>

namespace frambolt {

class AppModel;
class FramboltEditorView;

class EditorCaptionServices : public QObject {
public:
    // Lives as long as `parent` (the editor window); created after the editor, so that it
    // goes after it. `ai` is the window's AI access port.
    EditorCaptionServices(const AppModel* model, AIAccess ai, QObject* parent);

    // Hands the editor its caption hooks and queues the session's automatic captions at the
    // start-up step that asks for them.
    void connect(FramboltEditorView& editor);
    CaptionGenerationHooks hooks();

private:
    const AppModel* m_model = nullptr;
    HttpClient m_http;
    AIAccess m_ai;
    AIBackendClient m_backend;
    OpenAICaptionService m_transcription;
};

} // namespace frambolt
