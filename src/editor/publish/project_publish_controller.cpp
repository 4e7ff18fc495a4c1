/*
 * Fills the publish form with generated copy, uploads the attached video as a share link or to
 * YouTube, and posts text to X. An action checks what it needs, sets the status line, hands the
 * slow part to a function of the services and writes the outcome into the editor's publish form in
 * a callback. Those callbacks test a QPointer and m_tornDown first, so a result that comes after
 * teardown changes nothing. Metadata generation passes through generateProjectPublishPackage,
 * runMetadata, sendMetadataRequest, finishMetadata and applyPackage, with one shared MetadataRun
 * carrying its state. A successful result is written to the form, persisted and then announced.
 */
#include "editor/publish/project_publish_controller.h"

#include "cloud/ai_usage_summary.h"
#include "cloud/share/frambolt_share_service.h"
#include "editor/model/publish/publish_generation_context.h"
#include "editor/model/publish/publish_panel_rules.h"
#include "editor/model/publish/publish_reference_frame.h"
#include "core/main_thread_check.h"
#include "export/options/export_directory.h"
#include "export/stills/still_image_export.h"
#include "project/file_system.h"
#include "project/timeline_queries.h"
#include "editor/document/project_document_controller.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_change_observers.h"
#include "core/thread_hand_off.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QThreadPool>

namespace frambolt {

namespace {

const QString kManualStartText =
    QStringLiteral("Generating YouTube copy, timestamps, keywords, cover text, and X post\u2026");
const QString kAutomaticStartText = QStringLiteral(
    "Generating default post metadata, cover text, and X copy from the first frame and "
    "captions\u2026");
const QString kManualFinishText =
    QStringLiteral("Generated YouTube copy, timestamps, keywords, cover text, and X post.");
const QString kAutomaticFinishText = QStringLiteral(
    "Generated default post metadata, cover text, and X copy from the first frame and "
    "captions.");
const QString kSignedOutShareText =
    QStringLiteral("Exported locally. Sign in to Frambolt to create a share link.");

// No URL, a remote URL and a folder all count as missing, so callers may call toLocalFile() on the
// URL once this returned true.
bool fileExists(const std::optional<QUrl>& url)
{
    return url && url->isLocalFile() && QFileInfo(url->toLocalFile()).isFile();
}

} // namespace

// The publish copy's fields a run writes, as they stood when it started.
// Outside the anonymous namespace: a member of ProjectPublishController::MetadataRun, which the
// header declares, has this type.
struct FormTexts {
    QString title;
    QString description;
    QString keywordsText;
    QString xPostText;
    QString coverText;
    // Compared as one list: a single chapter edited during the run keeps the user's whole list.
    std::vector<ZelProjectPublishChapter> chapters;

