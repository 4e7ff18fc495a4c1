/*
 * Turns the stored export settings and the current timeline into the description of a pending
 * export, and carries the export's progress and share status to the editor. Settings and state are
 * read through the commit port; progress fields change only through the group's writer. Setters
 * open a change scope, write, then announce, so one command's changes end in a shared notice.
 * Starting an export is handed to a hook, and the running flag is set separately through
 * setIsExporting. Nearly every method asserts the main thread.
 */
#include "editor/export/export_controller.h"

#include "editor/model/timeline/editor_timeline.h"
#include "editor/document/project_document_controller.h"

#include "capture/capture_options.h"
#include "core/main_thread_check.h"
#include "export/options/export_directory.h"
#include "export/progress/export_progress_model.h"
#include "media/records/container_profile.h"
#include "project/file_system.h"

#include <QDesktopServices>

namespace frambolt {

namespace {

StillImageFormat stillImageFormat(ImageExportFormat format)
{
    // Without a default label, compilers can warn about an enumerator that has no case. The return
    // after the switch gives png for a value outside the enum.
    switch (format) {
    case ImageExportFormat::png: return StillImageFormat::png;
    case ImageExportFormat::jpg: return StillImageFormat::jpg;
    case ImageExportFormat::tiff: return StillImageFormat::tiff;
    case ImageExportFormat::heic: return StillImageFormat::heic;
    }
    return StillImageFormat::png;
}

} // namespace

ExportController::ExportController(EditorCommitPort& editor,
                                   EditorStateWriter<ExportProgressState> progress,
                                   PublishStatePersistence& publishState,
                                   ExportOptionsSheet& optionsSheet,
                                   ExportPreviewIsolation& isolation, QObject* parent)
    : QObject(parent), m_editor(editor), m_exportProgress(std::move(progress)),
      m_publishState(publishState), m_optionsSheet(optionsSheet), m_isolation(isolation)
{
}

ExportController::~ExportController() = default;

void ExportController::closeExportOptions()
{
    m_optionsSheet.setShowExportOptions(false);
}

void ExportController::setExportProgress(double progress)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Opened before the write so that the write's own scope nests inside it; the notice waits
    // until this outer scope ends.
    EditorChangeScope scope(m_editor);
    // The write guard is a temporary, so its kinds are announced at the end of this statement,
    // before the call below.
    m_exportProgress.write()->exportProgress = progress;
    m_editor.announceStateChanged();
}

QString ExportController::exportProgressPercentText() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The qualifier is needed: the member of the same name hides the free function, and an
    // unqualified call would find only the member.
    return frambolt::exportProgressPercentText(m_editor.state().exportProgress.exportProgress);
}

void ExportController::setExportProgressSnapshot(
    std::optional<EditorExportProgressSnapshot> snapshot)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_exportProgress.write()->exportProgressSnapshot = std::move(snapshot);
    m_editor.announceStateChanged();
}

// Builds the description afresh on each call, by value, so later changes to the settings or the
// timeline do not reach a result already returned.
PendingExport ExportController::pendingExport() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorSettings& s = m_editor.settings();
    PendingExport pending;
    EditorExportOptionValues& o = pending.options;
    o.target = s.exportTarget();
    // The setting names a video format, while the options hold a container, so it is looked up in
    // the format's profile.
    o.videoFormat = containerProfile(s.exportVideoFormat()).container;
    o.fps = s.exportFPS();
    o.resolution = s.exportResolution();
    o.videoQuality = s.exportVideoQuality();
    o.soundQuality = s.exportSoundQuality();
    o.imageFormat = stillImageFormat(s.exportImageFormat());
    o.imageQuality = s.exportImageQuality();
    o.imagePixelDensity = s.exportImagePixelDensity();
    o.audioFormat = s.exportAudioFormat();
    o.audioQuality = s.exportAudioQuality();
    pending.canvasRatio = m_editor.state().canvasRatio;
    pending.timelineDuration = editorTimelineDuration(
        m_editor.state().editorTimeline, m_editor.state().currentProjectBaselineDuration);
    return pending;
}

QUrl ExportController::currentExportDirectoryURL() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::currentExportDirectoryURL(m_editor.settings().exportDirectoryPath());
}

void ExportController::setExportDirectory(const QUrl& folder)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A remote URL or an empty path is ignored, and the folder chosen earlier stays in force.
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty())
        return;
    EditorChangeScope scope(m_editor);
    // Stored as a standardized local path, not a URL; currentExportDirectoryURL reads the same
    // setting back.
    m_editor.settings().setExportDirectoryPath(
        FileSystem::standardizedFileURL(folder).toLocalFile());
    m_editor.announceStateChanged();
}

EditorExportProgressSnapshot ExportController::makeExportProgressSnapshot(const QUrl& outputURL,
                                                                          bool audioOnly) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The current time goes into the snapshot, so it should be made when the export begins, not
    // ahead of it.
    return frambolt::makeExportProgressSnapshot(pendingExport(), outputURL, audioOnly,
                                                QDateTime::currentDateTime());
}

void ExportController::startExport(bool audioOnly)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A repeated start returns before the options sheet is closed. This method does not raise the
    // flag itself; setIsExporting does.
    if (m_editor.state().exportProgress.isExporting)
        return;
    closeExportOptions();
    if (m_exportHooks.startExport)
        m_exportHooks.startExport(audioOnly);
}

void ExportController::setIsExporting(bool exporting)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    m_exportProgress.write()->isExporting = exporting;
    m_editor.announceStateChanged();
}

void ExportController::setExportProgressOverlayElementsVisible(bool visible)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An unchanged value returns before a scope is opened, so repeated calls cause no notice.
    if (m_editor.state().exportProgress.exportProgressOverlayElementsVisible == visible)
        return;
    EditorChangeScope scope(m_editor);
    m_exportProgress.write()->exportProgressOverlayElementsVisible = visible;
    m_editor.announceStateChanged();
}

void ExportController::setFramboltShareStatus(FramboltShareStatus status)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    // The status lives in this controller, not in a state group, so no writer announces it and the
    // call below has to.
    m_framboltShareStatus = std::move(status);
    m_editor.announceStateChanged();
}

void ExportController::openFramboltShareLink(const QUrl& url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Checked before anything else happens: a refused link leaves the options sheet open and
    // launches nothing.
    if (!isOpenableShareLink(url))
        return;
    closeExportOptions();
    QDesktopServices::openUrl(url);
}

void ExportController::clearExportMessage()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_editor.state().exportMessage)
        return;
    const EditorChangeScope scope(m_editor);
    // An empty optional clears the message, which goes through the port because it is not part of
    // the progress group.
    m_editor.showStatusMessage(std::nullopt);
    m_editor.announceStateChanged();
}

} // namespace frambolt
