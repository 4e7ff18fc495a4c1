#pragma once

// Builds the frame seam's project snapshot from a project document: the facts of every
// source a frame may show (probed, not decoded) and the pointer traces of the recordings.
//
// Thread contract: callable from any thread, but it reads files (probes media and loads
// traces, both cached per process), so it never runs on the GUI thread.

#include "project/zel_project_file.h"
#include "render/compositor/frame_plan.h"

#include <QSize>
#include <QSizeF>
#include <QUrl>

#include <optional>

namespace frambolt {

struct FrameSnapshotOptions {
    QSize stageSize;
    FrameRenderTarget target = FrameRenderTarget::exportVideo;
    bool motionEffects = true;
    bool backgroundBlur = true;
    bool sceneTransitions = true;
    std::optional<QSizeF> previewStageSize;
    double cursorBackingScale = 1;
    // The editor session's own trace, used for clips of the project's source recording.
    std::optional<QUrl> sessionMouseTraceURL;
};

FrameProjectSnapshot buildFrameProjectSnapshot(const ZelProjectFile& project,
                                               const FrameSnapshotOptions& options);

} // namespace frambolt
