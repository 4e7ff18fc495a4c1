#include "editor/frambolt_editor_view.h"

#include "capture/capture_options.h"
#include "export/export_directory.h"
#include "export/export_progress_model.h"
#include "project/file_system.h"

#include <QDesktopServices>

namespace frambolt {

namespace {

ContainerFormat containerFormat(VideoExportFormat format)
{
    return format == VideoExportFormat::mov ? ContainerFormat::mov : ContainerFormat::mp4;
}

StillImageFormat stillImageFormat(ImageExportFormat format)
{
    switch (format) {
    case ImageExportFormat::png: return StillImageFormat::png;
    case ImageExportFormat::jpg: return StillImageFormat::jpg;
    case ImageExportFormat::tiff: return StillImageFormat::tiff;
    case ImageExportFormat::heic: return StillImageFormat::heic;
    }
    return StillImageFormat::png;
}

} // namespace

PendingExport FramboltEditorView::pendingExport() const
{
    const EditorSettings& s = m_settings;
    PendingExport pending;
    EditorExportOptionValues& o = pending.options;
    o.target = s.exportTarget();
    o.videoFormat = containerFormat(s.exportVideoFormat());
    o.fps = s.exportFPS();
    o.resolution = s.exportResolution();
    o.videoQuality = s.exportVideoQuality();
    o.soundQuality = s.exportSoundQuality();
    o.imageFormat = stillImageFormat(s.exportImageFormat());
    o.imageQuality = s.exportImageQuality();
    o.imagePixelDensity = s.exportImagePixelDensity();
    o.audioFormat = s.exportAudioFormat();
    o.audioQuality = s.exportAudioQuality();
    pending.canvasRatio = m_state.canvasRatio;
    pending.timelineDuration = m_context->timelineDuration();
    return pending;
}

QUrl FramboltEditorView::currentExportDirectoryURL() const
{
    return frambolt::currentExportDirectoryURL(m_settings.exportDirectoryPath());
}

void FramboltEditorView::setExportDirectory(const QUrl& folder)
{
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty())
        return;
    ChangeScope scope(*this);
    m_settings.setExportDirectoryPath(FileSystem::standardizedFileURL(folder).toLocalFile());
    emit stateChanged();
}

EditorExportProgressSnapshot FramboltEditorView::makeExportProgressSnapshot(const QUrl& outputURL,
                                                                            bool audioOnly) const
{
    return frambolt::makeExportProgressSnapshot(pendingExport(), outputURL, audioOnly,
                                                QDateTime::currentDateTime());
}

void FramboltEditorView::startExport(bool audioOnly)
{
    if (m_state.playback.isExporting)
        return;
    setShowExportOptions(false);
    if (m_exportHooks.startExport)
        m_exportHooks.startExport(audioOnly);
}

void FramboltEditorView::setIsExporting(bool exporting)
{
    ChangeScope scope(*this);
    m_state.playback.isExporting = exporting;
    emit stateChanged();
}

void FramboltEditorView::setExportProgressOverlayElementsVisible(bool visible)
{
    if (m_state.exportProgress.exportProgressOverlayElementsVisible == visible)
        return;
    ChangeScope scope(*this);
    m_state.exportProgress.exportProgressOverlayElementsVisible = visible;
    emit stateChanged();
}

void FramboltEditorView::setFramboltShareStatus(FramboltShareStatus status)
{
    ChangeScope scope(*this);
    m_framboltShareStatus = std::move(status);
    emit stateChanged();
}

void FramboltEditorView::openFramboltShareLink(const QUrl& url)
{
    if (!isOpenableShareLink(url))
        return;
    setShowExportOptions(false);
    QDesktopServices::openUrl(url);
}

} // namespace frambolt
