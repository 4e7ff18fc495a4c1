#pragma once

// The timeline of one editor window: splitting, trimming and deleting layers, the edit
// commands of drags on the timeline bar, the zoom cues of the screen layers, layer reorder,
// lane recordings placed on the timeline, the bar's rows, zoom, scrolling and lane toggles,
// and the waveforms it draws.
//
// The observed timeline, selection and chrome (zoom, scroll offset, viewport width) live in
// the editor's state and are written only through the commit port; the waveform loads, the
// deletion hooks and the recording toast are this controller's. Each command runs in a change
// scope, records its undo step and its save, and announces the change.
//
// Thread contract: main thread only; waveforms are read on the cache's pool and stored back
// on the main thread.

#include "editor/editor_commit_port.h"
#include "editor/clips/layer_deletion.h"
#include "editor/recording/lane_recording_controller.h"
#include "editor/timeline/timeline_lane_controls.h"
#include "editor/timeline/timeline_trims.h"
#include "editor/timeline/timeline_view_rows.h"
#include "editor/timeline/timeline_waveforms.h"
#include "editor/timeline/timeline_zoom_cues.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace frambolt {

class TimelineController : public QObject {
    Q_OBJECT
public:
    // `captureSources`: the application's microphone and camera choices the lane controls
    // show; unset: none.
    TimelineController(EditorCommitPort& editor,
                       std::function<EditorCaptureSourceChoice()> captureSources,
                       QObject* parent = nullptr);
    ~TimelineController() override;

    // --- splitting, trimming and deleting layers -------------------------------------------

    // The whole new camera track (no undo entry of its own; callers of a user edit push one).
    void applyCameraTrackClips(std::vector<TimelineClip> clips, bool shouldAutosave);

    // The split command ("c", the split button): the selected audio clip, else the screen
    // segment, at the playhead. False when nothing was split.
    bool splitSelectedTimelineClipAtPlayhead();
    // Whether the split button is enabled.
    bool canSplitAtPlayhead() const;

    bool trimSelectedTimelineClipLeftToPlayhead();
    bool trimSelectedTimelineClipRightToPlayhead();
    bool canTrimSelectedTimelineClipLeftToPlayhead() const;
    bool canTrimSelectedTimelineClipRightToPlayhead() const;

    // The trims of drags and controls; the gesture pushes its undo entry once
    // (pushTimelineUndoStep) and passes shouldAutosave false until it ends.
    void pushTimelineUndoStep();
    void applyTrimRangeToScreenClip(
        const QUuid& clipID, double sourceDuration, double trimStart, double trimEnd,
        bool shouldAutosave, const std::optional<TimelineClip>& baseClip = {},
        const std::optional<std::vector<EditorAnnotation>>& baseAnnotations = {},
        const std::optional<std::vector<TimelineClip>>& baseCameraClips = {});
    void refreshStoredEditorStateForScreenClipIfNeeded(const QUuid& clipID);
    void applyTrimRangeToCameraClip(const QUuid& clipID, double sourceDuration, double trimStart,
                                    double trimEnd, bool shouldAutosave);
    void applyTimelineTrimToAudioClip(const QUuid& clipID, double sourceDuration, double startTime,
                                      double duration, double sourceStartOffset,
                                      bool shouldAutosave);
    bool applyTrimRangeToAnnotation(const QUuid& annotationID, double timelineDuration,
                                    double trimStart, double trimEnd, bool shouldAutosave,
                                    WordlessCaptionTrim wordless = WordlessCaptionTrim::remove);

    // Delete: the selected zoom keyframe, else screen clip (confirmed), camera clip, audio clip
    // or annotation.
    void removeFocusedItem();
    bool removeScreenClip(const QUuid& clipID, bool confirmDependents);
    void removeSelectedZoomKeyframe();
    void removeSelectedCameraClip();
    void removeSelectedAudioClip();
    void removeAnnotationTimelineLayer(const QUuid& annotationID);
    // Confirmation (unset: the warning dialog), toast and log line of deleting; the toast is
    // the editor's own toast too.
    void setLayerDeletionHooks(LayerDeletionHooks hooks);
    const LayerDeletionHooks& layerDeletionHooks() const { return m_layerDeletionHooks; }