    // The braces fill the members by position, and five of the six are QStrings, so a member moved
    // in the struct but not here would still compile and compare the wrong texts.
    static FormTexts of(const ProjectPublishForm& form)
    {
        return {form.title,     form.description, form.keywordsText,
                form.xPostText, form.coverText,   form.chapters};
    }
};

namespace {

// An automatic run was not asked for, so failures that only say AI is not set up clear the status
// line instead of showing an error. Other failures are shown for both kinds of run.
bool isSilentForAutomaticRun(const AIServiceFailure& failure)
{
    using Error = AIServiceError;
    for (Error quiet :
         {Error::missingAPIKey, Error::backendUnavailable, Error::cloudProjectRequired})
        if (failure == publishMetadataServiceErrors().failure(quiet))
            return true;
    return false;
}

} // namespace

// The state of one generation. The callbacks share it through a shared_ptr, so it lives until the
// last of them is done, whether or not the controller still exists.
struct ProjectPublishController::MetadataRun {
    bool isAutomatic = false;
    // Filled on the main thread when the run starts; the preview image is added once the frame is
    // there. An empty caller means the backend is not to be used.
    PublishMetadataRequest request;
    // Empty when no file was found; the request then goes out without a picture. This and
    // previewTime are set before the worker starts and not written again, so the worker reads them
    // without a lock.
    std::optional<QUrl> previewVideo;
    double previewTime = 0;
    // Computed in runMetadata for the budget check; its input part is used again in finishMetadata
    // when the spent tokens are recorded.
    PublishMetadataTokenEstimate estimate;
    FormTexts startTexts;
};

// Several flags may be set at once, and the order of the tests is the order of the pages on top of
// each other. With the cover prompt and the media picker both set the picker shows, and clearing
// its flag leads back to the cover prompt.
ProjectPublishPage projectPublishPage(const ProjectPublishPanelState& state)
{
    if (state.isCoverMediaPickerPresented)
        return ProjectPublishPage::coverMediaPicker;
    if (state.isCoverPromptPresented)
        return ProjectPublishPage::coverPrompt;
    if (state.isMetadataPromptPresented)
        return ProjectPublishPage::metadataPrompt;
    return ProjectPublishPage::form;
}

ProjectPublishController::ProjectPublishController(EditorCommitPort& editor,
                                                   PublishStatePersistence& publishState,
                                                   ExportShareLinks& exports,
                                                   const TimelineLength& timeline,
                                                   PublishCoverUpkeep& cover, QObject* parent)
    : QObject(parent), m_editor(editor), m_commits(editor), m_publishState(publishState),
      m_exports(exports), m_timeline(timeline), m_cover(cover)
{
    EditorObserverHooks& hooks = m_commits.observerHooks();
    // This assignment replaces an earlier hook, while the persist hook below keeps the earlier one
    // and calls it last.
    hooks.ensureProjectPublishDefaultsIfNeeded = [this] { ensureProjectPublishDefaultsIfNeeded(); };
    // Closing the panel: the pages and the prompt focus go, then the project is saved.
    m_previousPersistHook = hooks.persistProjectPublishState;
    hooks.persistProjectPublishState = [this] {
        // The hook also runs for saves while the panel is open; the pages and the focus then stay
        // as they are.
        if (!m_editor.state().panels.isProjectPublishEnabled) {
            m_panel.isMetadataPromptPresented = false;
            m_panel.isCoverPromptPresented = false;
            m_panel.isCoverMediaPickerPresented = false;
            m_panel.focusedAuxiliaryField.reset();
            emit changed();
        }
        // Runs in both cases, and after the reset, so the panel is back on its form page before
        // the save begins.
        if (m_previousPersistHook)
            m_previousPersistHook();
    };
}

// The QPointers held by callbacks are cleared in ~QObject, which runs after this body; the flag
// turns callbacks away from here on.
ProjectPublishController::~ProjectPublishController()
{
    m_tornDown = true;
}

// Requests under way are not cancelled. Their callbacks return early from now on and would no
// longer reset the busy flags, so the flags are reset here.
void ProjectPublishController::tearDown()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_tornDown = true;
    m_panel.isGeneratingMetadata = false;
    m_panel.isSubmittingYouTube = false;
    m_panel.isSubmittingX = false;
}

// Tells both the panel and the editor's observers. Page switches concern the panel alone and emit
// only changed().
void ProjectPublishController::notify()
{
    emit changed();
    m_commits.announceStateChanged();
}

// After teardown nothing is saved any more, whichever path leads here.
void ProjectPublishController::persist()
{
    if (m_tornDown)
        return;
    m_publishState.persistProjectPublishState();
}

void ProjectPublishController::log(const QString& line) const
{
    if (m_services.appendLog)
        m_services.appendLog(QStringLiteral("Editor: ") + line);
}

// Emits nothing, so a caller can change further fields and then announce them all with one
// notify().
void ProjectPublishController::setStatus(std::optional<QString> message, bool isError)
{
    m_panel.statusMessage = std::move(message);
    m_panel.statusIsError = isError;
}

// Unlike setStatus this emits by itself, and it drops a repeat of the same text and error flag so
// that the panel is not refreshed for nothing.
void ProjectPublishController::showStatus(std::optional<QString> message, bool isError)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_panel.statusMessage == message && m_panel.statusIsError == isError)
        return;
    setStatus(std::move(message), isError);
    emit changed();
}

// Starts from a fresh status, so no value of the previous message carries over. The status is kept
// by m_exports, which is also where isSubmittingShare reads the busy flag.
void ProjectPublishController::setShareMessage(const QString& message, bool isError,
                                               bool submitting)
{
    FramboltShareStatus status;
    status.message = message;
    status.messageIsError = isError;
    status.isSubmitting = submitting;
    m_exports.setFramboltShareStatus(status);
}

void ProjectPublishController::copyText(const QString& text)
{
    // Without a GUI application there is no clipboard, and the text is dropped.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

// --- pages and focus ---------------------------------------------------------------------

void ProjectPublishController::setMetadataPromptPresented(bool presented)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_panel.isMetadataPromptPresented == presented)
        return;
    m_panel.isMetadataPromptPresented = presented;
    // Only the focus that belongs to the closing page is released; a focus on another field stays.
    if (!presented && m_panel.focusedAuxiliaryField == ProjectPublishFocusedField::metadataPrompt)
        m_panel.focusedAuxiliaryField.reset();
    emit changed();
}

void ProjectPublishController::setCoverPromptPresented(bool presented)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_panel.isCoverPromptPresented == presented)
        return;
    m_panel.isCoverPromptPresented = presented;
    if (!presented && m_panel.focusedAuxiliaryField == ProjectPublishFocusedField::coverPrompt)
        m_panel.focusedAuxiliaryField.reset();
    emit changed();
}

void ProjectPublishController::setCoverMediaPickerPresented(bool presented)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_panel.isCoverMediaPickerPresented == presented)
        return;
    m_panel.isCoverMediaPickerPresented = presented;
    emit changed();
}

