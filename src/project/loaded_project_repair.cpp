/*
 * Brings a decoded project's media references in line with the files on disk. A project's timeline
 * is taken as stored or built from its source, then its clips are resolved one by one, missing
 * files are collected, and the zoom is migrated last. Clips and editor states go through the same
 * small resolving helper, so a reference is looked up the same way wherever it is stored. The
 * project passed in is not changed; the work is done on copies.
 */
#include "project/loaded_project_repair.h"

#include "project/file_system.h"
#include "project/zoom_keyframe_migration.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>

namespace frambolt {

namespace {

bool fileExists(const QUrl& url)
{
    // A folder does not count as a file, nor does a URL that is not local. A symbolic link counts
    // when it leads to a file.
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

QUrl resolved(const QUrl& url)
{
    return FileSystem::resolveFramboltMediaURL(url);
}

QString lastPathComponent(const QUrl& url)
{
    return QFileInfo(url.path()).fileName();
}

bool repairsClipsOf(TimelineTrackKind kind)
{
    return kind != TimelineTrackKind::caption;
}

// The clip with its references resolved; its name follows a renamed file unless the user
// gave it a name of their own.
TimelineClip resolvedClip(const TimelineClip& clip)
{
    TimelineClip out = resolvedMediaLibraryReferences(clip);
    // The comparison uses the stored source, before it was resolved: a clip named take.mov whose
    // file is now take-2.mov becomes take-2.mov, while one named Intro keeps its name.
    if (clip.name == lastPathComponent(clip.sourceURL))
        out.name = lastPathComponent(out.sourceURL);
    return out;
}

} // namespace

TimelineClip resolvedMediaLibraryReferences(const TimelineClip& clip)
{
    TimelineClip out = clip;
    out.sourceURL = resolved(clip.sourceURL);
    if (clip.appliedAudioSourceURL)
        out.appliedAudioSourceURL = resolved(*clip.appliedAudioSourceURL);
    // Both the metadata and the URL inside it may be absent, so the first is tested before the
    // second is read.
    if (out.audioProcessingMetadata && out.audioProcessingMetadata->originalSourceURL)
        out.audioProcessingMetadata->originalSourceURL =
            resolved(*out.audioProcessingMetadata->originalSourceURL);
    if (out.editorState)
        resolveMediaLibraryReferencesIn(*out.editorState);
    return out;
}

TimelineClip defaultTimelineClip(const QString& name, const QUrl& sourceURL, double duration)
{
    TimelineClip clip;
    // Each call makes a new id, so two clips made from the same file stay distinct.
    clip.id = QUuid::createUuid();
    clip.name = name;
    clip.sourceURL = sourceURL;
    clip.startTime = 0;
    clip.duration = duration;
    clip.sourceStartOffset = 0;
    clip.zoomPlaybackRate = 1;
    clip.audioVolume = 1;
    clip.isMuted = false;
    clip.isHidden = false;
    return clip;
}

LoadedProjectTimeline resolvedTimelineForLoadedProject(const ZelProjectFile& project)
{
    const QUrl source = resolved(project.sourceURL);
    TimelineProject timeline;
    if (project.timeline) {
        timeline = *project.timeline;
    } else {
        timeline = TimelineProject::empty(project.title);
        // Without an existing source the new timeline stays without clips. The duration has a
        // floor of 0.1: a stored 0 becomes 0.1, while 12.5 stays 12.5.
        if (fileExists(source))
            timeline.append(defaultTimelineClip(lastPathComponent(source), source,
                                                std::max(project.timelineDuration, 0.1)),
                            TimelineTrackKind::screen);
    }

    QSet<QString> missing;
    for (TimelineTrack& track : timeline.tracks) {
        if (!repairsClipsOf(track.kind))
            continue;
        // Every clip of the track goes into the new list in its stored order, so neither the count
        // nor the order of clips changes.
        std::vector<TimelineClip> kept;
        kept.reserve(track.clips.size());
        for (const TimelineClip& clip : track.clips) {
            TimelineClip repaired = resolvedClip(clip);
            // A clip whose file is missing stays, offline: the editor saves the project as
            // soon as it opens, and a clip left out here would be gone for good (a drive
            // that is not mounted yet, a folder renamed by hand).
            if (!fileExists(repaired.sourceURL))
                missing.insert(FileSystem::standardizedFileURL(clip.sourceURL).toLocalFile());
            kept.push_back(std::move(repaired));
        }
        track.clips = std::move(kept);
    }
    // A QSet has no fixed order, so the paths are sorted to give the same report for the same
    // missing files.
    QStringList paths(missing.begin(), missing.end());
    paths.sort();
    ZelEditorState look = project.editorState;
    // This has to run before the timeline and the look are moved into the result, and after the
    // loop that replaces the clips.
    migrateProjectZoom(look, timeline, std::max(project.timelineDuration, 0.1));
    return {std::move(timeline), paths, std::move(look)};
}

std::optional<QUrl> firstExistingMediaURL(const TimelineProject& timeline)
{
    const auto existing = [](const TimelineClip& clip) -> std::optional<QUrl> {
        const QUrl url = resolved(clip.sourceURL);
        return fileExists(url) ? std::optional<QUrl>(url) : std::nullopt;
    };
    constexpr std::array preferred = {TimelineTrackKind::screen, TimelineTrackKind::camera,
                                      TimelineTrackKind::overlay, TimelineTrackKind::audio};
    for (const TimelineTrackKind kind : preferred) {
        // Finds only the first track of a kind. A file on a second screen track therefore comes
        // after the first camera, overlay and audio tracks, in the loop over all tracks below.
        const auto track = std::ranges::find(timeline.tracks, kind, &TimelineTrack::kind);
        if (track == timeline.tracks.end())
            continue;
        for (const TimelineClip& clip : track->clips)
            if (auto url = existing(clip))
                return url;
    }
    // This pass also reaches the kinds missing from the preferred list, such as caption, and any
    // further tracks of the preferred kinds, in stored order.
    for (const TimelineTrack& track : timeline.tracks)
        for (const TimelineClip& clip : track.clips)
            if (auto url = existing(clip))
                return url;
    return std::nullopt;
}

void resolveMediaLibraryReferencesIn(ZelEditorState& state)
{
    const auto resolveOptional = [](std::optional<QUrl>& url) {
        if (url)
            url = resolved(*url);
    };
    resolveOptional(state.cursorCustomImageURL);
    // The map's keys stay as they are; binding by reference writes the resolved URL into the state
    // itself.
    if (state.cursorCustomImageURLsByKind)
        for (auto& [kind, url] : *state.cursorCustomImageURLsByKind)
            url = resolved(url);
    resolveOptional(state.uploadedBackgroundURL);
    resolveOptional(state.uploadedBackgroundVideoURL);
    for (ZelAnnotation& annotation : state.annotations)
        resolveOptional(annotation.rectFillMediaURL);
}

std::optional<ZelEditorState>
resolvedMediaLibraryReferences(const std::optional<ZelEditorState>& state)
{
    if (!state)
        return std::nullopt;
    // The copy leaves the caller's state untouched. Clip looks use the same in-place function, so
    // a media field added there is covered for both.
    ZelEditorState out = *state;
    resolveMediaLibraryReferencesIn(out);
    return out;
}

} // namespace frambolt
