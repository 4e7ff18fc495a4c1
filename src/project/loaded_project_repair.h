#pragma once

// Repairs of a decoded project whose media files have moved into the shared media library or
// are gone: every reference is looked up again with FileSystem::resolveFramboltMediaURL, and
// clips whose files are missing are reported (they stay on the timeline, offline). The caller
// tidies the library first (so files already lie in their kind folders) and reports the
// missing paths.
//
// Stateless; callable from any thread, but the answers follow the files on disk.

#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "project/zel_project_file.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace frambolt {

struct LoadedProjectTimeline {
    TimelineProject timeline;
    // Standardized paths of the stored clip sources that are missing, sorted, each once.
    QStringList missingSourcePaths;
    // The project's look with its zoom as keyframes (migrateProjectZoom): the look the clips
    // without one of their own are drawn with.
    ZelEditorState look;

    bool operator==(const LoadedProjectTimeline&) const = default;
};

// The clip a single media file gets on a new timeline: starts at 0, plays its source from 0
// at rate 1, full volume, not muted or hidden, no editor state and no audio overrides.
TimelineClip defaultTimelineClip(const QString& name, const QUrl& sourceURL, double duration);

// The project's timeline with every media reference resolved. A project without a timeline
// gets five tracks named after its title, with one screen clip for its source when that
// file exists. Caption tracks stay exactly as stored; on the other tracks a clip whose file
// is missing keeps its place and its stored path is reported. A clip whose name was its file
// name follows the file's new name. The zoom of the screen clips' looks and of the project's
// look is converted to keyframes here, once (migrateProjectZoom), so nothing that reads them
// later converts the older single zoom.
LoadedProjectTimeline resolvedTimelineForLoadedProject(const ZelProjectFile& project);

// The first clip whose resolved file exists, looking at the first screen, camera, overlay
// and audio tracks in that order, then at every track; none when no file exists.
std::optional<QUrl> firstExistingMediaURL(const TimelineProject& timeline);

// The clip with its source, applied audio, original audio and stored look resolved; every
// other field as it was.
TimelineClip resolvedMediaLibraryReferences(const TimelineClip& clip);

// The state with its cursor images, backgrounds and rectangle fill media resolved; absent
// references stay absent.
std::optional<ZelEditorState>
resolvedMediaLibraryReferences(const std::optional<ZelEditorState>& state);
// The same in place.
void resolveMediaLibraryReferencesIn(ZelEditorState& state);

} // namespace frambolt