// Gain and loss of focus may be reported in either order. If the cover prompt reports its gain
// before the metadata prompt reports its loss, the comparison keeps the late loss from clearing
// the cover prompt's focus.
void ProjectPublishController::setAuxiliaryFocus(ProjectPublishFocusedField field, bool focused)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (focused)
        m_panel.focusedAuxiliaryField = field;
    else if (m_panel.focusedAuxiliaryField == field)
        m_panel.focusedAuxiliaryField.reset();
}

// The edit works on the live form. Nothing is saved or signalled here.
void ProjectPublishController::editForm(const std::function<void(ProjectPublishForm&)>& edit)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    edit(m_editor.publishForm());
}

// --- opening the panel ---------------------------------------------------------------------

void ProjectPublishController::ensureProjectPublishDefaultsIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ProjectPublishForm& form = m_editor.publishForm();
    const std::optional<QUrl>& lastExport = m_editor.state().exportProgress.lastExportedVideoURL;
    // Attached before the generation below, because the context summary takes the attached video
    // from the form. A video already chosen is kept, and an export whose file has gone is not
    // attached.
    if (!form.attachedVideoURL && fileExists(lastExport))
        form.attachedVideoURL = lastExport;
    m_cover.ensureDefaultCoverKept();
    // One automatic attempt per form. The flag is set before the run, so a run that fails, or ends
    // at once for want of a key, is not repeated at each opening of the panel.
    if (!form.hasAttemptedDefaultMetadata && !projectPublishHasGeneratedMetadata(form)) {
        form.hasAttemptedDefaultMetadata = true;
        generateProjectPublishPackage(true);
    }
    emit changed();
}

// --- lookups ---------------------------------------------------------------------------------

std::optional<QString> ProjectPublishController::resolvedSecret(
    const char* environmentKey, const std::function<std::optional<QString>()>& stored) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString name = QString::fromLatin1(environmentKey);
    std::optional<QString> environment;
    // When this function is set it replaces the process environment entirely: a name it does not
    // know is not looked up there.
    if (m_services.environmentValue) {
        environment = m_services.environmentValue(name);
    } else {
        // The contains() test keeps a variable that is not set apart from one that is set to an
        // empty text.
        const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
        if (process.contains(name))
            environment = process.value(name);
    }
    // The stored secret is read even when the environment has a value; the choice between the two
    // is made in the called rule. An unset getter counts as no stored secret.
    return preferredProjectPublishSecret(environment, stored ? stored() : std::nullopt);
}

std::optional<QUrl> ProjectPublishController::projectPublishDefaultVideoSourceURL() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorViewState& state = m_editor.state();
    // The order is the preference: the attached video, then the last export. The first one whose
    // file exists wins, so an attached video that was deleted falls through to the last export.
    std::vector<std::optional<QUrl>> candidates{m_editor.publishForm().attachedVideoURL,
                                                state.exportProgress.lastExportedVideoURL};
    // The project's source is a candidate only when it is a video.
    if (state.currentProjectMediaType == EditorMediaType::video)
        candidates.push_back(state.currentProjectSourceURL);
    for (const auto& candidate : candidates) {
        if (!candidate)
            continue;
        const QUrl url = FileSystem::standardizedFileURL(*candidate);
        if (fileExists(url))
            return url;
    }
    return std::nullopt;
}

// Goes from the most specific folder to the most general: beside the saved project file, the
// current export folder, the default export folder. The temporary folder at the end means that a
// caller gets a folder in every case.
QUrl ProjectPublishController::projectPublishOutputDirectoryURL() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (const auto& file = m_editor.document().projectFileURL(); file && file->isLocalFile())
        return QUrl::fromLocalFile(QFileInfo(file->toLocalFile()).absolutePath());
    if (const QUrl folder = m_exports.currentExportDirectoryURL();
        folder.isValid())
        return folder;
    if (const QUrl folder = defaultExportDirectoryURL(); folder.isValid())
        return folder;
    return QUrl::fromLocalFile(QDir::tempPath());
}

double ProjectPublishController::projectPublishPreviewTimelineTime() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorViewState& state = m_editor.state();
    // The qualifier picks the free function; the bare name would find this member first. The two
    // summaries below do the same.
    return frambolt::projectPublishPreviewTimelineTime(
        state.playbackTime, m_timeline.timelineDuration(),
        !editorScreenClips(state.editorTimeline).empty());
}

QString ProjectPublishController::projectPublishContextSummary() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorViewState& state = m_editor.state();
    PublishContextInput input;
    input.titleStem = m_editor.document().normalizedProjectTitleStem();
    input.projectFileURL = m_editor.document().projectFileURL();
    input.sourceURL = state.currentProjectSourceURL;
    input.mediaType = state.currentProjectMediaType;
    input.timelineDuration = m_timeline.timelineDuration();
    input.attachedVideoURL = m_editor.publishForm().attachedVideoURL;
    return frambolt::projectPublishContextSummary(input);
}

