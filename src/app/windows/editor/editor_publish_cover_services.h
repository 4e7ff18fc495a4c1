#pragma once

// The editor's cover generation reaching the application: the cover service with its own
// HTTP client and Gemini image client, the caller built from the account (its ID token added
// by the backend client for each request), the user's Gemini key, the AI budget and usage, the log,
// the shipped cover styles and the open panels.
//
// Thread contract: main thread only.

#include "app/windows/editor/editor_account_parts.h"
#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/gemini_image_client.h"
#include "cloud/ai/publish_cover_client.h"
#include "cloud/http_client.h"
#include "editor/publish/cover/publish_cover_controller.h"

#include <QObject>

#include <optional>

namespace frambolt {

class EditorPublishCoverServices : public QObject {
public:
    // Lives as long as `parent` (the editor window).
    // `ai` is the window's AI access port; without `account` (no application around the
    // window) generation says what it needs and sends nothing.
    EditorPublishCoverServices(const EditorAccountParts* account, AIAccess ai, QWidget* parent);

    PublishCoverController::Services services();

private:
    std::optional<EditorAccountParts> m_account;
    QWidget* m_window = nullptr;
    HttpClient m_http;
    AIAccess m_ai;
    AIBackendClient m_backend;
    NanoBananaService m_nanoBanana;
    FramboltPublishCoverService m_covers;
};

} // namespace frambolt
