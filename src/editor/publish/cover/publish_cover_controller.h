#pragma once

// The publish panel's cover: the cover ingredients (automatic window, background and camera
// pictures, the shipped cover style, the user's reference images), the composed cover prompt,
// the default cover, cover generation through the product's AI or the user's Gemini key, and
// the media picker that fills an ingredient from the media library.
//
// The project's cover files live in a folder of their own per project
// (<data>/Frambolt/Publish/<project ID>/), so two projects that share a title never share a
// cover or an ingredient. Pictures are rendered and written on a worker thread; the passes run
// one after the other and their results are applied on the main thread in the order they were
// asked for. Every change of the stored cover fields saves the project's publish section.
//
// Thread contract: main thread only.

#include "cloud/ai/ai_access.h"
#include "cloud/ai/ai_backend_request.h"
#include "cloud/ai/publish_cover_client.h"
#include "cloud/ai_usage_summary.h"
#include "editor/code/code_mode_links.h"
#include "editor/import/import_links.h"
#include "editor/media_gallery/media_gallery_links.h"
#include "editor/publish/cover/publish_cover_links.h"
#include "editor/model/ai_jobs/ai_task_queue.h"
#include "editor/model/publish/cover/cover_attachment_rules.h"
#include "editor/model/publish/cover/cover_prompt.h"
#include "project/media_gallery_rules.h"
#include "render/backgrounds/background_pictures.h"
#include "render/text/frame_annotations.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class CoverSheetPictureCache;
class DefaultCoverComposer;
class EditorCommitPort;

// What the cover panel shows besides the stored publish fields; none of it is saved. The
// cover's messages go to the panel's status line (`statusReported`).
struct PublishCoverState {
    bool isGenerating = false;
    std::optional<QDateTime> generationStartedAt;
    bool isMediaPickerPresented = false;
    std::optional<CoverAttachment> pendingMediaSelection; // the attachment a pick replaces
    QString mediaPickerQuery;
    QString lastSuggestedCoverHook;
    QString lastSuggestedCoverPrompt;
};

class PublishCoverController : public QObject, public PublishCoverUpkeep {
    Q_OBJECT
public:
    // What the cover reaches outside the editor; the window sets it.
    struct Services {
        std::function<QList<QUrl>()> styleFolders; // the "CoverStyles" resource folders
        std::shared_ptr<BackgroundPictures> backgroundPictures;
        FrameAnnotationServices annotations; // the fonts of text layers on the default cover
        // The cover service (the caller's ID token added by its backend client); unset:
        // covers cannot be generated.
        std::function<void(PublishCoverRequest request,
                           AICallback<FramboltPublishCoverResult> done)>
            generate;
        // The account, the cloud configuration and the monthly AI budget.
        AIAccess ai;
        // The user's own key.
        std::function<std::optional<QString>()> geminiAPIKey;
        std::function<void(std::int64_t tokens)> recordImageGenerationUsage;
        std::function<void(const QString& line)> appendLog;
        // The open panels: several images for "Add Images", one image for "Choose Cover";
        // empty when cancelled. Unset: nothing is chosen.
        std::function<std::vector<QUrl>(const QString& startFolder)> chooseReferenceImages;
        std::function<std::optional<QUrl>(const QString& startFolder)> chooseCoverFile;
        // Opens a picture with the desktop's default application; unset: QDesktopServices.
        std::function<void(const QUrl& url)> openWithDefaultApplication;
        // Where the per-project folders are made; empty: <data>/Frambolt/Publish.
        QString publishRoot;
    };

    // `gallery` is the imports' media library; all three outlive this.
    PublishCoverController(EditorCommitPort& editor, PublishStatePersistence& publishState,
                           SharedLibraryImports& imports, MediaGalleryLibrary& gallery,
                           QObject* parent = nullptr);
    ~PublishCoverController() override; // waits for the pass under way

    void setServices(Services services);
    const PublishCoverState& state() const { return m_state; }

    // --- files ---
    // This project's cover folder (not created here).
    QString coverFolder() const;
    // <cover folder>/<prefix>-<title stem>.png
    QUrl attachmentURL(const QString& prefix) const;
    CoverAttachment placeholderAttachment(CoverAttachmentKind kind) const;