QString ProjectPublishController::projectPublishCaptionsSummary() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::projectPublishCaptionsSummary(m_editor.state().annotations);
}

// --- metadata generation ---------------------------------------------------------------------

void ProjectPublishController::generateProjectPublishPackage(bool isAutomatic)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Two ways lead to a generation: the backend, while the account may use it and has budget
    // left, or a Gemini key. Either one is enough.
    const bool backendAllowed = m_services.ai.canUseBackend() && !m_services.ai.tokenLimitReached();
    const std::optional<QString> key =
        resolvedSecret("FRAMBOLT_GEMINI_API_KEY", m_services.storedGeminiAPIKey);
    if (!key && !backendAllowed) {
        // An automatic run without access ends without a word. A run the user asked for says why,
        // with a text that depends on the budget and the sign-in.
        if (!isAutomatic) {
            setStatus(
                projectPublishMetadataAccessMessage(
                    m_services.ai.tokenLimitReached(),
                    m_services.hasAuthenticatedSession && m_services.hasAuthenticatedSession(),
                    m_services.accountAIUsageDisplay ? m_services.accountAIUsageDisplay()
                                                     : QString()),
                true);
            notify();
        }
        return;
    }

    // Set before any waiting begins, so the panel shows the run as busy while the frame is still
    // being read.
    m_panel.isGeneratingMetadata = true;
    setStatus(isAutomatic ? kAutomaticStartText : kManualStartText, false);

    auto run = std::make_shared<MetadataRun>();
    run->isAutomatic = isAutomatic;
    // Without backend access the caller stays empty, which runMetadata takes as the sign to send
    // the request with the key alone.
    if (backendAllowed) {
        run->request.caller.functionsBaseURL = m_services.ai.functionsBase();
        if (const auto user = m_services.ai.userID())
            run->request.caller.userID = *user;
    }
    run->request.contextSummary = projectPublishContextSummary();
    run->request.captionsSummary = projectPublishCaptionsSummary();
    run->request.extraInstructions =
        projectPublishComposedMetadataInstructions(m_editor.publishForm().contentPrompt);
    // Passed along even when the backend may be used: a run that turns out to be over budget falls
    // back to it in runMetadata.
    run->request.geminiAPIKey = key;
    run->previewVideo = projectPublishDefaultVideoSourceURL();
    // Here the project's source is taken whatever its media type. If no frame can be read from it,
    // the request simply goes out without a picture.
    if (!run->previewVideo && fileExists(m_editor.state().currentProjectSourceURL))
        run->previewVideo = m_editor.state().currentProjectSourceURL;
    run->previewTime = projectPublishPreviewTimelineTime();
    // Taken before any asynchronous step, so whatever the user types from here on counts as an
    // edit and is kept by applyPackage.
    run->startTexts = FormTexts::of(m_editor.publishForm());
    notify();

    // The preview frame is decoded and encoded on a worker; the run goes on when it is there.
    if (!run->previewVideo) {
        runMetadata(run);
        return;
    }
    // Copied into the worker's lambda, so the worker does not touch the controller's members.
    PreviewFrameReader reader = m_readPreviewFrame;
    if (!reader)
        reader = [](const QUrl& video, double time) -> std::optional<QImage> {
            auto frame = generatedVideoFrameImage(video.toLocalFile(), time);
            return frame ? std::optional(*frame) : std::nullopt;
        };
    // The worker only carries this pointer along. It is tested back on the main thread, where the
    // controller could be deleted in the meantime.
    QPointer<ProjectPublishController> self(this);
    startOnPool(*QThreadPool::globalInstance(), [self, run, reader] {
        const std::optional<QImage> frame = reader(*run->previewVideo, run->previewTime);
        // A frame that cannot be read or encoded leaves the URL empty; the run goes on with the
        // texts alone.
        std::optional<QString> url =
            frame ? projectPublishPreviewImageDataURL(*frame) : std::nullopt;
        // Posted through the application object rather than the controller, which may be gone by
        // the time the frame is ready.
        invokeOnThreadOf(QCoreApplication::instance(), [self, run, url] {
            if (!self || self->m_tornDown)
                return;
            run->request.previewImageDataURL = url;
            self->runMetadata(run);
        });
    });
}

