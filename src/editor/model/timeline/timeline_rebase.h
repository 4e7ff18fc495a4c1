#pragma once

// Annotations and camera clips belong to a screen segment but sit on the timeline in
// absolute seconds. When a commit of the screen track moves segments, their annotations and
// camera clips move by the same amount; when one segment is trimmed at its head, the camera
// clips on it follow the trimmed source.
//
// Thread contract: pure functions of their arguments.

#include "editor/model/canvas/editor_annotation.h"
#include "project/timeline_model.h"

#include <QHash>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// A trim of one screen clip: that clip and the camera clips as they were when the trim began.
// Every step of the gesture computes the camera clips from these.
struct ScreenClipTrimDependencyContext {
    QUuid screenClipID;
    TimelineClip referenceScreenClip;
    std::optional<std::vector<TimelineClip>> referenceCameraClips;
    bool operator==(const ScreenClipTrimDependencyContext&) const = default;
};

// For every ID in both lists: updated start − previous start, in seconds (zeros included).
QHash<QUuid, double> screenClipStartDeltas(const std::vector<TimelineClip>& previous,
                                           const std::vector<TimelineClip>& updated);

// Starts moved by `delta` (never below 0), then sorted in timeline order; a move of at most
// 0.0001 s returns the list as it is.
std::vector<EditorAnnotation> rebasedTimedAnnotations(std::vector<EditorAnnotation> annotations,
                                                      double delta);

// The same move on a segment's stored records, in place: the readable ones move and return to
// timeline order within the places they held; records of tools this build cannot read keep
// their place and their times. False (and nothing changed) when no start moved.
bool rebaseStoredAnnotationStarts(std::vector<ZelAnnotation>& records, double delta);

// The editor's looks the screen rebase reads: the working look and live annotations of the
// owner segment, and the project ratio and baseline look.
struct ScreenRebaseLooks {
    std::function<ZelEditorState()> currentEditorState;
    const std::vector<EditorAnnotation>* liveAnnotations = nullptr;
    QString canvasRatioRawValue;
    const std::optional<ZelEditorState>* baselineEditorState = nullptr;
};

struct RebasedScreenTrack {
    std::vector<TimelineClip> clips;
    // The owner segment's new live list, present only when its annotations moved.
    std::optional<std::vector<EditorAnnotation>> activeOwnerAnnotations;
};

// The clips with the annotations of every moved segment moved along; a segment whose stored
// annotations come out unchanged is returned as it was.
RebasedScreenTrack rebasedScreenTrackClips(std::vector<TimelineClip> clips,
                                           const std::vector<TimelineClip>& previousScreenClips,
                                           std::optional<QUuid> activeOwnerScreenClipID,
                                           const ScreenRebaseLooks& looks);

// Camera clips moved with their segments, in the given order (the commit clamps and sorts).
// With a trim context, camera clips on the trimmed segment follow its source: they move with
// the content, lose what falls before the segment's new start (their source offsets advance
// by that much camera time) and are removed when less than 0.0499 s remains.
std::vector<TimelineClip>
rebasedCameraClips(const std::vector<TimelineClip>& cameraClips,
                   const std::vector<TimelineClip>& previousScreenClips,
                   const std::vector<TimelineClip>& updatedScreenClips,
                   const std::optional<ScreenClipTrimDependencyContext>& screenTrimContext);

} // namespace frambolt
