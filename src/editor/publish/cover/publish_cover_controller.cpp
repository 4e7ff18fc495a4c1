/*
 * Keeps the publish form's cover, its reference pictures and its prompt in step with the project,
 * and has covers generated by AI. Rendering goes through enqueue() as three steps: a Prepare reads
 * the editor on the main thread, the Work it returns renders on the global thread pool with
 * copies, and the Apply that comes back changes the form on the main thread. One such pass runs at
 * a time. Changes land in m_editor.publishForm(), persist() saves them and changed() announces
 * them. setServices() supplies the pictures, choosers and AI access these steps use.
 */
#include "editor/publish/cover/publish_cover_controller.h"

#include "cloud/ai/publish_cover_client.h"
#include "core/jpeg_data_url.h"
#include "editor/editor_change_observers.h"
#include "editor/editor_commit_port.h"
#include "editor/document/project_document_controller.h"
#include "editor/publish/cover/cover_pictures.h"
#include "editor/publish/cover/cover_styles.h"
#include "editor/model/publish/cover/default_cover_composer.h"
#include "editor/model/publish/publish_reference_frame.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"
#include "project/project_file_naming.h"
#include "project/timeline_queries.h"
#include "render/publish/cover_reference_sheet.h"
#include "render/publish/cover_sheet_picture_cache.h"
#include "core/thread_hand_off.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace frambolt {

namespace {

using Kind = CoverAttachmentKind;

constexpr std::int64_t kCoverTokenCost = 10000;
// The same amount as kCoverTokenCost, for messages; the two have to be changed together.
const QString kCoverTokenCostText = QStringLiteral("10k");
// Also the mark by which a cover is recognized as automatic, through a test of the file name's
// start. kReferenceSheetPrefix begins with the same text, so a sheet's file name passes that test
// as well.
const QString kAutomaticCoverPrefix = QStringLiteral("frambolt-publish-cover");
const QString kReferenceSheetPrefix = QStringLiteral("frambolt-publish-cover-reference-sheet");

bool coverFileOnDisk(const QUrl& url)
{
    return coverFileExists(url);
}

QUrl standardizedCoverURL(const QUrl& url)
{
    return FileSystem::standardizedFileURL(url);
}

bool isCoverPictureByContent(const QString& path)
{
    return QMimeDatabase()
        .mimeTypeForFile(path, QMimeDatabase::MatchContent)
        .name()
        .startsWith(QLatin1String("image/"));
}

// Where a kind goes in the list when it is put back: window first, then background, camera
// and style, or at the end of a shorter list.
void insertCoverAttachmentAt(CoverAttachments& list, std::size_t position,
                             CoverAttachment attachment)
{
    list.insert(list.begin() + std::ptrdiff_t(std::min(position, list.size())),
                std::move(attachment));
}

// These are indexes in a full list. In a list holding only a background, the camera's position 2
// is cut to 1, which still puts it after the background. Putting kinds back in rising order keeps
// the sequence right.
std::size_t coverSlotPosition(Kind kind)
{
    switch (kind) {
    case Kind::videoFrame: return 0;
    case Kind::backgroundFrame: return 1;
    case Kind::cameraFrame: return 2;
    default: return 3;
    }
}

// What a pass of automatic ingredients made, applied on the main thread.
struct CoverIngredientOutcome {
    std::vector<std::pair<Kind, QUrl>> created;
    // Holds failures to store a picture; a picture that could not be rendered leaves no trace
    // here.
    std::vector<QString> writeFailures;
    std::optional<QUrl> style; // the style entry to set
};

// The passes call this with the three rendered kinds, so the default stands for the video frame
// there.
CoverPicture coverPictureOf(Kind kind)
{
    switch (kind) {
    case Kind::backgroundFrame: return CoverPicture::background;
    case Kind::cameraFrame: return CoverPicture::cameraFrame;
    default: return CoverPicture::windowFrame;
    }
}

} // namespace

// What one generation carries through its pass. The main thread fills in the caller, key, prompt
// and folder, the worker adds the reference picture, and requestCover() sends it. A default caller
// means the backend may not be used, and a missing key means there is no Gemini key.
struct CoverGenerationRequest {
    FramboltAIBackendCaller caller;
    std::optional<QString> key;
    QString prompt;
    QString outputDirectory;
    std::optional<QString> referenceImageDataURL;
    std::optional<QString> referenceImagePath;
};

PublishCoverController::PublishCoverController(EditorCommitPort& editor,
                                               PublishStatePersistence& publishState,
                                               SharedLibraryImports& imports,
                                               MediaGalleryLibrary& gallery, QObject* parent)
    : QObject(parent), m_editor(editor), m_publishState(publishState), m_imports(imports),
      m_gallery(gallery), m_sheetPictures(std::make_shared<CoverSheetPictureCache>())
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        // The result is copied first, because a pass started from apply() would put another future
        // into the watcher. finish() comes before apply() so that a job enqueued there can start
        // at once; runNextJob() then finds a pass running and returns.
        const Apply apply = m_watcher.result();
        m_passes.finish();
        if (apply)
            apply();
        runNextJob();
    });
}