void ProjectPublishController::runMetadata(std::shared_ptr<MetadataRun> run)
{
    const PublishMetadataRequest& r = run->request;
    const std::int64_t characters = perceivedCharacterCount(r.contextSummary) +
                                    perceivedCharacterCount(r.captionsSummary) +
                                    perceivedCharacterCount(r.extraInstructions);
    // The estimate covers the three texts and whether a picture goes along, so it has to wait
    // until the preview frame is settled.
    run->estimate = projectPublishMetadataTokenEstimate(
        characters, r.previewImageDataURL && !r.previewImageDataURL->isEmpty());

    // The budget can be checked only with a base URL, a user and a refresh function. If just the
    // refresh function is missing, the request still goes to the backend; without a base URL or a
    // user it relies on the key.
    if (!r.caller.functionsBaseURL || r.caller.trimmedUserID().isEmpty() ||
        !m_services.ai.refreshAIUsageSummary) {
        sendMetadataRequest(run, r.caller.functionsBaseURL.has_value() &&
                                     !r.caller.trimmedUserID().isEmpty());
        return;
    }
    QPointer<ProjectPublishController> self(this);
    m_services.ai.refreshAIUsageSummary([self, run](std::int64_t used, std::int64_t limit) {
        if (!self || self->m_tornDown)
            return;
        // Landing exactly on the limit is allowed. With a limit of 100,000 and an estimate of
        // 10,000, a run starts at 90,000 used tokens but not at 90,001.
        if (limit >= used + run->estimate.total) {
            self->sendMetadataRequest(run, true);
            return;
        }
        const QString reached =
            QStringLiteral("Monthly Frambolt AI token limit reached (") +
            FramboltAIUsageSummary::compactTokenCount(used) + QStringLiteral(" / ") +
            FramboltAIUsageSummary::compactTokenCount(limit) + QStringLiteral(").");
        // Over budget but with a key: the run continues without the backend, and the status line
        // tells the user why.
        if (run->request.geminiAPIKey) {
            self->setStatus(reached + QStringLiteral(" Generating metadata locally with Gemini "
                                                     "API key."),
                            false);
            self->notify();
            self->sendMetadataRequest(run, false);
            return;
        }
        self->setStatus(reached + QStringLiteral(" Metadata generation uses ~") +
                            FramboltAIUsageSummary::compactTokenCount(run->estimate.total) +
                            QStringLiteral(" tokens."),
                        true);
        // The run ends here without passing through finishMetadata, so the busy flag has to be
        // reset in this place as well.
        self->m_panel.isGeneratingMetadata = false;
        self->notify();
    });
}

void ProjectPublishController::sendMetadataRequest(std::shared_ptr<MetadataRun> run,
                                                   bool useBackend)
{
    // Clearing the user ID takes the request off the backend; the base URL may stay, since both
    // are needed for it.
    if (!useBackend)
        run->request.caller.userID.clear();
    QPointer<ProjectPublishController> self(this);
    auto done = [self, run](AIResult<FramboltPublishMetadataResult> result) {
        if (self && !self->m_tornDown)
            self->finishMetadata(run, std::move(result));
    };
    // The missing service is reported through the ordinary callback, so finishMetadata resets the
    // busy flag. The error chosen is one that an automatic run does not show.
    if (!m_services.generateMetadata) {
        done(std::unexpected(
            publishMetadataServiceErrors().failure(AIServiceError::cloudProjectRequired)));
        return;
    }
    // The callback holds the shared run, which keeps the request alive while the service works on
    // it.
    m_services.generateMetadata(run->request, std::move(done));
}

void ProjectPublishController::finishMetadata(std::shared_ptr<MetadataRun> run,
                                              AIResult<FramboltPublishMetadataResult> result)
{
    if (!result) {
        // Passing no message also removes the "Generating" text set at the start, which would
        // otherwise stay on the status line.
        if (run->isAutomatic && isSilentForAutomaticRun(result.error()))
            setStatus(std::nullopt, false);
        else
            setStatus(result.error().description(), true);
        m_panel.isGeneratingMetadata = false;
        notify();
        return;
    }
    // Only runs through the product's backend count against the monthly budget; a run with the
    // user's own key records nothing here.
    if (result->transport == FramboltPublishMetadataTransport::framboltAI) {
        // Recorded here only when the result says it was not recorded yet, so tokens are not
        // counted twice. Output counts as at least 800: an input estimate of 1,200 with 300 output
        // tokens records 2,000, with 1,500 output tokens 2,700.
        if (!result->usageRecorded && m_services.recordMetadataUsage)
            m_services.recordMetadataUsage(
                run->estimate.input +
                std::max<std::int64_t>(800, publishMetadataOutputTokenSpend(result->package)));
        // The numbers passed to the callback are not needed; the call is made so that the usage
        // summary takes in this run.
        if (m_services.ai.refreshAIUsageSummary)
            m_services.ai.refreshAIUsageSummary([](std::int64_t, std::int64_t) {});
    }
    applyPackage(*run, result->package);
}

