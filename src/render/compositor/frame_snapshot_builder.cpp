/*
 * Turns a project document into a frame snapshot in three passes: walk the document for the URLs
 * it needs, read their traces and facts into a FrameSnapshotFiles, then copy the usable results
 * into the snapshot. The middle pass does the file reading, so a caller can keep the
 * FrameSnapshotFiles, ask covers() whether an edited project still fits it, and assemble again
 * without reading. The passes meet through standardized URLs as map keys; a URL spelled
 * differently would miss its entry.
 */
#include "render/compositor/frame_snapshot_builder.h"

#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "project/mouse_trace_zoom_service.h"
#include "render/zoom_keyframes.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace frambolt {

namespace {

// The trace of the screen recording `source` (standardized): the editor session's own for the
// project's source recording when it exists, else the recording's sidecar.
std::optional<QUrl> traceURL(const QUrl& source, const QUrl& projectSourceURL,
                             const std::optional<QUrl>& sessionMouseTraceURL)
{
    // `source` arrives standardized, so the project's URL must be brought to the same form before
    // the two can compare equal.
    if (sessionMouseTraceURL && source == FileSystem::standardizedFileURL(projectSourceURL)) {
        const QUrl session = FileSystem::standardizedFileURL(*sessionMouseTraceURL);
        if (QFileInfo::exists(session.toLocalFile()))
            return session;
    }
    return MouseTraceZoomService::sidecarURL(source);
}

} // namespace

bool isVideoSourceFile(const QUrl& url)
{
    // Decided by the name alone, without opening the file; lower-casing lets CLIP.MP4 and clip.mp4
    // get the same answer.
    return FramboltMediaFolders::videoExtensions().contains(
        FramboltMediaFolders::pathExtension(url.toLocalFile()).toLower());
}

std::optional<FrameSourceFacts> pictureSourceFacts(const QUrl& url)
{
    QImageReader reader(url.toLocalFile());
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return std::nullopt;
    QSize size = reader.size();
    // size() reports the stored size even with auto-transform on, so quarter turns are applied
    // here: 4000×3000 stored with a 90° turn becomes 3000×4000. The Rotate90 bit is also set in
    // the 270° and the mirrored quarter-turn values, so one test covers them.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    const QImage::Format format = reader.imageFormat();
    // A reader that cannot name its format counts as having alpha, so transparency is not ruled
    // out by mistake. The 1×1 image exists only to ask the format about its alpha channel.
    const bool alpha = format == QImage::Format_Invalid || QImage(1, 1, format).hasAlphaChannel();
    return FrameSourceFacts{QSizeF(size), 0, false, alpha};
}

bool FrameSnapshotFiles::covers(const FrameSnapshotSources& sources) const
{
    // Tests for the key, not for a value: a source that failed to read still counts as covered, so
    // a broken file does not make the set look incomplete forever.
    return std::ranges::all_of(sources.sources,
                               [this](const QUrl& url) { return facts.contains(url); }) &&
           std::ranges::all_of(sources.screenSources,
                               [this](const QUrl& url) { return mouseTraces.contains(url); });
}

FrameSnapshotSources frameSnapshotSources(const ZelProjectFile& project)
{
    FrameSnapshotSources needs;
    const auto addSource = [&](const QUrl& url) {
        if (!url.isEmpty())
            needs.sources.insert(FileSystem::standardizedFileURL(url));
    };
    const auto addLook = [&](const ZelEditorState& look) {
        if (look.uploadedBackgroundVideoURL)
            addSource(*look.uploadedBackgroundVideoURL);
    };
    addSource(project.sourceURL);
    addLook(project.editorState);
    if (!project.timeline)
        return needs;
    for (const TimelineTrack& track : project.timeline->tracks) {
        // Every screen and camera track is walked, not just the first of each kind; clips on other
        // kinds of track add no files.
        if (track.kind != TimelineTrackKind::screen && track.kind != TimelineTrackKind::camera)
            continue;
        for (const TimelineClip& clip : track.clips) {
            addSource(clip.sourceURL);
            if (clip.editorState)
                addLook(*clip.editorState);
            if (track.kind == TimelineTrackKind::screen)
                needs.screenSources.insert(FileSystem::standardizedFileURL(clip.sourceURL));
        }
    }
    return needs;
}

void readFrameSnapshotFiles(FrameSnapshotFiles& files, const FrameSnapshotSources& sources,
                            const QUrl& projectSourceURL, const FrameSourceProbe& probe,
                            const std::optional<QUrl>& sessionMouseTraceURL)
{
    for (const QUrl& url : sources.screenSources) {
        // Existing entries are kept even when they hold no value, so a failed read is not repeated
        // until the caller erases its entry.
        if (files.mouseTraces.contains(url))
            continue;
        std::optional<MouseTraceFile> trace;
        if (const auto file = traceURL(url, projectSourceURL, sessionMouseTraceURL))
            if (auto loaded = MouseTraceZoomService::load(*file))
                trace = std::move(*loaded);
        // Stored even when no trace was found; the empty entry is what marks the recording as
        // read.
        files.mouseTraces.emplace(url, std::move(trace));
    }
    for (const QUrl& url : sources.sources) {
        if (files.facts.contains(url))
            continue;
        // An empty probe yields no facts, where calling it would throw std::bad_function_call.
        auto facts = probe ? probe(url) : std::nullopt;
        // Only a local file that is not there counts as missing. One that exists but cannot be
        // probed, or a URL that is not local, just gets an entry without facts.
        if (!facts && url.isLocalFile() && !fileExistsAtURL(url))
            files.missing.insert(url);
        files.facts.emplace(url, std::move(facts));
    }
}

FrameProjectSnapshot assembledFrameProjectSnapshot(const ZelProjectFile& project,
                                                   const FrameRenderSettings& settings,
                                                   const FrameSnapshotFiles& files)
{
    FrameProjectSnapshot snapshot;
    snapshot.timeline = project.timeline.value_or(TimelineProject{});
    snapshot.projectLook = project.editorState;
    snapshot.projectSourceURL = project.sourceURL;
    snapshot.settings = settings;
    // The needs are worked out again from this project, so entries that `files` still holds from
    // an earlier state of it stay out of the snapshot.
    const FrameSnapshotSources needs = frameSnapshotSources(project);
    for (const QUrl& url : needs.screenSources) {
        const auto trace = files.mouseTraces.find(url);
        if (trace != files.mouseTraces.end() && trace->second)
            snapshot.mouseTraces.emplace(url, *trace->second);
    }
    for (const QUrl& url : needs.sources) {
        const auto facts = files.facts.find(url);
        // Facts are asked first and win over a mark in `missing`. A source with neither, such as
        // an unreadable file, ends up in neither snapshot collection.
        if (facts != files.facts.end() && facts->second)
            snapshot.sourceFacts.emplace(url, *facts->second);
        else if (files.missing.contains(url))
            snapshot.missingSources.insert(url);
    }
    return snapshot;
}

FrameProjectSnapshot buildFrameProjectSnapshot(const ZelProjectFile& project,
                                               const FrameRenderSettings& settings,
                                               const FrameSourceProbe& probe,
                                               const std::optional<QUrl>& sessionMouseTraceURL)
{
    // Starts empty, so each call reads everything anew.
    FrameSnapshotFiles files;
    readFrameSnapshotFiles(files, frameSnapshotSources(project), project.sourceURL, probe,
                           sessionMouseTraceURL);
    return assembledFrameProjectSnapshot(project, settings, files);
}

} // namespace frambolt
