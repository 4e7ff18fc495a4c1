#pragma once

// The editor's cover generation reaching the application: the cover service with its own
// HTTP client and Gemini image client, the caller built from the account (its ID token added
// by the backend client for each request), the user's Gemini key, the AI budget and usage, the log,
// the shipped cover styles and the open panels.
//
// Thread contract: main thread only.

#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/gemini_image_client.h"
#include "cloud/ai/publish_cover_client.h"
#include "cloud/http_client.h"
#include "editor/publish/cover/publish_cover_controller.h"

#include <QObject>

namespace frambolt {

class AppModel;

class EditorPublishCoverServices : public QObject {
public:
    // Lives as long as `parent` (the editor window).
    // `ai` is the window's AI access port.
    EditorPublishCoverServices(const AppModel* model, AIAccess ai, QWidget* parent);

    PublishCoverController::Services services();

private:
    const AppModel* m_model = nullptr;
    QWidget* m_window = nullptr;
    HttpClient m_http;
    AIAccess m_ai;
    AIBackendClient m_backend;
    NanoBananaService m_nanoBanana;
    FramboltPublishCoverService m_covers;
};

} // namespace frambolt