void ProjectPublishController::applyPackage(const MetadataRun& run,
                                            const GeminiPublishPackage& package)
{
    ProjectPublishForm& form = m_editor.publishForm();
    // A field the user changed while the run was under way keeps the user's text.
    const FormTexts& before = run.startTexts;
    // Compares with the text at the start, not with an edit flag. A title "Demo" changed to "My
    // demo" during the run stays "My demo"; one changed and then put back to "Demo" is replaced.
    auto take = [](QString& field, const QString& was, const QString& generated) {
        if (field == was)
            field = generated;
    };
    take(form.title, before.title, package.youtubeTitle);
    take(form.description, before.description, package.youtubeDescription);
    QStringList keywords(package.keywords.begin(), package.keywords.end());
    // The form keeps the keywords as one comma-separated text, so the list is joined before it is
    // compared and stored.
    take(form.keywordsText, before.keywordsText, keywords.join(QStringLiteral(", ")));
    take(form.xPostText, before.xPostText, package.xPostText);
    take(form.coverText, before.coverText, package.coverText);
    if (form.chapters == before.chapters) {
        form.chapters.clear();
        for (const GeminiPublishChapter& chapter : package.chapters)
            form.chapters.push_back({chapter.startSeconds, chapter.title});
    }
    // Stamped even when the user's edits kept each field as it was: it tells when a run finished,
    // not what it changed.
    form.lastGeneratedAt = QDateTime::currentDateTimeUtc();
    const std::optional<QUrl>& lastExport = m_editor.state().exportProgress.lastExportedVideoURL;
    if (!form.attachedVideoURL && lastExport)
        form.attachedVideoURL = lastExport;
    setStatus(run.isAutomatic ? kAutomaticFinishText : kManualFinishText, false);
    persist();
    m_panel.isGeneratingMetadata = false;
    notify();
}

// --- share link ---------------------------------------------------------------------------

bool ProjectPublishController::isSubmittingShare() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_exports.framboltShareStatus().isSubmitting;
}

// A metadata run does not count as submitting.
bool ProjectPublishController::isSubmittingAny() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return isSubmittingShare() || m_panel.isSubmittingYouTube || m_panel.isSubmittingX;
}

bool ProjectPublishController::projectPublishHasFramboltSharePayload() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Looks at the attached video alone, without the fallbacks of
    // projectPublishDefaultVideoSourceURL.
    return fileExists(m_editor.publishForm().attachedVideoURL);
}

void ProjectPublishController::submitProjectPublishToFramboltShare(
    const std::optional<QUrl>& videoURL, bool isAutomatic, ShareDone done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Lets the exits below report without testing for a missing callback. An exit before the
    // upload starts calls it with no share.
    auto finish = [done](std::optional<ZelProjectPublishFramboltShare> share) {
        if (done)
            done(std::move(share));
    };
    // A video passed in goes before the attached one; the export's follow-up passes the file it
    // has just written.
    std::optional<QUrl> candidate = videoURL ? videoURL : m_editor.publishForm().attachedVideoURL;
    if (candidate)
        candidate = FileSystem::standardizedFileURL(*candidate);
    if (!fileExists(candidate)) {
        // For an automatic share a missing file is passed over without a message; only the
        // callback learns of it.
        if (!isAutomatic) {
            setStatus(QStringLiteral("Export a video first, or choose one manually."), true);
            notify();
        }
        finish(std::nullopt);
        return;
    }
    // After an export that succeeded, a share link that cannot be made is news, not a
    // failure: the export's own file is in place. Only a share the user asked for fails.
    const bool failsRequest = !isAutomatic;
    const auto user = m_services.authenticatedUser ? m_services.authenticatedUser() : std::nullopt;
    if (!user) {
        setStatus(kSignedOutShareText, failsRequest);
        // The message goes to two places: the panel's status line above, and the share status that
        // the export shows.
        setShareMessage(kSignedOutShareText, failsRequest, false);
        notify();
        finish(std::nullopt);
        return;
    }
    const std::optional<QUrl> base = m_services.ai.functionsBase();
    if (!base || !m_services.createShare) {
        setStatus(kFramboltSharingNotConfigured, failsRequest);
        setShareMessage(kFramboltSharingNotConfigured, failsRequest, false);
        notify();
        finish(std::nullopt);
        return;
    }
    setStatus(QStringLiteral("Preparing Frambolt share link..."), false);
    // The last argument marks the share as submitting. The callback below clears it on failure and
    // on success by setting a new message.
    setShareMessage(QStringLiteral("Uploading latest export..."), false, true);
    notify();

    // Fixed before the upload, so the history records the title the video was shared under even if
    // the form's title changes meanwhile.
    const QString title = projectPublishShareTitle(m_editor.publishForm().title, *candidate);
    QPointer<ProjectPublishController> self(this);
    // Progress texts from the upload change only the panel's line; the share status keeps its
    // uploading message.
    auto status = [self](const QString& text) {
        if (!self || self->m_tornDown)
            return;
        self->setStatus(text, false);
        self->notify();
    };
    m_services.createShare(
        candidate->toLocalFile(), title, *user, status,
        [self, title, isAutomatic, finish](std::expected<FramboltShareResult, QString> result) {
            if (!self || self->m_tornDown)
                return;
            if (!result) {
                const QString message =
                    (isAutomatic ? QStringLiteral("Exported locally. Share upload failed")
                                 : QStringLiteral("Share failed")) +
                    QStringLiteral(": ") + result.error();
                // Unlike a missing sign-in, an upload that started and failed is shown as an error
                // for an automatic share too.
                self->setStatus(message, true);
                self->setShareMessage(message, true, false);
                self->log(QStringLiteral("Frambolt share failed: ") + result.error());
                self->notify();
                finish(std::nullopt);
                return;
            }
            // Taken once, so the last submission and the history entry carry the same time.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            ZelProjectPublishFramboltShare share{result->shareID,
                                                 result->publicURL,
                                                 title,
                                                 now,
                                                 result->expiresAt,
                                                 result->maxViews,
                                                 result->fileSizeBytes,
                                                 result->storagePath};
            ProjectPublishForm& form = self->m_editor.publishForm();
            form.lastFramboltShareSubmission =
                ZelProjectPublishPlatformStatus{result->shareID, result->publicURL, now};
            // The list is moved out, extended by the function and assigned back, which avoids a
            // copy of the history.
            form.framboltShareHistory =
                historyRecordingShare(std::move(form.framboltShareHistory), share);
            // Fully encoded, so that spaces and non-ASCII characters survive pasting into other
            // programs.
            const QString link = result->publicURL.toString(QUrl::FullyEncoded);
            self->copyText(link);
            self->setStatus(QStringLiteral("Video uploaded and link copied to clipboard."), false);
            self->setShareMessage(QStringLiteral("Shared on ") + kFramboltShareWebDomain +
                                      QStringLiteral(". Link copied: ") + link,
                                  false, false);
            if (self->m_services.showToast)
                self->m_services.showToast(
                    QStringLiteral("Video uploaded and link copied to clipboard"),
                    kShareToastSeconds);
            // Saved before the callback below runs, so whoever waits for the share finds it
            // already recorded in the project.
            self->persist();
            self->log(QStringLiteral("Frambolt share created: ") + link);
            self->notify();
            finish(share);
        });
}

