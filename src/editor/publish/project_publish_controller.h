#pragma once

// The publish panel's operations: the panel's transient state (status line, running flags,
// which page the pane shows), opening and closing the panel, metadata generation, the share
// link, YouTube and X. The texts of the form live in the editor's publish form and reach the
// project file with every save; operations that change saved values save themselves.
//
// A run's answer that arrives after the editor closed is dropped: nothing is written or
// saved after tear-down. Without a cloud project nothing is sent; the status says so.
//
// Thread contract: main thread only.

#include "editor/code/code_mode_links.h"
#include "editor/export/export_links.h"
#include "editor/model/export/export_publish_follow_up.h"
#include "editor/model/publish/project_publish_services.h"
#include "editor/model/publish/publish_panel_rules.h"
#include "editor/publish/cover/publish_cover_links.h"
#include "editor/timeline/timeline_links.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class EditorCommitPort;

enum class ProjectPublishFocusedField {
    coverHook,
    youtubeTitle,
    youtubeDescription,
    keywords,
    xPost,
    metadataPrompt,
    coverPrompt,
};

// Which page the publish pane shows, by precedence.
enum class ProjectPublishPage { coverMediaPicker, coverPrompt, metadataPrompt, form };

struct ProjectPublishPanelState {
    std::optional<QString> statusMessage;
    bool statusIsError = false;
    bool isMetadataPromptPresented = false;
    bool isCoverPromptPresented = false;
    bool isCoverMediaPickerPresented = false;
    // Cover generation (its flag and start) belongs to the cover's controller.
    bool isGeneratingMetadata = false;
    bool isSubmittingYouTube = false;
    bool isSubmittingX = false;
    std::optional<ProjectPublishFocusedField> focusedAuxiliaryField;

    bool operator==(const ProjectPublishPanelState&) const = default;
};

ProjectPublishPage projectPublishPage(const ProjectPublishPanelState& state);

inline constexpr double kShareToastSeconds = 1.6;

class ProjectPublishController : public QObject {
    Q_OBJECT
public:
    ProjectPublishController(EditorCommitPort& editor, PublishStatePersistence& publishState,
                             ExportShareLinks& exports, const TimelineLength& timeline,
                             PublishCoverUpkeep& cover, QObject* parent = nullptr);
    ~ProjectPublishController() override;

    void setServices(ProjectPublishServices services) { m_services = std::move(services); }
    const ProjectPublishServices& services() const { return m_services; }
    // The frame a metadata run describes the project with, read off the main thread; unset:
    // the default video source's frame at the publish preview time.
    using PreviewFrameReader = std::function<std::optional<QImage>(const QUrl& video, double time)>;
    void setPreviewFrameReader(PreviewFrameReader reader)
    {
        m_readPreviewFrame = std::move(reader);
    }

    const ProjectPublishPanelState& panel() const { return m_panel; }
    // The panel's one status line, also written by the cover's passes.
    void showStatus(std::optional<QString> message, bool isError);
    // The window closes: runs under way are dropped and nothing more is saved.
    void tearDown();

    // --- pages and focus ---
    void setMetadataPromptPresented(bool presented);
    void setCoverPromptPresented(bool presented);
    void setCoverMediaPickerPresented(bool presented);
    void setAuxiliaryFocus(ProjectPublishFocusedField field, bool focused);
    // Edits of the form's texts (typing); no save, the next save writes them.
    void editForm(const std::function<void(ProjectPublishForm&)>& edit);

    // --- opening the panel ---
    // Attaches the last export when nothing is attached, then starts the automatic metadata
    // run once per editor window when the project has no generated copy.
    void ensureProjectPublishDefaultsIfNeeded();

    // --- generation ---
    // Starts a metadata run; returns at once.
    void generateProjectPublishPackage(bool isAutomatic);

    // --- share, YouTube, X ---
    using ShareDone = std::function<void(std::optional<ZelProjectPublishFramboltShare>)>;
    // The attached video (or `videoURL`) as a share link; `done` runs once with the share made.
    void submitProjectPublishToFramboltShare(const std::optional<QUrl>& videoURL, bool isAutomatic,
                                             ShareDone done = {});
    void copyProjectPublishFramboltShareLink();
    void submitProjectPublishToYouTube();
    void submitProjectPublishToX();

    bool projectPublishHasFramboltSharePayload() const;
    bool projectPublishHasYouTubeSubmissionPayload() const;
    bool projectPublishHasXSubmissionPayload() const;
    bool isSubmittingShare() const;
    bool isSubmittingAny() const;
    // The share message and upload flag the export panel's share card shows.
    FramboltShareStatus shareStatus() const;

    // --- lookups ---
    std::optional<QUrl> projectPublishDefaultVideoSourceURL() const;
    QUrl projectPublishOutputDirectoryURL() const;
    double projectPublishPreviewTimelineTime() const;
    QString projectPublishContextSummary() const;
    QString projectPublishCaptionsSummary() const;
    std::optional<QString>
    resolvedSecret(const char* environmentKey,
                   const std::function<std::optional<QString>()>& stored) const;

    // The export job's follow-up after a video export: the cover pass, then the automatic share.
    std::shared_ptr<ExportPublishFollowUp> exportFollowUp();

signals:
    void changed();

private:
    struct MetadataRun;
    void setStatus(std::optional<QString> message, bool isError);
    void setShareMessage(const QString& message, bool isError, bool submitting);
    void runMetadata(std::shared_ptr<MetadataRun> run);
    void sendMetadataRequest(std::shared_ptr<MetadataRun> run, bool useBackend);
    void finishMetadata(std::shared_ptr<MetadataRun> run,
                        AIResult<FramboltPublishMetadataResult> result);
    void applyPackage(const MetadataRun& run, const GeminiPublishPackage& package);
    void persist();
    void notify();
    void copyText(const QString& text);
    void log(const QString& line) const;

    EditorCommitPort& m_editor;
    EditorCommitPort& m_commits; // the editor's commit side: observer hooks, announcements
    PublishStatePersistence& m_publishState;
    ExportShareLinks& m_exports;
    const TimelineLength& m_timeline;
    PublishCoverUpkeep& m_cover; // outlives this
    ProjectPublishServices m_services;
    PreviewFrameReader m_readPreviewFrame;
    ProjectPublishPanelState m_panel;
    bool m_tornDown = false;
    std::function<void()> m_previousPersistHook;
};

} // namespace frambolt