PublishCoverController::~PublishCoverController()
{
    // Waiting jobs are dropped before the wait, so just the running work has to end. Its Apply is
    // not run by this wait.
    m_passes.clearWaiting();
    m_watcher.waitForFinished();
}

void PublishCoverController::setServices(Services services)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_services = std::move(services);
    // Made with the same pictures and annotations that the passes put into their input, as a
    // composer requires. Each call replaces the composer, so the cover kept by the former one is
    // lost and the next is drawn anew.
    m_coverComposer = std::make_shared<DefaultCoverComposer>(m_services.backgroundPictures,
                                                             m_services.annotations);
}

// --- files ------------------------------------------------------------------------------

QString PublishCoverController::coverFolder() const
{
    // Each project has a folder of its own, named by its ID, so equal titles do not collide. A
    // configured root wins; otherwise a projects folder /d/Projects gives /d/Projects/../Publish,
    // which cleanPath() turns into /d/Publish. The folder is not created here but when a picture
    // is stored.
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QString root = m_services.publishRoot;
    if (root.isEmpty()) {
        // Beside the projects folder: <data>/Frambolt/Publish.
        const auto projects = FileSystem::framboltProjectsDirectory();
        root = projects ? QDir::cleanPath(projects->toLocalFile() + QStringLiteral("/../Publish"))
                        : QDir::tempPath() + QStringLiteral("/Frambolt/Publish");
    }
    return QDir::cleanPath(root + QLatin1Char('/') +
                           m_editor.document().projectID().toString(QUuid::WithoutBraces));
}

// The title is part of the name: prefix "p" and title stem "demo" give "p-demo.png". After a new
// title the same ingredient is therefore written to another file. The URL says nothing about
// whether the file exists.
QUrl PublishCoverController::attachmentURL(const QString& prefix) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return standardizedCoverURL(QUrl::fromLocalFile(coverFolder() + QLatin1Char('/') + prefix +
                                                    QLatin1Char('-') + titleStem() +
                                                    QStringLiteral(".png")));
}

CoverAttachment PublishCoverController::placeholderAttachment(Kind kind) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return {kind, attachmentURL(placeholderCoverIngredientPrefix(kind))};
}

QString PublishCoverController::titleStem() const
{
    return m_editor.document().normalizedProjectTitleStem();
}

// Built from the playhead, the timeline's length and whether there are screen clips. Passes ask
// for it while they are prepared, so they take the playhead of that moment and not of the time
// they were enqueued.
double PublishCoverController::previewTime() const
{
    const TimelineEditingContext& context = m_editor.timelineContext();
    return projectPublishPreviewTimelineTime(m_editor.state().playbackTime,
                                             context.timelineDuration(),
                                             !editorScreenClips(context.timeline()).empty());
}

// --- ingredients ------------------------------------------------------------------------

CoverAttachments PublishCoverController::currentAttachments() const
{
    return m_editor.publishForm().coverAttachments;
}

CoverAttachments PublishCoverController::availableAttachments() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return availableCoverAttachments(currentAttachments(), coverFileOnDisk);
}

CoverAttachments PublishCoverController::selectedVisibleAttachments() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return selectedVisibleCoverAttachments(currentAttachments(), coverFileOnDisk);
}

CoverAttachments PublishCoverController::visibleAttachmentSlots() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return visibleCoverAttachmentSlots(currentAttachments(), coverFileOnDisk,
                                       [this](Kind kind) { return placeholderAttachment(kind); });
}

QString PublishCoverController::attachmentTitle(const CoverAttachment& attachment) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return coverAttachmentTitle(attachment, currentAttachments(), coverFileOnDisk);
}

void PublishCoverController::assignAttachments(const CoverAttachments& list, bool save)
{
    // The list must be in the form before the prompt is synced, because promptContext() reads the
    // attachments from there.
    m_editor.publishForm().coverAttachments = list;
    syncPrompt(CoverPromptSyncReason::attachments);
    if (save)
        persist();
    emit changed();
}