void ProjectPublishController::copyProjectPublishFramboltShareLink()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& last = m_editor.publishForm().lastFramboltShareSubmission;
    // A recorded submission may lack a URL; it is then treated as if there were no share yet.
    if (last && last->remoteURL) {
        copyText(last->remoteURL->toString(QUrl::FullyEncoded));
        setStatus(QStringLiteral("Copied Frambolt share link."), false);
    } else {
        setStatus(QStringLiteral("Create a Frambolt share link first."), true);
    }
    notify();
}

// --- YouTube and X ----------------------------------------------------------------------------

bool ProjectPublishController::projectPublishHasYouTubeSubmissionPayload() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ProjectPublishForm& form = m_editor.publishForm();
    // Texts made of blanks only count as empty, matching the trimming done when the request is
    // built.
    return fileExists(form.attachedVideoURL) && !form.title.trimmed().isEmpty() &&
           !form.description.trimmed().isEmpty();
}

bool ProjectPublishController::projectPublishHasXSubmissionPayload() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return !m_editor.publishForm().xPostText.trimmed().isEmpty();
}

void ProjectPublishController::submitProjectPublishToYouTube()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ProjectPublishForm& form = m_editor.publishForm();
    // Tested again at the moment of submitting, since the file may have been moved or deleted
    // after it was attached.
    if (!fileExists(form.attachedVideoURL)) {
        setStatus(QStringLiteral("Attach an exported video before publishing to YouTube."), true);
        notify();
        return;
    }
    const std::optional<QString> token =
        resolvedSecret("FRAMBOLT_YOUTUBE_ACCESS_TOKEN", m_services.storedYouTubeAccessToken);
    // Both are tested before the busy flag is set, so this exit has nothing to reset.
    if (!token || !m_services.uploadYouTube) {
        setStatus(missingPublishTokenMessage(
                      YouTubePublishError{YouTubePublishError::Code::missingAccessToken, {}}
                          .description(),
                      QStringLiteral("FRAMBOLT_YOUTUBE_ACCESS_TOKEN")),
                  true);
        notify();
        return;
    }
    m_panel.isSubmittingYouTube = true;
    setStatus(QStringLiteral("Uploading unlisted YouTube video\u2026"), false);
    notify();

    YouTubeUploadRequest request;
    request.videoPath = form.attachedVideoURL->toLocalFile();
    // A cover whose file is missing leaves the thumbnail path unset, and the video is uploaded
    // without one.
    if (fileExists(form.coverImageURL))
        request.thumbnailPath = form.coverImageURL->toLocalFile();
    // The request takes its own copies of the texts, so edits made during the upload do not reach
    // it.
    request.title = form.title.trimmed();
    request.description = form.description.trimmed();
    for (const QString& keyword : projectPublishKeywordsArray(form.keywordsText))
        request.keywords << keyword;
    request.accessToken = *token;
    QPointer<ProjectPublishController> self(this);
    m_services.uploadYouTube(std::move(request), [self](auto result) {
        if (!self || self->m_tornDown)
            return;
        self->m_panel.isSubmittingYouTube = false;
        if (!result) {
            self->setStatus(result.error().description(), true);
            self->notify();
            return;
        }
        // The video is up even when its thumbnail was refused: it is recorded either way.
        self->m_editor.publishForm().lastYouTubeSubmission = ZelProjectPublishPlatformStatus{
            result->videoID, result->videoURL, QDateTime::currentDateTimeUtc()};
        // Shown as an error so that the user notices, although the submission was recorded above
        // and is saved below.
        if (result->thumbnailWarning)
            self->setStatus(QStringLiteral("Uploaded to YouTube as Unlisted, but the thumbnail "
                                           "could not be set: ") +
                                *result->thumbnailWarning,
                            true);
        else
            self->setStatus(QStringLiteral("Published to YouTube as Unlisted."), false);
        self->persist();
        self->notify();
    });
}

