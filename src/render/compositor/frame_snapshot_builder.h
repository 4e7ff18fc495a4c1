#pragma once

// Builds the frame seam's project snapshot from a project document: the facts of every
// source a frame may show (read from file headers or the caller's probe, never decoded) and
// the pointer traces of the recordings.
//
// Thread contract: callable from any thread, but it reads files (picture headers, traces and
// whatever the probe reads), so it never runs on the GUI thread.

#include "project/zel_project_file.h"
#include "render/compositor/frame_plan.h"

#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace frambolt {

// The facts of one source read from its file; none when it cannot be read.
using FrameSourceProbe = std::function<std::optional<FrameSourceFacts>(const QUrl& url)>;

// Whether a source is read as a video (by its extension); anything else is a still picture.
bool isVideoSourceFile(const QUrl& url);

// The facts of a still picture from its header (size as displayed, transparency); none when
// it cannot be read.
std::optional<FrameSourceFacts> pictureSourceFacts(const QUrl& url);

// The files a snapshot of a project reads: the standardized URLs of every source a frame may
// show, and of the screen recordings whose pointer traces it draws.
struct FrameSnapshotSources {
    std::set<QUrl> sources;
    std::set<QUrl> screenSources;

    bool operator==(const FrameSnapshotSources&) const = default;
};

// What was read of those files, by the same keys; an entry without a value was read and
// could not be used (a source that cannot be probed, a recording without a trace).
struct FrameSnapshotFiles {
    std::map<QUrl, std::optional<FrameSourceFacts>> facts;
    std::map<QUrl, std::optional<MouseTraceFile>> mouseTraces;
    std::set<QUrl> missing; // sources without facts because no file is there

    // Whether every file of `sources` was read.
    bool covers(const FrameSnapshotSources& sources) const;
};

// Pure: reads nothing.
FrameSnapshotSources frameSnapshotSources(const ZelProjectFile& project);

// Reads what `files` lacks of `sources` (the facts through `probe`). `projectSourceURL` and
// `sessionMouseTraceURL` as for buildFrameProjectSnapshot. Reads files.
void readFrameSnapshotFiles(FrameSnapshotFiles& files, const FrameSnapshotSources& sources,
                            const QUrl& projectSourceURL, const FrameSourceProbe& probe,
                            const std::optional<QUrl>& sessionMouseTraceURL = std::nullopt);

// The snapshot of `project` with the facts and traces `files` holds. Pure: reads nothing.
FrameProjectSnapshot assembledFrameProjectSnapshot(const ZelProjectFile& project,
                                                   const FrameRenderSettings& settings,
                                                   const FrameSnapshotFiles& files);

// The three steps above at once. `probe` reads the facts of every source; `sessionMouseTraceURL`:
// the editor session's own trace, used for the clips of the project's source recording.
FrameProjectSnapshot
buildFrameProjectSnapshot(const ZelProjectFile& project, const FrameRenderSettings& settings,
                          const FrameSourceProbe& probe,
                          const std::optional<QUrl>& sessionMouseTraceURL = std::nullopt);

} // namespace frambolt