// With both flags false, only missing pictures are made. With refresh, pictures made automatically
// are rendered again while a user's own picture stays as long as its file exists. With replace,
// all three kinds are rendered again whatever the slot holds.
void PublishCoverController::ensureDefaultCoverAttachments(bool replace, bool refresh)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    enqueue([this, replace, refresh]() -> Work {
        const CoverAttachments list =
            normalizedCoverAttachments(currentAttachments(), coverFileOnDisk);
        std::vector<std::pair<Kind, QUrl>> toCreate;
        for (Kind kind : {Kind::videoFrame, Kind::backgroundFrame, Kind::cameraFrame}) {
            const auto first = std::ranges::find(list, kind, &CoverAttachment::kind);
            // For example, with refresh alone, a list with an automatic window frame and a chosen
            // background that is on disk but no camera entry gives work for the window frame and
            // the camera.
            const bool create = replace || list.empty() || first == list.end() ||
                                !coverFileOnDisk(first->url) ||
                                (refresh && isAutomaticCoverIngredient(*first));
            if (create)
                toCreate.emplace_back(kind, attachmentURL(automaticCoverIngredientPrefix(kind)));
        }
        std::optional<QUrl> currentStyle;
        if (auto style = std::ranges::find(list, Kind::coverStyle, &CoverAttachment::kind);
            style != list.end())
            currentStyle = style->url;
        CoverPictureInput input;
        // The editor is read here, on the main thread; the work below gets copies and must not
        // touch the controller.
        input.project = m_editor.currentProjectSnapshot(false);
        input.sessionMouseTraceURL = m_editor.session().mouseTraceSidecarURL;
        input.time = previewTime();
        input.pictures = m_services.backgroundPictures;
        input.annotations = m_services.annotations;
        const QList<QUrl> folders =
            m_services.styleFolders ? m_services.styleFolders() : QList<QUrl>();
        QPointer<PublishCoverController> self(this);
        return [self, replace, toCreate, currentStyle, input, folders]() -> Apply {
            CoverIngredientOutcome outcome;
            for (const auto& [kind, url] : toCreate) {
                auto picture = renderCoverPicture(input, coverPictureOf(kind));
                if (!picture || !*picture)
                    continue; // no picture: the slot stays as it is, nothing said
                if (auto written = persistProjectPublishCoverImage(**picture, url.toLocalFile());
                    !written) {
                    outcome.writeFailures.push_back(written.error().message);
                    continue;
                }
                outcome.created.emplace_back(kind, url);
            }
            const std::vector<QUrl> styles = frambolt::bundledCoverStyleURLs(folders);
            // The current style stays preferred while it ships, even with replace. A style that is
            // missing or no longer ships gives way to the first one of the list. When no style
            // ships, no style entry is set.
            const std::optional<QUrl> preferred = preferredCoverStyleURL(styles, currentStyle);
            const bool updateStyle = replace || !currentStyle ||
                                     (preferred && standardizedCoverURL(*preferred) !=
                                                       standardizedCoverURL(*currentStyle));
            if (updateStyle && preferred)
                outcome.style = standardizedCoverURL(*preferred);
            return [self, replace, outcome] {
                if (!self)
                    return;
                // The list is read again, since it may have changed while the pictures were
                // rendered; the outcome is merged into what the form holds now.
                CoverAttachments next =
                    normalizedCoverAttachments(self->currentAttachments(), coverFileOnDisk);
                if (replace)
                    std::erase_if(next, [](const CoverAttachment& a) {
                        return isMainCoverIngredient(a.kind);
                    });
                // Write failures are shown only when a replacement was asked for; filling up or
                // refreshing fails quietly.
                if (replace && !outcome.writeFailures.empty())
                    self->setStatus(outcome.writeFailures.front(), true);
                // The created kinds come in the order window, background, camera, and the style is
                // put in last, so the positions 0 to 3 fall into place one after another.
                for (const auto& [kind, url] : outcome.created) {
                    std::erase_if(next,
                                  [kind](const CoverAttachment& a) { return a.kind == kind; });
                    insertCoverAttachmentAt(next, coverSlotPosition(kind), {kind, url});
                }
                if (outcome.style) {
                    std::erase_if(
                        next, [](const CoverAttachment& a) { return a.kind == Kind::coverStyle; });
                    insertCoverAttachmentAt(next, 3, {Kind::coverStyle, *outcome.style});
                }
                next = normalizedCoverAttachments(next, coverFileOnDisk);
                // An unchanged list is neither saved nor announced.
                if (next != self->currentAttachments())
                    self->assignAttachments(next, true);
            };
        };
    });
}

void PublishCoverController::addCoverAttachments()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Checked before the chooser opens, so nobody picks pictures that would then be turned down.
    if (auto full = coverAttachmentLimitMessage(currentAttachments(), coverFileOnDisk)) {
        setStatus(*full, true);
        return;
    }
    if (!m_services.chooseReferenceImages)
        return;
    const QString start =
        m_editor.document().projectFileURL()
            ? QFileInfo(m_editor.document().projectFileURL()->toLocalFile()).absolutePath()
            : QDir::homePath();
    const std::vector<QUrl> chosen = m_services.chooseReferenceImages(start);
    if (chosen.empty())
        return;
    const CoverAttachmentChange change =
        addingCoverReferenceImages(currentAttachments(), chosen, coverFileOnDisk);
    // Nothing was taken over: the form is neither changed nor saved, and a message, if there is
    // one, says why.
    if (change.added == 0) {
        if (change.status)
            setStatus(change.status, change.statusIsError);
        return;
    }
    // Stored before setStatus(), because that already emits changed() and listeners then read the
    // list from the form.
    m_editor.publishForm().coverAttachments = change.list;
    setStatus(change.status, false);
    syncPrompt(CoverPromptSyncReason::attachments);
    persist();
    emit changed();
}

void PublishCoverController::removeCoverAttachment(const CoverAttachment& attachment)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Compared in normalized form, so that a removal with no effect is not saved. The placeholder
    // of the same kind is handed to the removal rule along with the entry.
    const CoverAttachments before =
        normalizedCoverAttachments(currentAttachments(), coverFileOnDisk);
    const CoverAttachments next = removingCoverAttachment(
        currentAttachments(), attachment, placeholderAttachment(attachment.kind), coverFileOnDisk);
    if (next != before)
        assignAttachments(next, true);
}