    // --- ingredients ---
    CoverAttachments availableAttachments() const;
    CoverAttachments selectedVisibleAttachments() const;
    CoverAttachments visibleAttachmentSlots() const;
    QString attachmentTitle(const CoverAttachment& attachment) const;
    // Renders the automatic ingredients that are missing (all of them when `replace`; the
    // automatic ones again when `refresh`) and keeps the style entry on a shipped style.
    void ensureDefaultCoverAttachments(bool replace, bool refresh);
    // Both of the above, neither replacing an automatic cover (the panel's opening).
    void ensureDefaultCoverKept() override;
    // "Add Images": the open panel's pictures become reference images.
    void addCoverAttachments();
    void removeCoverAttachment(const CoverAttachment& attachment);
    void replaceCoverAttachment(const CoverAttachment& attachment, const QUrl& url);

    // --- styles and prompt ---
    std::vector<QUrl> bundledCoverStyleURLs() const;
    std::optional<QUrl> selectedCoverStyleURL() const;
    void setCoverStyle(const QUrl& url);
    QString resolvedCoverText() const;
    QString suggestedActualCoverPrompt() const; // the prompt pane's placeholder
    QString composedCoverPrompt() const;        // what a generation sends
    void setCoverPrompt(const QString& text);   // the pane's editor; saved
    // The hook follows the title, then the prompt follows the hook and title.
    void syncPromptWithTitleAndHook();

    // --- the cover ---
    // Renders the default cover when the project has none or only a hidden automatic one.
    void ensureDefaultCover(bool replaceAutoCover);
    // The shown cover: none for a missing file or an automatic cover before any generation.
    std::optional<QUrl> visibleCoverImageURL() const;
    // The pane opened: hook and prompt synced, default cover and ingredients refreshed.
    void coverPaneShown();
    // A video export finished: the automatic cover and ingredients rendered afresh.
    void refreshAfterExport() override;
    void generateCover();
    void chooseCover();
    // The cover in the media library's preview, else (a picture by content) the desktop's
    // viewer; anything else opens nothing.
    void openCoverPreview();

    // --- media picker ---
    void presentMediaPicker(const CoverAttachment& attachment);
    void dismissMediaPicker();
    void setMediaPickerQuery(const QString& query);
    // The library's pictures whose file name (with or without extension) contains the query.
    std::vector<MediaGalleryItem> selectableMediaItems() const;
    void pickMediaItem(const MediaGalleryItem& item);

    // True while a pass is queued or running.
    bool isBusy() const { return m_passes.isRunning() || m_passes.hasWaiting(); }

signals:
    void changed();
    // A message for the publish panel's status line (none clears it).
    void statusReported(const std::optional<QString>& message, bool isError);

private:
    // A pass: prepared on the main thread when its turn comes, run on a worker, applied on
    // the main thread.
    using Apply = std::function<void()>;
    using Work = std::function<Apply()>;
    using Prepare = std::function<Work()>;
    // The pass on a worker; its result arrives through m_watcher.
    struct Pass {};
    void enqueue(Prepare prepare);
    void runNextJob();

    CoverAttachments currentAttachments() const;
    CoverPromptContext promptContext() const;
    QString titleStem() const;
    double previewTime() const;
    std::optional<QUrl> defaultCoverSource() const;
    void setStatus(const std::optional<QString>& message, bool isError);
    void assignAttachments(const CoverAttachments& list, bool save);
    void syncPrompt(CoverPromptSyncReason reason);
    void persist();
    // The signed-in caller while the backend may be used: no base URL in the local default
    // mode, no user when signed out or out of budget.
    FramboltAIBackendCaller backendCaller() const;
    void startGeneration(std::optional<QString> key, bool backendAllowed);
    void requestCover(struct CoverGenerationRequest request);
    void finishGeneration(const QString& path, bool framboltAI, bool usageRecorded);
    void failGeneration(const QString& message);

    EditorCommitPort& m_editor;
    PublishStatePersistence& m_publishState;
    SharedLibraryImports& m_imports;
    MediaGalleryLibrary& m_gallery;
    Services m_services;
    PublishCoverState m_state;
    AITaskQueue<Prepare, Pass> m_passes;
    QFutureWatcher<Apply> m_watcher;
    // The reference sheet's pictures, scaled once per file version for the next generation.
    std::shared_ptr<CoverSheetPictureCache> m_sheetPictures;
    // The default cover's composer, made with the services' pictures and annotations.
    std::shared_ptr<DefaultCoverComposer> m_coverComposer;
};

} // namespace frambolt
