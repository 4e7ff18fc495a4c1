#pragma once

// What other controllers call on the timeline, one narrow interface per use. The timeline's
// parts implement them (TimelineViewController, TimelineEditController,
// TimelineDeletionController, TimelineWaveformLoader, TimelineZoomCueController); a controller
// that needs one takes it by reference and never the whole timeline. Each is a plain port:
// the caller does not own the implementation, which outlives it (the builder's order).
//
// Thread contract: main thread only.

#include "capture/audio/audio_only_capture_service.h"
#include "editor/model/canvas/editor_annotation.h"
#include "editor/model/recording/placed_camera_recording.h"
#include "editor/model/timeline/timeline_support_types.h"
#include "editor/timeline/timeline_trims.h"
#include "project/timeline_model.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// The timeline's length in seconds: the last segment's end, else the baseline length.
class TimelineLength {
public:
    virtual double timelineDuration() const = 0;

protected:
    ~TimelineLength() = default;
};

// The timeline bar's zoom and scroll.
class TimelineViewport : public TimelineLength {
public:
    // The bar's zoom in percent, clamped to its range.
    virtual void setTimelineZoomPercent(double zoomPercent) = 0;
    // Scrolls the bar so the screen segment shows.
    virtual void scrollTimelineToScreenClip(const QUuid& id) = 0;

protected:
    ~TimelineViewport() = default;
};

// The selected clip split or trimmed at the playhead; false when nothing changed.
class TimelinePlayheadEdits {
public:
    virtual bool splitSelectedTimelineClipAtPlayhead() = 0;
    virtual bool trimSelectedTimelineClipLeftToPlayhead() = 0;
    virtual bool trimSelectedTimelineClipRightToPlayhead() = 0;

protected:
    ~TimelinePlayheadEdits() = default;
};

// A gesture made of several timeline edits as one undo step: its begin pushes the step (and
// selects what it carries), its end saves once.
class TimelineDragEdits {
public:
    virtual void pushTimelineUndoStep() = 0;
    virtual void
    beginTimelineDragEdit(const std::optional<EditorTimelineSelectionTarget>& target) = 0;
    virtual void endTimelineDragEdit() = 0;

protected:
    ~TimelineDragEdits() = default;
};

// The trims of a screen segment or an annotation (seconds of its source or of the timeline).
class TimelineTrimEdits {
public:
    virtual void applyTrimRangeToScreenClip(
        const QUuid& clipID, double sourceDuration, double trimStart, double trimEnd,
        bool shouldAutosave, const std::optional<TimelineClip>& baseClip = {},
        const std::optional<std::vector<EditorAnnotation>>& baseAnnotations = {},
        const std::optional<std::vector<TimelineClip>>& baseCameraClips = {}) = 0;
    virtual void refreshStoredEditorStateForScreenClipIfNeeded(const QUuid& clipID) = 0;
    virtual bool
    applyTrimRangeToAnnotation(const QUuid& annotationID, double timelineDuration, double trimStart,
                               double trimEnd, bool shouldAutosave,
                               WordlessCaptionTrim wordless = WordlessCaptionTrim::remove) = 0;

protected:
    ~TimelineTrimEdits() = default;
};

// Layers deleted from the timeline, each with its undo step and its save.
class TimelineLayerRemoval {
public:
    // Delete: the selected zoom keyframe, else screen clip (confirmed), camera clip, audio clip
    // or annotation.
    virtual void removeFocusedItem() = 0;
    // False when nothing was deleted (not found, or the confirmation was declined).
    virtual bool removeScreenClip(const QUuid& clipID, bool confirmDependents) = 0;
    virtual void removeSelectedZoomKeyframe() = 0;
    virtual void removeSelectedCameraClip() = 0;
    virtual void removeAnnotationTimelineLayer(const QUuid& annotationID) = 0;

protected:
    ~TimelineLayerRemoval() = default;
};

// A file's waveform loaded for the timeline; `runToEnd`: never cancelled when off screen.
class TimelineWaveformRequests {
public:
    virtual void ensureTimelineWaveformLoaded(const QUrl& url, bool runToEnd = false) = 0;

protected:
    ~TimelineWaveformRequests() = default;
};

// Whether any screen segment shows a zoom cue (the rows draw their markers then).
class ZoomCuePresence {
public:
    virtual bool anyScreenSegmentHasZoomCue() const = 0;

protected:
    ~ZoomCuePresence() = default;
};

// A finished lane recording placed on the timeline (each one undo step and one save; none when
// nothing was placed), and the toast of the timeline's recordings. Seconds of the timeline.
class RecordedClipPlacement {
public:
    virtual std::optional<PlacedCameraRecording>
    appendRecordedCameraClip(const QUrl& url, double duration, double timelineStartTime,
                             const std::optional<AudioOnlyRecordingArtifact>& separateMicAudio,
                             double separateMicAudioTimelineOffset) = 0;
    virtual std::optional<QUuid> appendRecordedStandaloneAudioClip(const QUrl& url, double duration,
                                                                   double timelineStartTime) = 0;
    virtual void showTimelineRecordingToast(const QString& message, double seconds) const = 0;

protected:
    ~RecordedClipPlacement() = default;
};

// The editor's history stepped back and on (the keyboard's undo and redo).
class EditHistory {
public:
    virtual void undo() = 0;
    virtual void redo() = 0;

protected:
    ~EditHistory() = default;
};

} // namespace frambolt