void PublishCoverController::replaceCoverAttachment(const CoverAttachment& attachment,
                                                    const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto change =
        replacingCoverAttachment(currentAttachments(), attachment, url, coverFileOnDisk);
    // No result means the replacement was declined, and the form stays as it is.
    if (!change)
        return;
    m_editor.publishForm().coverAttachments = change->list;
    setStatus(change->status, false);
    syncPrompt(CoverPromptSyncReason::attachments);
    persist();
    emit changed();
}

// --- styles and prompt ------------------------------------------------------------------

std::vector<QUrl> PublishCoverController::bundledCoverStyleURLs() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::bundledCoverStyleURLs(m_services.styleFolders ? m_services.styleFolders()
                                                                   : QList<QUrl>());
}

std::optional<QUrl> PublishCoverController::selectedCoverStyleURL() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (const CoverAttachment& attachment : currentAttachments()) {
        if (attachment.kind == Kind::coverStyle)
            return standardizedCoverURL(attachment.url);
    }
    return std::nullopt;
}

// Accepts only a style that is in the shipped folders, which are listed again for the test. An
// unknown URL or the style already in use changes nothing and reports nothing.
void PublishCoverController::setCoverStyle(const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl wanted = standardizedCoverURL(url);
    const std::vector<QUrl> styles = bundledCoverStyleURLs();
    if (std::ranges::none_of(styles,
                             [&](const QUrl& s) { return standardizedCoverURL(s) == wanted; }))
        return;
    if (selectedCoverStyleURL() == wanted)
        return;
    CoverAttachments next = currentAttachments();
    std::erase_if(next, [](const CoverAttachment& a) { return a.kind == Kind::coverStyle; });
    insertCoverAttachmentAt(next, 3, {Kind::coverStyle, wanted});
    setStatus(QStringLiteral("Updated cover style reference."), false);
    assignAttachments(normalizedCoverAttachments(next, coverFileOnDisk), true);
}

// Put together from the form at each call, with only the attachments that are available. Changes
// must therefore be in the form before a prompt is suggested, synced or composed.
CoverPromptContext PublishCoverController::promptContext() const
{
    const ProjectPublishForm& form = m_editor.publishForm();
    return {form.title, form.coverText, titleStem(), availableAttachments()};
}

QString PublishCoverController::resolvedCoverText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::resolvedCoverText(promptContext());
}

QString PublishCoverController::suggestedActualCoverPrompt() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::suggestedActualCoverPrompt(promptContext(), std::nullopt);
}

QString PublishCoverController::composedCoverPrompt() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::composedCoverPrompt(m_editor.publishForm().coverPrompt, promptContext());
}

void PublishCoverController::setCoverPrompt(const QString& text)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_editor.publishForm().coverPrompt == text)
        return;
    // Saved at once but without changed(), so listeners are not told about a prompt set this way.
    m_editor.publishForm().coverPrompt = text;
    persist();
}

// Passes the current prompt and the last suggested one to the sync rule and takes both back. The
// hook fields go in as input and are not copied back here. It neither saves nor emits, so callers
// do what they need of that.
void PublishCoverController::syncPrompt(CoverPromptSyncReason reason)
{
    ProjectPublishForm& form = m_editor.publishForm();
    CoverPromptFields fields{form.coverText, m_state.lastSuggestedCoverHook, form.coverPrompt,
                             m_state.lastSuggestedCoverPrompt};
    syncActualCoverPrompt(fields, promptContext(), reason);
    form.coverPrompt = fields.coverPrompt;
    m_state.lastSuggestedCoverPrompt = fields.lastSuggestedCoverPrompt;
}

void PublishCoverController::syncPromptWithTitleAndHook()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ProjectPublishForm& form = m_editor.publishForm();
    CoverPromptFields fields{form.coverText, m_state.lastSuggestedCoverHook, form.coverPrompt,
                             m_state.lastSuggestedCoverPrompt};
    syncCoverHookWithTitle(fields, form.title, titleStem());
    // The new hook has to be in the form before syncPrompt(), which builds its context from there.
    // Nothing is saved by this method.
    form.coverText = fields.coverText;
    m_state.lastSuggestedCoverHook = fields.lastSuggestedCoverHook;
    syncPrompt(CoverPromptSyncReason::titleOrHook);
    emit changed();
}

// --- the cover --------------------------------------------------------------------------

std::optional<QUrl> PublishCoverController::defaultCoverSource() const
{
    // The attached video goes first, but only when it is on disk; then comes the project's source,
    // then the first screen clip. ensureDefaultCover() takes just the file name from the result,
    // while the picture is rendered from the project. Without a source no default cover is made.
    const ProjectPublishForm& form = m_editor.publishForm();
    if (form.attachedVideoURL && coverFileOnDisk(*form.attachedVideoURL))
        return form.attachedVideoURL;
    if (!m_editor.state().currentProjectSourceURL.isEmpty())
        return m_editor.state().currentProjectSourceURL;
    const std::vector<TimelineClip> clips =
        editorScreenClips(m_editor.timelineContext().timeline());
    if (!clips.empty())
        return clips.front().sourceURL;
    return std::nullopt;
}

