#pragma once

// The editor's one selection (a screen clip, a camera clip, a standalone audio clip, one
// annotation of a segment, or nothing): selecting from the timeline and from commands, with
// the playhead and the look owner following where asked; repair after timeline changes;
// ending drags; deselecting everything.
//
// Thread contract: main thread only.

#include "editor/editing_context/timeline_editing_context.h"
#include "editor/model/timeline/timeline_support_types.h"

#include <QUuid>

#include <optional>

namespace frambolt {

// Selects the target (nothing when absent). `seekToClipStart` moves the playhead to a screen
// or audio clip that it is not already inside; a camera target never moves it.
void selectTimelineClip(TimelineEditingContext& context,
                        const std::optional<EditorTimelineSelectionTarget>& target,
                        bool seekToClipStart);

// Whether the target is the selected item; an annotation target compares only its ID.
bool isTimelineClipSelected(const TimelineEditingContext& context,
                            const std::optional<EditorTimelineSelectionTarget>& target);
bool isTimelineItemSelected(const EditorSelection& selection,
                            const std::optional<EditorTimelineSelectionTarget>& target);

// The playhead time at which the annotation is shown inside its owner: 1 ms after its shown
// start, kept inside the annotation and the clip. Nothing when the owner is not on the
// screen track.
std::optional<double> playbackTimeForAnnotationSelection(const TimelineEditingContext& context,
                                                         const QUuid& annotationID,
                                                         const QUuid& ownerScreenClipID);

// Every component differs by less than 0.01.
bool isSameColor(const RGBAColorData& a, const RGBAColorData& b);

// Drops selected screen, camera and audio clip IDs that name no clip any more.
void synchronizeSelectionAfterTimelineMutation(TimelineEditingContext& context);

// Ends any drag or resize of a preview selection.
void clearSelectionDragState(EditorPointerState& pointer);

// The Escape command: selects nothing and clears hover, drag and editing state. The selected
// zoom keyframe stays.
void deselectAllEditorElements(TimelineEditingContext& context);

} // namespace frambolt