    // --- timeline view ---------------------------------------------------------------------

    // The timeline's length in seconds (at least 0.1).
    double timelineDuration() const;
    // The rows of the timeline bar; with a window only the annotation items inside it and
    // those the interaction keeps (unset: the editor's own, timelineItemInteraction).
    std::vector<EditorTimelineTrackRow>
    timelineRows(const std::optional<TimelineClipRenderWindow>& annotationRenderWindow = {},
                 const std::optional<TimelineItemInteraction>& interaction = {}) const;
    TimelineRowCountSummary timelineRowCountSummary() const;
    // The selection and zoom cues the timeline's items follow; the timeline bar adds its
    // pointer's hover and the item its running drag carries.
    TimelineItemInteraction timelineItemInteraction() const;
    TimelineLaneControls timelineLaneControls(const EditorTimelineTrackRow& row) const;
    // The stored zoom as it is used, and the track width it gives the measured viewport.
    double timelineEffectiveZoomPercent() const;
    double zoomedTimelineTrackWidth() const;
    // A new zoom, with the scroll position centred on the playhead.
    void setTimelineZoomPercent(double zoomPercent);
    // The shared horizontal scroll offset; changes of 0.5 pt or less are ignored.
    void setTimelineHorizontalScrollOffset(double offset);
    // A newly measured track viewport width (more than 0.5 pt away): the offset is re-clamped.
    void updateTimelineTrackViewportWidth(double width);
    // Scrolls the timeline so the segment's start shows, when it lies outside the view.
    void scrollTimelineToScreenClip(const QUuid& id);

    // Lane toggles: each hides, shows, mutes or unmutes every item of a row as one undo step;
    // a row with nothing in it is left alone. Muting the camera row mutes the audio that
    // belongs to its clips too.
    void toggleMuteAllScreenTimelineLayers();
    void toggleMuteAllCameraTimelineLayers();
    void toggleMuteAllStandaloneAudioTimelineLayers();
    void toggleHideAllScreenTimelineLayers();
    void toggleHideAllCameraTimelineLayers();
    void toggleHideAllStandaloneAudioTimelineLayers();
    void toggleHideAllTextTimelineLayers();
    void toggleHideAllShapeTimelineLayers();

    // --- drags on the timeline ---
    // A drag is one undo step and one save: its begin selects what it carries (when given,
    // the playhead moved to its start) and pushes one timeline undo step, its steps are the
    // commands above called with shouldAutosave false, and its end saves once.
    void beginTimelineDragEdit(const std::optional<EditorTimelineSelectionTarget>& target);
    void endTimelineDragEdit();
    // A camera clip's start and length kept inside its segment (no undo entry of its own).
    void applyTimelineRangeToCameraClip(const QUuid& clipID, double startTime, double duration,
                                        bool shouldAutosave);

    // --- zoom cues: the markers of a screen layer's zoom keyframes ---
    // The markers of a screen clip (its keyframes as the editor shows them), none without.
    std::optional<TimelineZoomCue> timelineZoomCue(const TimelineClip& clip) const;
    // Whether any screen segment shows a zoom cue.
    bool anyScreenSegmentHasZoomCue() const;
    bool timelineScreenRowContainsZoomCues(const std::vector<EditorTimelineClipItem>& items) const;
    std::vector<TimelineZoomCueHitRegion>
    timelineZoomCueHitRegions(const std::vector<EditorTimelineClipItem>& items, double trackWidth,
                              double timelineDuration, double clipHeight) const;
    // A click on a marker: the layer selected (and made the look's owner), the keyframe
    // selected, the inspector on its "Zoom" tab; with `shouldSeek` the playhead on the marker.
    void selectZoomCueMarker(const QUuid& screenClipID, const QUuid& keyframeID,
                             double timelineTime, bool shouldSeek);
    // A marker carried along its layer: the begin selects the keyframe (as a click does, the
    // playhead left in place) and pushes one timeline undo step holding the keyframes as they
    // are; each step sets the keyframe's time (seconds on the layer's zoom reference) with no
    // undo step and no save; the end makes the look as it stands the committed one and saves
    // once.
    void beginZoomKeyframeDragEdit(const QUuid& screenClipID, const QUuid& keyframeID,
                                   double timelineTime);
    void moveZoomKeyframeDuringDrag(const QUuid& keyframeID, double time);
    void endZoomKeyframeDragEdit();