std::optional<QUrl> PublishCoverController::visibleCoverImageURL() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ProjectPublishForm& form = m_editor.publishForm();
    if (!form.coverImageURL || !coverFileOnDisk(*form.coverImageURL))
        return std::nullopt;
    const QUrl url = standardizedCoverURL(*form.coverImageURL);
    if (QFileInfo(url.toLocalFile()).fileName().startsWith(kAutomaticCoverPrefix) &&
        !form.lastCoverGeneratedAt)
        return std::nullopt;
    return url;
}

// Fills gaps only: existing pictures are not rendered again, and a failure of the default cover is
// not reported.
void PublishCoverController::ensureDefaultCoverKept()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ensureDefaultCover(false);
    ensureDefaultCoverAttachments(false, false);
}

// Makes or renews the automatic cover. replaceAutoCover renders it again even when its file
// exists, and also lets a failure show as a status; without it an existing file is reused and
// failures stay quiet.
void PublishCoverController::ensureDefaultCover(bool replaceAutoCover)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    enqueue([this, replaceAutoCover]() -> Work {
        const std::optional<QUrl> source = defaultCoverSource();
        if (!source)
            return {};
        ProjectPublishForm& form = m_editor.publishForm();
        const std::optional<QUrl> current =
            form.coverImageURL ? std::optional(standardizedCoverURL(*form.coverImageURL))
                               : std::nullopt;
        // Covers are made when none is set or when the one set is automatic and not visible. A
        // chosen cover whose file has gone is not visible either, but its name lacks the prefix,
        // so it is left alone.
        const bool make =
            !current ||
            (!visibleCoverImageURL() &&
             QFileInfo(current->toLocalFile()).fileName().startsWith(kAutomaticCoverPrefix));
        if (!make)
            return {};
        // The name follows the source: "take.one.mp4" gives "frambolt-publish-cover-take.one.png",
        // since only the last suffix is cut. Another source thus means another target file.
        const QUrl target = standardizedCoverURL(QUrl::fromLocalFile(
            coverFolder() + QLatin1Char('/') + kAutomaticCoverPrefix + QLatin1Char('-') +
            QFileInfo(source->path()).completeBaseName() + QStringLiteral(".png")));
        const bool sameTarget = current == target;
        if (!replaceAutoCover && sameTarget && coverFileOnDisk(target)) {
            form.coverImageURL = target;
            return {};
        }
        CoverPictureInput input;
        input.project = m_editor.currentProjectSnapshot(false);
        input.sessionMouseTraceURL = m_editor.session().mouseTraceSidecarURL;
        input.time = previewTime();
        // An empty stage size means there is no live preview to go by, so none is passed.
        input.previewStageSize =
            m_editor.state().livePreview.livePreviewStageSize.isEmpty()
                ? std::nullopt
                : std::optional(m_editor.state().livePreview.livePreviewStageSize);
        input.pictures = m_services.backgroundPictures;
        input.annotations = m_services.annotations;
        input.composer = m_coverComposer;
        QPointer<PublishCoverController> self(this);
        return [self, input, target, replaceAutoCover, sameTarget]() -> Apply {
            std::expected<void, FeatureError> written;
            auto picture = renderCoverPicture(input, CoverPicture::defaultCover);
            if (!picture)
                written = std::unexpected(picture.error());
            else
                written = persistProjectPublishCoverImage(picture->value_or(QImage()),
                                                          target.toLocalFile());
            return [self, written, target, replaceAutoCover, sameTarget] {
                if (!self)
                    return;
                if (!written) {
                    if (replaceAutoCover)
                        self->setStatus(written.error().message, true);
                    return;
                }
                self->m_editor.publishForm().coverImageURL = target;
                // With the same target and no replacement asked for, the form already held this
                // URL, so only the file is new and no save is needed.
                if (replaceAutoCover || !sameTarget)
                    self->persist();
                emit self->changed();
            };
        };
    });
}

// The prompt is brought up to date at once, while the pictures follow through the queue. The
// automatic cover and ingredients are rendered again, so they show the project as it is now;
// chosen pictures that exist are kept.
void PublishCoverController::coverPaneShown()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    syncPromptWithTitleAndHook();
    ensureDefaultCover(true);
    ensureDefaultCoverAttachments(false, true);
}

// Unlike showing the pane, this asks for replacement of the ingredients, so chosen pictures in the
// three rendered slots are rendered over as well.
void PublishCoverController::refreshAfterExport()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    ensureDefaultCover(true);
    ensureDefaultCoverAttachments(true, false);
}

void PublishCoverController::chooseCover()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Without a chooser, or when it returns nothing, the form stays untouched.
    if (!m_services.chooseCoverFile)
        return;
    const auto chosen = m_services.chooseCoverFile(coverFolder());
    if (!chosen)
        return;
    const QUrl url = standardizedCoverURL(*chosen);
    m_editor.publishForm().coverImageURL = url;
    setStatus(QStringLiteral("Attached %1.").arg(QFileInfo(url.toLocalFile()).fileName()), false);
    persist();
    emit changed();
}

