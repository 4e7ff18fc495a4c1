#pragma once

// What an editor window's audio clean-up reaches of the application: the signed-in user, the
// cloud configuration, the AI usage, the seven clean-up switches and the log of the app model,
// and a clean-up client of the window's own whose backend client adds the user's ID token. Also
// hands the caption card the app's caption settings.
//
// Thread contract: main thread only.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/audio_cleanup_client.h"
#include "cloud/http_client.h"
#include "editor/audio/audio_cleanup_controller.h"

#include <QObject>

namespace frambolt {

class AppModel;
class FramboltEditorView;

class EditorCleanupServices : public QObject {
public:
    // Lives as long as `parent` (the editor window); created after the editor.
    // `ai` is the window's AI access port.
    EditorCleanupServices(const AppModel* model, AIAccess ai, QObject* parent);

    // Hands the editor its clean-up hooks, the caption card's settings and the automatic
    // clean-up the caption queue asks for. Call after the caption hooks are set.
    void connect(FramboltEditorView& editor);
    AudioCleanupHooks hooks();

private:
    const AppModel* m_model = nullptr;
    HttpClient m_http;
    AIAccess m_ai;
    AIBackendClient m_backend;
    CleanvoiceService m_cleanvoice;
};

} // namespace frambolt
