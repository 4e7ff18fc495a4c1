#pragma once

// What an editor window's publish panel reaches of the application: the account, cloud
// configuration, AI usage, stored credentials and log of its account parts, the toasts, and
// clients of the window's own for publish copy, share links, YouTube and X. The ID token is
// fetched for each backend call and never logged.
//
// Thread contract: main thread only.

#include "app/windows/editor/editor_account_parts.h"
#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/gemini_publish_client.h"
#include "cloud/ai/publish_metadata_client.h"
#include "cloud/http_client.h"
#include "cloud/publish/x_publish_service.h"
#include "cloud/publish/youtube_publish_service.h"
#include "cloud/share/frambolt_share_service.h"
#include "editor/model/publish/project_publish_services.h"

#include <QObject>

#include <functional>

#include <optional>

namespace frambolt {

class FramboltEditorView;

class EditorPublishServices : public QObject {
public:
    // Lives as long as `parent` (the editor window); created after the editor, so that it
    // goes after it. `ai` is the window's AI access port; without `account` (no application
    // around the window) the panel says what it needs and sends nothing. `showToast` shows the
    // panel's notices.
    EditorPublishServices(const EditorAccountParts* account, AIAccess ai,
                          std::function<void(const QString&, double)> showToast, QObject* parent);

    // Hands the editor its publish services and the export job its follow-up.
    void connect(FramboltEditorView& editor);
    ProjectPublishServices services();

private:
    void withIDToken(std::function<void(std::expected<QString, QString>)> done);

    std::optional<EditorAccountParts> m_account;
    std::function<void(const QString&, double)> m_showToast;
    HttpClient m_http;
    AIAccess m_ai;
    AIBackendClient m_backend;
    GeminiService m_gemini;
    FramboltPublishMetadataService m_metadata;
    FramboltShareService m_share;
    YouTubePublishService m_youtube;
    XPublishService m_x;
};

} // namespace frambolt