void PublishCoverController::openCoverPreview()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& cover = m_editor.publishForm().coverImageURL;
    if (!cover)
        return;
    const QUrl url = standardizedCoverURL(*cover);
    if (!coverFileOnDisk(url))
        return;
    // Kinds the gallery knows are shown in its own preview. The item is built from the file
    // itself, so the cover need not be in the library; the creation time is left out where the
    // file system does not supply one.
    if (auto kind = MediaGalleryRules::assetKind(url)) {
        const QFileInfo info(url.toLocalFile());
        MediaGalleryItem item{
            url, *kind, info.birthTime().isValid() ? std::optional(info.birthTime()) : std::nullopt,
            info.lastModified(), info.size()};
        m_gallery.presentPreview(item);
        return;
    }
    // Only a picture goes to the desktop's viewer: a path read from a project file could
    // name a program or a launcher.
    if (!isCoverPictureByContent(url.toLocalFile()))
        return;
    if (m_services.openWithDefaultApplication)
        m_services.openWithDefaultApplication(url);
    else
        QDesktopServices::openUrl(url);
}

// --- generation -------------------------------------------------------------------------

FramboltAIBackendCaller PublishCoverController::backendCaller() const
{
    const AIAccess& ai = m_services.ai;
    // The user ID is left empty, which the callers read as "no backend". The base URL is still
    // filled in, because generateCover() uses it to tell a user who is not signed in from an
    // application without a cloud project.
    if (!ai.canUseBackend())
        return {ai.functionsBase(), {}, {}};
    return FramboltAIBackendCaller::withinUsage(ai.functionsBase(), ai.userID().value_or(QString()),
                                                QString(), ai.tokenLimitReached());
}

void PublishCoverController::generateCover()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const FramboltAIBackendCaller caller = backendCaller();
    const bool backendAllowed =
        caller.functionsBaseURL.has_value() && !caller.trimmedUserID().isEmpty();
    // The environment variable wins over the user's own key. Both are trimmed, and a blank one
    // counts as no key.
    std::optional<QString> key;
    if (const QString env = qEnvironmentVariable("FRAMBOLT_GEMINI_API_KEY").trimmed();
        !env.isEmpty())
        key = env;
    else if (m_services.geminiAPIKey)
        if (auto own = m_services.geminiAPIKey(); own && !own->trimmed().isEmpty())
            key = own->trimmed();

    // Queued before the generation, so its reference sheet is made from fresh pictures. This also
    // happens when the request is refused below.
    ensureDefaultCover(true);
    ensureDefaultCoverAttachments(false, true);

    // One of the two ways is enough: a signed-in backend user needs no key, and a key needs no
    // account.
    if (!backendAllowed && !key) {
        m_state.generationStartedAt.reset();
        // Without a configured cloud project nothing could ever be sent: say so.
        setStatus(
            caller.functionsBaseURL
                ? QStringLiteral("Sign in to Frambolt or add a Gemini API key to generate "
                                 "a Nano Banana cover.")
                : publishCoverServiceErrors().description(AIServiceError::cloudProjectRequired),
            true);
        return;
    }
    syncPromptWithTitleAndHook();
    // Set before setStatus(), whose changed() lets listeners read the state right away.
    m_state.generationStartedAt = QDateTime::currentDateTimeUtc();
    m_state.isGenerating = true;
    setStatus(QStringLiteral("Generating cover art with Nano Banana 2\u2026"), false);
    startGeneration(key, backendAllowed);
}

void PublishCoverController::startGeneration(std::optional<QString> key, bool backendAllowed)
{
    // Queued behind the ingredient passes, so the sheet shows the refreshed pictures.
    enqueue([this, key, backendAllowed]() -> Work {
        // Built when the pass is prepared, not when the button was pressed: the caller, the prompt
        // and the attachments are those left by the passes that ran before.
        CoverGenerationRequest request;
        if (backendAllowed)
            request.caller = backendCaller();
        request.key = key;
        request.prompt = composedCoverPrompt();
        request.outputDirectory = coverFolder();
        std::vector<std::pair<QString, QString>> pictures;
        for (const CoverAttachment& attachment : availableAttachments())
            pictures.emplace_back(attachment.url.toLocalFile(), attachmentTitle(attachment));
        const QString sheetPath = attachmentURL(kReferenceSheetPrefix).toLocalFile();
        CoverPictureInput preview;
        preview.project = m_editor.currentProjectSnapshot(false);
        preview.sessionMouseTraceURL = m_editor.session().mouseTraceSidecarURL;
        preview.time = previewTime();
        preview.pictures = m_services.backgroundPictures;
        preview.annotations = m_services.annotations;
        preview.composer = m_coverComposer;
        QPointer<PublishCoverController> self(this);
        // Mutable, because the worker fills in the reference picture of its own copy of the
        // request. The picture cache is held by a shared pointer and so stays alive even if the
        // controller is destroyed first.
        return [self, request, pictures, sheetPath, preview,
                sheetPictures = m_sheetPictures]() mutable -> Apply {
            const QImage sheet = coverReferenceSheetImage(sheetPictures->pictures(pictures));
            if (!sheet.isNull()) {
                // The stored sheet is optional: if writing fails, only the path stays empty, and
                // the picture still goes along as a data URL made from memory.
                if (persistProjectPublishCoverImage(sheet, sheetPath))
                    request.referenceImagePath = sheetPath;
                request.referenceImageDataURL = jpegDataURL(sheet, 1280);
            }
            if (!request.referenceImageDataURL) {
                // No sheet: the backend still sees the frame at the preview time.
                if (auto frame = renderCoverPicture(preview, CoverPicture::defaultCover);
                    frame && *frame)
                    request.referenceImageDataURL = jpegDataURL(**frame, 1280);
            }
            return [self, request] {
                if (self)
                    self->requestCover(request);
            };
        };
    });
}