    // --- screen layer reorder ---
    // Moves a screen layer to a slot of the unchanged layer list and lays the layers end to
    // end again: one undo step, the layer selected, saved. Its own place changes nothing.
    void moveScreenLayerClipToInsertionIndex(const QUuid& clipID, int insertionIndex);

    // --- quick recordings placed on the timeline ---
    // A camera recording started at `timelineStartTime`, fitted into the layer there, with
    // the microphone file aligned by `separateMicAudioTimelineOffset` (camera start minus
    // microphone start): one undo step for both clips, saved once. None when nothing was
    // placed (a file that is no movie, or no layer, which a toast says).
    std::optional<PlacedCameraRecording>
    appendRecordedCameraClip(const QUrl& url, double duration, double timelineStartTime,
                             const std::optional<AudioOnlyRecordingArtifact>& separateMicAudio,
                             double separateMicAudioTimelineOffset);
    // An audio recording fitted into the timeline from `timelineStartTime`: one undo step,
    // selected, saved. None for a file that is no sound file.
    std::optional<QUuid> appendRecordedStandaloneAudioClip(const QUrl& url, double duration,
                                                           double timelineStartTime);
    // The toast of the timeline's recordings (unset: none shown).
    void
    setTimelineRecordingToast(std::function<void(const QString& message, double seconds)> toast)
    {
        m_timelineRecordingToast = std::move(toast);
    }
    void showTimelineRecordingToast(const QString& message, double seconds) const;

    // --- timeline waveforms ---
    // The load states of the waveforms the timeline draws, by the cache identity of the file.
    const std::map<QString, TimelineWaveformState>& timelineWaveformStates() const
    {
        return m_timelineWaveformStates;
    }
    // Starts loading a file's waveform on the cache's pool unless its identity has an entry;
    // the result (ready or unavailable) is stored on the main thread and announced with
    // timelineWaveformsChanged. With `runToEnd` (a viewer other than the timeline asks) the
    // load is never cancelled and stores its result.
    void ensureTimelineWaveformLoaded(const QUrl& url, bool runToEnd = false);
    // The loads no longer shown are cancelled and their entries dropped, so the files load
    // again when they come back; loads asked to run to their end go on.
    void retainTimelineWaveformLoads(const std::set<QString>& shownIdentities);
    // The cache waveforms come from (unset: the shared one).
    void setTimelineWaveformCache(TimelineWaveformCacheService* cache) { m_waveformCache = cache; }

signals:
    // A waveform finished loading.
    void timelineWaveformsChanged();

private:
    TimelineEditingContext& context() const { return m_editor.timelineContext(); }
    EditorCaptureSourceChoice captureSourceChoice() const;
    void toggleScreenTimelineLayers(bool TimelineClip::*flag);
    void toggleStandaloneAudioTimelineLayers(bool TimelineClip::*flag);
    void toggleCameraTimelineLayers(bool TimelineClip::*flag);
    void toggleAnnotationTimelineLayers(bool text);

    EditorCommitPort& m_editor;
    std::function<EditorCaptureSourceChoice()> m_captureSources;
    LayerDeletionHooks m_layerDeletionHooks;
    std::function<void(const QString&, double)> m_timelineRecordingToast;
    std::map<QString, TimelineWaveformState> m_timelineWaveformStates;
    std::map<QString, std::shared_ptr<QObject>> m_timelineWaveformLoads; // watcher by identity
    std::set<QString> m_waveformLoadsRunToEnd;                           // identities
    TimelineWaveformCacheService* m_waveformCache = nullptr;
};

// The width of the timeline's track at a zoom (100 % fits the viewport).
double timelineZoomedTrackWidth(double viewportWidth, double zoomPercent);

} // namespace frambolt
