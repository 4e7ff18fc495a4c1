#pragma once

// Builds the frame seam's project snapshot from a project document: the facts of every
// source a frame may show (probed, not decoded) and the pointer traces of the recordings.
//
// Thread contract: callable from any thread, but it reads files (probes media and loads
// traces, both cached per process), so it never runs on the GUI thread.

#include "project/zel_project_file.h"
#include "render/compositor/frame_plan.h"

#include <QUrl>

#include <optional>

namespace frambolt {

// Whether a source is read as a video (by its extension); anything else is a still picture.
bool isVideoSourceFile(const QUrl& url);

// The facts of one source read from its file (a picture's size from its header, a video's
// from the probe); none when it cannot be read.
std::optional<FrameSourceFacts> probedSourceFacts(const QUrl& url);

// `sessionMouseTraceURL`: the editor session's own trace, used for the clips of the
// project's source recording.
FrameProjectSnapshot
buildFrameProjectSnapshot(const ZelProjectFile& project, const FrameRenderSettings& settings,
                          const std::optional<QUrl>& sessionMouseTraceURL = std::nullopt);

} // namespace frambolt