// Sends the request, after a look at the token budget when the backend is to be used. The answers
// come through callbacks, so each one tests the QPointer before it touches the controller. Every
// way out for a living controller ends in finishGeneration() or failGeneration(), once the
// callbacks have answered.
void PublishCoverController::requestCover(CoverGenerationRequest request)
{
    QPointer<PublishCoverController> self(this);
    const auto send = [self](CoverGenerationRequest request) {
        if (!self)
            return;
        if (!self->m_services.generate) {
            self->failGeneration(
                publishCoverServiceErrors().description(AIServiceError::missingAPIKey));
            return;
        }
        PublishCoverRequest cover{request.caller,
                                  request.prompt,
                                  request.outputDirectory,
                                  request.referenceImageDataURL,
                                  request.referenceImagePath,
                                  request.key};
        self->m_services.generate(cover, [self](AIResult<FramboltPublishCoverResult> result) {
            if (!self)
                return;
            if (!result) {
                self->failGeneration(result.error().description());
                return;
            }
            self->finishGeneration(result->path,
                                   result->transport == FramboltPublishCoverTransport::framboltAI,
                                   result->usageRecorded);
        });
    };
    const bool hasBackend =
        request.caller.functionsBaseURL && !request.caller.trimmedUserID().isEmpty();
    // With a key alone there is no monthly budget to check, and without a usage query it cannot be
    // checked; in both cases the request goes out directly.
    if (!hasBackend || !m_services.ai.refreshAIUsageSummary) {
        send(std::move(request));
        return;
    }
    m_services.ai.refreshAIUsageSummary([self, request,
                                         send](std::int64_t used, std::int64_t limit) mutable {
        if (!self)
            return;
        // The whole cost must still fit: with a limit of 100000, 90000 used tokens pass, and 90001
        // do not.
        if (limit >= used + kCoverTokenCost) {
            send(std::move(request));
            return;
        }
        const QString reached = QStringLiteral("Monthly Frambolt AI token limit reached (%1 / %2).")
                                    .arg(FramboltAIUsageSummary::compactTokenCount(used),
                                         FramboltAIUsageSummary::compactTokenCount(limit));
        if (request.key) {
            self->setStatus(reached + QStringLiteral(" Generating locally with Gemini API key."),
                            false);
            // An empty caller leaves the key as the only way, so the request does not count on the
            // backend whose budget is used up.
            request.caller = {};
            send(std::move(request));
            return;
        }
        self->failGeneration(
            reached + QStringLiteral(" Cover generation uses %1 tokens.").arg(kCoverTokenCostText));
    });
}

void PublishCoverController::finishGeneration(const QString& path, bool framboltAI,
                                              bool usageRecorded)
{
    // Usage is counted for covers made through Frambolt's backend, not for those made with the
    // user's key. When the backend did not record the use, it is recorded here, before the summary
    // is asked for again; the numbers of that query are ignored by this callback.
    if (framboltAI) {
        if (!usageRecorded && m_services.recordImageGenerationUsage)
            m_services.recordImageGenerationUsage(kCoverTokenCost);
        if (m_services.ai.refreshAIUsageSummary)
            m_services.ai.refreshAIUsageSummary([](std::int64_t, std::int64_t) {});
    }
    const QUrl generated = standardizedCoverURL(QUrl::fromLocalFile(path));
    QPointer<PublishCoverController> self(this);
    m_imports.importMediaIntoSharedLibraryInBackground(
        {generated}, [self, generated](const MediaGalleryImportResult& imported) {
            if (!self)
                return;
            // The library's copy is preferred when it is on disk; otherwise the generated file
            // itself becomes the cover.
            QUrl candidate = generated;
            if (!imported.importedURLs.empty() && coverFileOnDisk(imported.importedURLs.front()))
                candidate = standardizedCoverURL(imported.importedURLs.front());
            const bool inside = FileSystem::isInsideFramboltMediaDirectory(candidate);
            QString message;
            bool isError = false;
            // A reported failure counts only if the cover ended up outside the media folder. Even
            // then the cover is kept and set below; just the status is marked as an error.
            if (!imported.failureMessages.empty() && !inside) {
                if (self->m_services.appendLog)
                    self->m_services.appendLog(QStringLiteral("Editor: Publish cover Media import "
                                                              "failed: ") +
                                               imported.failureMessages.front());
                message = QStringLiteral("Generated a publish cover image, but Frambolt couldn't "
                                         "copy it to Media.");
                isError = true;
            } else {
                message = inside ? QStringLiteral("Generated a publish cover image and copied it "
                                                  "to Media.")
                                 : QStringLiteral("Generated a publish cover image.");
            }
            ProjectPublishForm& form = self->m_editor.publishForm();
            form.coverImageURL = candidate;
            // This time is what makes visibleCoverImageURL() show a cover that carries the
            // automatic name.
            form.lastCoverGeneratedAt = QDateTime::currentDateTimeUtc();
            self->setStatus(message, isError);
            self->persist();
            // setStatus() has already emitted changed() while the generation still counted as
            // running, so the changed() after these lines is what shows listeners that it has
            // ended.
            self->m_state.isGenerating = false;
            self->m_state.generationStartedAt.reset();
            emit self->changed();
        });
}

