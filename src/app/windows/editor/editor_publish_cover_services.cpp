/*
 * Builds the table of callbacks through which the cover controller finds styles, pictures and
 * fonts, opens file panels and generates covers. One HTTP client and one AI access value feed the
 * backend client, which feeds the image client, and both of those feed the cover service. A
 * generate request reaches that service through a weak pointer, so the table may outlive this
 * object.
 */
#include "app/windows/editor/editor_publish_cover_services.h"

#include "app/windows/editor/background_picture_library.h"
#include "app/model/account/account_session.h"
#include "app/model/account/ai_usage_recording.h"
#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "app/services/resource_locator.h"
#include "app/windows/editor/text_render_services.h"
#include "cloud/ai/gemini_api.h"
#include "core/main_thread_check.h"

#include <QFileDialog>
#include <QPointer>

namespace frambolt {

namespace {

const QString kImageFilter =
    QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.tif *.tiff *.webp *.gif *.bmp)");

} // namespace

// The class declares m_http and m_ai before m_backend, and m_backend before the two clients built
// on it; this order must stay. m_ai is passed on because the parameter has already been moved
// from.
EditorPublishCoverServices::EditorPublishCoverServices(const EditorAccountParts* account,
                                                       AIAccess ai, QWidget* parent)
    : QObject(parent), m_account(account ? std::optional(*account) : std::nullopt),
      m_window(parent), m_ai(std::move(ai)), m_backend(m_http, m_ai, this),
      m_nanoBanana(m_backend, QUrl(QString::fromLatin1(GeminiAPI::defaultBaseURL))),
      m_covers(m_backend, m_nanoBanana)
{
}

PublishCoverController::Services EditorPublishCoverServices::services()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    PublishCoverController::Services s;
    s.styleFolders = [] {
        return FramboltResourceLocator::candidateResourceDirectories(QStringLiteral("CoverStyles"));
    };
    s.backgroundPictures = applicationBackgroundPictures();
    s.annotations.textEnvironment.resolveFont = catalogTextFontResolver();
    QPointer<EditorPublishCoverServices> self(this);
    s.generate = [self](PublishCoverRequest request, AICallback<FramboltPublishCoverResult> done) {
        // Once the object is gone the request is dropped and done is never called.
        if (self)
            self->m_covers.generatePublishCover(request, std::move(done));
    };
    QPointer<QWidget> window(m_window);
    // Cancelling gives an empty list here, and no value in the single-file chooser below.
    s.chooseReferenceImages = [window](const QString& start) {
        std::vector<QUrl> urls;
        for (const QUrl& url : QFileDialog::getOpenFileUrls(
                 window, QStringLiteral("Add Images"), QUrl::fromLocalFile(start), kImageFilter))
            urls.push_back(url);
        return urls;
    };
    s.chooseCoverFile = [window](const QString& start) -> std::optional<QUrl> {
        const QUrl url = QFileDialog::getOpenFileUrl(window, QStringLiteral("Choose Cover"),
                                                     QUrl::fromLocalFile(start), kImageFilter);
        return url.isEmpty() ? std::nullopt : std::optional(url);
    };
    // The callbacks set so far need no account; the AI port, key, usage and log keep their
    // defaults.
    if (!m_account)
        return s; // no account: generation says what it needs and sends nothing
    const EditorAccountParts account = *m_account;
    s.ai = m_ai;
    s.geminiAPIKey = [account] { return account.preferences.resolvedGeminiAPIKey(); };
    s.recordImageGenerationUsage = [account](std::int64_t tokens) {
        account.usage.recordImageGenerationUsage(tokens);
    };
    s.appendLog = [account](const QString& line) { account.log.appendLog(line); };
    return s;
}

} // namespace frambolt
