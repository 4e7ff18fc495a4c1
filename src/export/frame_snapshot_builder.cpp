/*
 * Copies a project's timeline, look and settings into one snapshot, then adds what has to be read
 * from disk: mouse traces for screen clips and probed facts for the source files. Source URLs are
 * first gathered in a set and probed only after the whole timeline has been walked. Traces and
 * facts are both keyed by the standardized file URL, so a lookup must use the same form. A file
 * that cannot be read leaves no entry and does not stop the build.
 */
#include "export/frame_snapshot_builder.h"

#include "media/media_probe.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "project/mouse_trace_zoom_service.h"

#include <QFileInfo>
#include <QImageReader>

#include <set>

namespace frambolt {

namespace {

std::optional<QUrl> traceURL(const TimelineClip& clip, const ZelProjectFile& project,
                             const std::optional<QUrl>& sessionMouseTraceURL)
{
    const QUrl source = FileSystem::standardizedFileURL(clip.sourceURL);
    // The session's trace applies only to clips that play the project's own source; if its file is
    // gone, the clip falls back to the sidecar.
    if (sessionMouseTraceURL && source == FileSystem::standardizedFileURL(project.sourceURL)) {
        const QUrl session = FileSystem::standardizedFileURL(*sessionMouseTraceURL);
        if (QFileInfo::exists(session.toLocalFile()))
            return session;
    }
    return MouseTraceZoomService::sidecarURL(clip.sourceURL);
}

} // namespace

bool isVideoSourceFile(const QUrl& url)
{
    return FramboltMediaFolders::videoExtensions().contains(
        FramboltMediaFolders::pathExtension(url.toLocalFile()).toLower());
}

std::optional<FrameSourceFacts> probedSourceFacts(const QUrl& url)
{
    const QString path = url.toLocalFile();
    if (!isVideoSourceFile(url)) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        if (!reader.canRead())
            return std::nullopt;
        QSize size = reader.size();
        // size() reports the stored size, before any orientation is applied. The bit test also
        // matches the combined transformations that include a quarter turn, so 4000 × 3000 stored
        // sideways becomes 3000 × 4000.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        const QImage::Format format = reader.imageFormat();
        // An unknown pixel format counts as having alpha. The 1 × 1 image exists only to ask about
        // the format, which avoids decoding the picture.
        const bool alpha =
            format == QImage::Format_Invalid || QImage(1, 1, format).hasAlphaChannel();
        return FrameSourceFacts{QSizeF(size), 0, false, alpha};
    }
    const auto info = MediaProbe::probe(path);
    if (!info || !info->hasVideo)
        return std::nullopt;
    return FrameSourceFacts{QSizeF(info->videoSize), info->durationSeconds, true, false};
}

FrameProjectSnapshot buildFrameProjectSnapshot(const ZelProjectFile& project,
                                               const FrameRenderSettings& settings,
                                               const std::optional<QUrl>& sessionMouseTraceURL)
{
    FrameProjectSnapshot snapshot;
    // A project without a timeline gets an empty one; its own source and background video are
    // still probed.
    snapshot.timeline = project.timeline.value_or(TimelineProject{});
    snapshot.projectLook = project.editorState;
    snapshot.projectSourceURL = project.sourceURL;
    snapshot.settings = settings;

    // The set lets a file shared by several clips be probed once.
    std::set<QUrl> sources;
    const auto addSource = [&](const QUrl& url) {
        if (!url.isEmpty())
            sources.insert(FileSystem::standardizedFileURL(url));
    };
    const auto addLook = [&](const ZelEditorState& look) {
        if (look.uploadedBackgroundVideoURL)
            addSource(*look.uploadedBackgroundVideoURL);
    };
    addSource(project.sourceURL);
    addLook(project.editorState);
    for (const TimelineTrack& track : snapshot.timeline.tracks) {
        if (track.kind != TimelineTrackKind::screen && track.kind != TimelineTrackKind::camera)
            continue;
        for (const TimelineClip& clip : track.clips) {
            addSource(clip.sourceURL);
            if (clip.editorState)
                addLook(*clip.editorState);
            // Camera clips add their sources but carry no mouse trace.
            if (track.kind != TimelineTrackKind::screen)
                continue;
            const QUrl key = FileSystem::standardizedFileURL(clip.sourceURL);
            // The first trace that loads for a source wins. A failed load stores nothing, so a
            // later clip of the same source tries again.
            if (snapshot.mouseTraces.contains(key))
                continue;
            if (const auto url = traceURL(clip, project, sessionMouseTraceURL)) {
                if (auto trace = MouseTraceZoomService::load(*url))
                    snapshot.mouseTraces.emplace(key, std::move(*trace));
            }
        }
    }
    for (const QUrl& url : sources) {
        if (auto facts = probedSourceFacts(url))
            snapshot.sourceFacts.emplace(url, *facts);
    }
    return snapshot;
}

} // namespace frambolt