void PublishCoverController::failGeneration(const QString& message)
{
    // The status goes out first, with isGenerating still set; the last changed() announces the
    // finished state.
    setStatus(message, true);
    m_state.isGenerating = false;
    m_state.generationStartedAt.reset();
    emit changed();
}

// --- media picker -----------------------------------------------------------------------

void PublishCoverController::presentMediaPicker(const CoverAttachment& attachment)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Remembers which entry the picked picture is to replace; pickMediaItem() does nothing without
    // it.
    m_state.pendingMediaSelection = attachment;
    m_state.mediaPickerQuery.clear();
    m_state.isMediaPickerPresented = true;
    m_gallery.reload();
    emit changed();
}

void PublishCoverController::dismissMediaPicker()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_state.isMediaPickerPresented = false;
    m_state.pendingMediaSelection.reset();
    m_state.mediaPickerQuery.clear();
    emit changed();
}

void PublishCoverController::setMediaPickerQuery(const QString& query)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_state.mediaPickerQuery == query)
        return;
    m_state.mediaPickerQuery = query;
    emit changed();
}

std::vector<MediaGalleryItem> PublishCoverController::selectableMediaItems() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Surrounding blanks are ignored, and an empty query lets all images through. The search takes
    // part of the file name in any case: "cov" finds "My-Cover.png".
    const QString query = m_state.mediaPickerQuery.trimmed();
    std::vector<MediaGalleryItem> items;
    for (const MediaGalleryItem& item : m_gallery.libraryItems()) {
        if (item.kind != MediaGalleryAssetKind::image)
            continue;
        const QFileInfo info(item.url.toLocalFile());
        if (query.isEmpty() || info.fileName().contains(query, Qt::CaseInsensitive) ||
            info.completeBaseName().contains(query, Qt::CaseInsensitive))
            items.push_back(item);
    }
    return items;
}

void PublishCoverController::pickMediaItem(const MediaGalleryItem& item)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_state.pendingMediaSelection)
        return;
    // A copy, because replaceCoverAttachment() emits changed() while it runs and the pending entry
    // is reset when the picker closes.
    const CoverAttachment pending = *m_state.pendingMediaSelection;
    replaceCoverAttachment(pending, item.url);
    dismissMediaPicker();
}

// --- plumbing ---------------------------------------------------------------------------

void PublishCoverController::setStatus(const std::optional<QString>& message, bool isError)
{
    // The message is not kept here: it goes out with the signal. An empty message is passed on as
    // well.
    emit statusReported(message, isError);
    emit changed();
}

void PublishCoverController::persist()
{
    // Through the editor's publish-state hook, as every publish save goes, so the panel's
    // own bookkeeping runs with it.
    if (const auto& hook = m_editor.observerHooks().persistProjectPublishState)
        hook();
    else
        m_publishState.persistProjectPublishState();
}

void PublishCoverController::enqueue(Prepare prepare)
{
    // If nothing is running, the job's Prepare runs before this returns; otherwise it waits until
    // the finished handler gets to it.
    m_passes.enqueue(std::move(prepare));
    if (!m_passes.isRunning())
        runNextJob();
}

// Runs waiting Prepare steps until one returns work or none is left. For example, if the first of
// two jobs finds the cover in place and returns nothing, the second is prepared in the same call.
// Work that was started ends the loop, and the watcher's finished handler calls this again.
void PublishCoverController::runNextJob()
{
    while (!m_passes.isRunning()) {
        const std::optional<Prepare> prepare = m_passes.takeNext();
        if (!prepare)
            return;
        Work work = (*prepare)();
        if (!work)
            continue; // decided on the main thread: nothing to render
        // Marked as running before the work is handed to the pool, so a job enqueued from here on
        // waits its turn.
        m_passes.start(std::make_unique<Pass>());
        m_watcher.setFuture(runOnPool(*QThreadPool::globalInstance(), std::move(work)));
    }
}

} // namespace frambolt
