/*
 * Gives the publish panel its callbacks for account state, stored credentials, publish copy, share
 * links, YouTube uploads and X posts. Account questions are answered when asked, from captured
 * account parts, while network work goes through a weak pointer to clients that share one HTTP
 * client. Creating a share takes two steps, the ID token and then the share call, and an error
 * from either reaches the same completion as text.
 */
#include "app/windows/editor/editor_publish_services.h"

#include "app/model/account/account_session.h"
#include "app/model/account/account_texts.h"
#include "app/model/account/ai_usage_recording.h"
#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "cloud/ai/gemini_api.h"
#include "core/main_thread_check.h"
#include "editor/shell/frambolt_editor_view.h"
#include "export/share/share_video_preparation.h"
#include "editor/publish/project_publish_controller.h"

#include <QPointer>

namespace frambolt {

// m_http and m_ai are declared ahead of the clients, so they are ready when the clients take them
// and are destroyed after them.
EditorPublishServices::EditorPublishServices(const EditorAccountParts* account, AIAccess ai,
                                             std::function<void(const QString&, double)> showToast,
                                             QObject* parent)
    : QObject(parent), m_account(account ? std::optional(*account) : std::nullopt),
      m_showToast(std::move(showToast)), m_ai(std::move(ai)), m_backend(m_http, m_ai, this),
      m_gemini(m_backend, GeminiAPI::baseURL(currentProcessEnvironment())),
      m_metadata(m_backend, m_gemini), m_share(m_http, ShareVideoPreparation().preparer(this)),
      m_youtube(m_http, YouTubePublishService::apiBaseURL(currentProcessEnvironment())),
      m_x(m_http, XPublishService::apiBaseURL(currentProcessEnvironment()))
{
}

void EditorPublishServices::withIDToken(std::function<void(std::expected<QString, QString>)> done)
{
    // Without a token source this reports success with an empty string, before returning. In
    // createShare that value passes the token check, which asks whether there was an error and not
    // whether the text is empty, so the share call goes out with an empty token.
    if (!m_ai.currentIDToken) {
        done(QString());
        return;
    }
    QPointer<EditorPublishServices> self(this);
    m_ai.currentIDToken([self, done = std::move(done)](std::expected<QString, QString> token) {
        // If the object goes while the token is being fetched, done is never called.
        if (self)
            done(std::move(token));
    });
}

ProjectPublishServices EditorPublishServices::services()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ProjectPublishServices s;
    s.showToast = m_showToast;
    // Without an account only the toast is set; even publish copy and uploads have no callback.
    if (!m_account)
        return s; // signed out and not configured: the panel says so and sends nothing
    const EditorAccountParts account = *m_account;
    s.appendLog = [account](const QString& line) { account.log.appendLog(line); };
    s.ai = m_ai;
    s.authenticatedUser = [account] { return account.session.authenticatedUser(); };
    s.hasAuthenticatedSession = [account] { return account.session.hasAuthenticatedSession(); };
    s.accountAIUsageDisplay = [account] {
        return accountAIUsageDisplay(account.session.effectiveUsageSummary());
    };
    // Resolved on each call, not stored in the table; the YouTube and X tokens below work the same
    // way.
    s.storedGeminiAPIKey = [account] { return account.preferences.resolvedGeminiAPIKey(); };
    s.storedYouTubeAccessToken = [account] {
        return account.preferences.resolvedYouTubeAccessToken();
    };
    s.storedXAccessToken = [account] { return account.preferences.resolvedXAccessToken(); };
    s.recordMetadataUsage = [account](std::int64_t tokens) {
        account.usage.recordMetadataUsage(tokens);
    };
    QPointer<EditorPublishServices> self(this);
    s.generateMetadata = [self](PublishMetadataRequest request, auto done) {
        if (self)
            self->m_metadata.generatePublishMetadata(request, std::move(done));
    };
    const AccountSession* session = &account.session;
    s.createShare = [self, session](const QString& path, const QString& title,
                                    const FramboltAuthenticatedUser& user, auto status, auto done) {
        if (!self)
            return;
        // Path, title, user and status are copied because the token may arrive after this call has
        // returned and its references have ended. The lambda is mutable so that done can be moved
        // on into the share's completion.
        self->withIDToken([self, session, path, title, user, status,
                           done = std::move(done)](auto token) mutable {
            if (!self)
                return;
            if (!token) {
                done(std::unexpected(token.error()));
                return;
            }
            self->m_share.createShare(path, title, user, *token, session->firebaseConfiguration(),
                                      session->cloudEnvironment(), status,
                                      [done = std::move(done)](auto result) {
                                          // The share's error object is reduced to its
                                          // description, so it has the same form as a token error.
                                          if (result)
                                              done(*result);
                                          else
                                              done(std::unexpected(result.error().description()));
                                      });
        });
    };
    s.uploadYouTube = [self](YouTubeUploadRequest r, YouTubePublishService::Completion done) {
        if (self)
            self->m_youtube.uploadVideo(r.videoPath, r.title, r.description, r.keywords,
                                        r.thumbnailPath, r.accessToken, {}, std::move(done));
    };
    s.createXPost = [self](const QString& text, const QString& token,
                           XPublishService::Completion done) {
        if (self)
            self->m_x.createPost(text, token, std::move(done));
    };
    return s;
}

void EditorPublishServices::connect(FramboltEditorView& editor)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    editor.controllers().publish().setServices(services());
}

} // namespace frambolt
