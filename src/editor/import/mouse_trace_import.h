#pragma once

// Turning a mouse trace into a screen clip's zoom keyframes, finding the clip a dropped trace
// belongs to, and keeping the library's copy of a clip's trace.
//
// Thread contract: stateless; any thread (the trace cache is the service's, locked).

#include "project/mouse_trace_zoom_service.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

// A clip's look with the trace's zoom: 150 % keyframes on the clip's zoom reference, the
// single-zoom fields from the last keyframe and, when the trace saw the pointer inside the
// capture area, the cursor look cleared (the recorded cursor is drawn).
struct MouseTraceZoomState {
    ZelEditorState state;
    std::optional<QUuid> recommendedSelectionID;
    int keyframeCount = 0;
};
std::expected<MouseTraceZoomState, MouseTraceZoomServiceError>
mouseTraceZoomState(const MouseTraceFile& trace, const TimelineClip& clip, ZelEditorState base,
                    const QString& canvasRatioRawValue);

// Copies a trace into the library as the trace of `videoURL`. A different trace already there
// under that name is kept under a free name (take.mouse-trace-2.json) rather than lost.
std::expected<QUrl, MouseTraceZoomServiceError> copyMouseTraceIntoLibrary(const QUrl& traceURL,
                                                                          const QUrl& videoURL);

namespace MouseTraceMatching {

// The dropped file's stem: its name without ".mouse-trace.json" (any case), else without its
// extension.
QString droppedTraceStem(const QUrl& droppedTraceURL);
// "intro 2" and "intro-3" → "intro"; "intro-1", "intro-10" and "intro" stay.
QString duplicateSafeStemBase(const QString& stem);
// The recorded video's name when the trace has one, else the dropped file's stem.
QString displayTargetName(const MouseTraceFile& trace, const QUrl& droppedTraceURL);
// The video clip (of `screenClips`, in track order) a dropped trace belongs to: by recorded
// name, then recorded stem, then the stems, then their duplicate-safe bases. Among several
// the first of `preferredIDs` that is one of them wins, else the first.
std::optional<TimelineClip> matchingScreenClip(const MouseTraceFile& trace,
                                               const QUrl& droppedTraceURL,
                                               const std::vector<TimelineClip>& screenClips,
                                               const std::vector<QUuid>& preferredIDs);

} // namespace MouseTraceMatching

// The zoom list's report of an import that made `keyframeCount` keyframes: the first is where
// the pointer starts, each one after it a focus zoom.
QString mouseTraceImportMessage(int keyframeCount);

} // namespace frambolt
