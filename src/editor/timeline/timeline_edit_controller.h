#pragma once

// The timeline's clip edits: splitting and trimming layers, the edit commands of drags on the
// timeline bar, the camera track replaced whole and the screen layers reordered.
//
// Each command runs in a change scope, records its undo step and its save, and announces the
// change through the commit port.
//
// Thread contract: main thread only.

#include "editor/editor_commit_port.h"
#include "editor/timeline/timeline_links.h"
#include "editor/timeline/timeline_trims.h"

#include <optional>
#include <vector>

namespace frambolt {

class TimelineEditController : public TimelinePlayheadEdits,
                               public TimelineDragEdits,
                               public TimelineTrimEdits {
public:
    explicit TimelineEditController(EditorCommitPort& editor) : m_editor(editor) {}

    // The whole new camera track (no undo entry of its own; callers of a user edit push one).
    void applyCameraTrackClips(std::vector<TimelineClip> clips, bool shouldAutosave);

    // The split command ("c", the split button): the selected audio clip, else the screen
    // segment, at the playhead. False when nothing was split.
    bool splitSelectedTimelineClipAtPlayhead() override;
    // Whether the split button is enabled.
    bool canSplitAtPlayhead() const;

    bool trimSelectedTimelineClipLeftToPlayhead() override;
    bool trimSelectedTimelineClipRightToPlayhead() override;
    bool canTrimSelectedTimelineClipLeftToPlayhead() const;
    bool canTrimSelectedTimelineClipRightToPlayhead() const;

    // The trims of drags and controls; the gesture pushes its undo entry once
    // (pushTimelineUndoStep) and passes shouldAutosave false until it ends.
    void pushTimelineUndoStep() override;
    void applyTrimRangeToScreenClip(
        const QUuid& clipID, double sourceDuration, double trimStart, double trimEnd,
        bool shouldAutosave, const std::optional<TimelineClip>& baseClip = {},
        const std::optional<std::vector<EditorAnnotation>>& baseAnnotations = {},
        const std::optional<std::vector<TimelineClip>>& baseCameraClips = {}) override;
    void refreshStoredEditorStateForScreenClipIfNeeded(const QUuid& clipID) override;
    void applyTrimRangeToCameraClip(const QUuid& clipID, double sourceDuration, double trimStart,
                                    double trimEnd, bool shouldAutosave);
    void applyTimelineTrimToAudioClip(const QUuid& clipID, double sourceDuration, double startTime,
                                      double duration, double sourceStartOffset,
                                      bool shouldAutosave);
    bool
    applyTrimRangeToAnnotation(const QUuid& annotationID, double timelineDuration, double trimStart,
                               double trimEnd, bool shouldAutosave,
                               WordlessCaptionTrim wordless = WordlessCaptionTrim::remove) override;

    // --- drags on the timeline ---
    // A drag is one undo step and one save: its begin selects what it carries (when given,
    // the playhead moved to its start) and pushes one timeline undo step, its steps are the
    // commands above called with shouldAutosave false, and its end saves once.
    void beginTimelineDragEdit(const std::optional<EditorTimelineSelectionTarget>& target) override;
    void endTimelineDragEdit() override;
    // A camera clip's start and length kept inside its segment (no undo entry of its own).
    void applyTimelineRangeToCameraClip(const QUuid& clipID, double startTime, double duration,
                                        bool shouldAutosave);

    // --- screen layer reorder ---
    // Moves a screen layer to a slot of the unchanged layer list and lays the layers end to
    // end again: one undo step, the layer selected, saved. Its own place changes nothing.
    void moveScreenLayerClipToInsertionIndex(const QUuid& clipID, int insertionIndex);

private:
    TimelineEditingContext& context() const { return m_editor.timelineContext(); }

    EditorCommitPort& m_editor;
};

} // namespace frambolt