void ProjectPublishController::submitProjectPublishToX()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<QString> token =
        resolvedSecret("FRAMBOLT_X_ACCESS_TOKEN", m_services.storedXAccessToken);
    // As for YouTube, a missing token and a missing service give the same message, which names the
    // environment variable.
    if (!token || !m_services.createXPost) {
        setStatus(missingPublishTokenMessage(
                      XPublishError{XPublishError::Code::missingAccessToken, {}}.description(),
                      QStringLiteral("FRAMBOLT_X_ACCESS_TOKEN")),
                  true);
        notify();
        return;
    }
    m_panel.isSubmittingX = true;
    setStatus(QStringLiteral("Posting to X\u2026"), false);
    notify();
    QPointer<ProjectPublishController> self(this);
    m_services.createXPost(m_editor.publishForm().xPostText.trimmed(), *token, [self](auto result) {
        if (!self || self->m_tornDown)
            return;
        // Reset before the result is looked at, so failure and success both end the busy state.
        self->m_panel.isSubmittingX = false;
        if (!result) {
            self->setStatus(result.error().description(), true);
            self->notify();
            return;
        }
        self->m_editor.publishForm().lastXSubmission = ZelProjectPublishPlatformStatus{
            result->postID, result->postURL, QDateTime::currentDateTimeUtc()};
        self->setStatus(QStringLiteral("Posted to X."), false);
        self->persist();
        self->notify();
    });
}

// --- the export job's follow-up ------------------------------------------------------------

namespace {

// Ties an export job to the panel. The job holds it through a shared_ptr and may finish after the
// controller is gone, so each call first asks the QPointer.
class PanelExportPublishFollowUp : public ExportPublishFollowUp {
public:
    // `cover` outlives the controller.
    PanelExportPublishFollowUp(ProjectPublishController& controller, PublishCoverUpkeep& cover)
        : m_controller(&controller), m_cover(cover)
    {
    }
    void refreshAutomaticCover(const QUrl&) override
    {
        // The cover is guaranteed to outlive the controller only, so the reference may be used
        // just while the controller is alive.
        if (m_controller)
            m_cover.refreshAfterExport();
    }
    void submitAutomaticShare(const QUrl& video, ShareCompletion completion) override
    {
        if (!m_controller) {
            // The export waits for an answer, so without a controller it gets an empty outcome
            // instead of none.
            completion({});
            return;
        }
        // A local copy for the lambda, which therefore does not depend on this object still
        // existing when the upload ends.
        QPointer<ProjectPublishController> controller = m_controller;
        // The true marks the share as automatic, which softens the messages when the share cannot
        // be started.
        m_controller->submitProjectPublishToFramboltShare(
            video, true, [controller, completion](auto share) {
                ShareOutcome outcome;
                outcome.share = std::move(share);
                // Read at this point because the submission sets its final share message before
                // calling back after a sign-in problem, a failed upload or a success.
                if (controller)
                    outcome.status = controller->shareStatus();
                completion(outcome);
            });
    }

private:
    QPointer<ProjectPublishController> m_controller;
    PublishCoverUpkeep& m_cover;
};

} // namespace

FramboltShareStatus ProjectPublishController::shareStatus() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_exports.framboltShareStatus();
}

std::shared_ptr<ExportPublishFollowUp> ProjectPublishController::exportFollowUp()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A new object for each call. It keeps only a weak pointer, so an export that holds it does
    // not keep the controller alive.
    return std::make_shared<PanelExportPublishFollowUp>(*this, m_cover);
}

} // namespace frambolt
