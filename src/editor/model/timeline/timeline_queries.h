#pragma once

// The editor's own timeline questions, on top of the shared ones of the project module: which
// segment a style edit goes to, and a look carrying the project-wide canvas ratio.
//
// Thread contract: pure functions of their arguments.

#include "project/timeline_queries.h"
#include "project/zel_editor_state.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace frambolt {

// The segment style edits go to: the selected screen clip, else the playing one, else the
// one at the playhead (the later one on a boundary).
std::optional<QUuid> editorStateTargetScreenClipID(const TimelineProject& timeline,
                                                   std::optional<QUuid> selectedScreenClipID,
                                                   std::optional<QUuid> currentScreenClipID,
                                                   double playbackTime);

// A copy carrying the project-wide canvas ratio.
ZelEditorState editorStateWithGlobalCanvasRatio(ZelEditorState state,
                                                const QString& canvasRatioRawValue);

} // namespace frambolt
