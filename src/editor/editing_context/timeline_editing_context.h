#pragma once

// What timeline editing reads and writes of an editor window: the window's timeline,
// selection and playhead (EditorTimelineState, part of the window's one EditorViewState), the
// look tracker and undo history it shares with the editor shell, and the few services of the
// shell, preview, text layout and persistence it calls. The editor view owns all of them and
// the one context over them; the context only refers to them.
//
// Thread contract: main thread only.

#include "editor/editor_change.h"
#include "editor/model/canvas/editor_annotation.h"
#include "editor/editor_state_tracker.h"
#include "editor/model/editor_timeline_state.h"
#include "editor/model/editor_undo_history.h"
#include "editor/model/timeline/linked_audio_preference.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"

#include <QSizeF>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// Services of the editor shell, preview, text layout and persistence.
struct TimelineEditingServices {
    // The working look captured as a state, live annotations and zoom keyframes included.
    std::function<ZelEditorState()> currentEditorState;
    // Writes a look into the working properties (under the tracker's programmatic scope);
    // the target clip (a segment of the first screen track, else none) becomes the owner.
    std::function<void(const ZelEditorState& state, bool resetHistory, bool applyCanvasRatio,
                       std::optional<QUuid> targetScreenClipID)>
        applyEditorState;
    // Brings players and the active segment in line with the playhead.
    std::function<void(bool forceSeek)> synchronizeScreenMedia;
    // After an edit of the camera clips or the standalone audio clips only: the camera
    // player and the mixed sound follow it. Unset: synchronizeScreenMedia(true) does.
    std::function<void(bool cameraChanged)> synchronizeLayerMedia;
    // The live annotation list was replaced: redraw.
    std::function<void()> markAnnotationsChanged;
    // The save chain: writes the project unless a version is restored or previewed.
    std::function<void()> saveProject;
    std::function<std::optional<QSizeF>()> effectivePreviewMediaSize;
    // Names what a write through the context changed for the editor's change notice.
    std::function<void(EditorChange kinds)> announce;
    // One step of the playback clock (a tick, a player's time, a player's end) is one change
    // between these two: its notice names the time alone when the clock moved nothing else.
    std::function<void()> beginClockStep;
    std::function<void()> endClockStep;
    TextBoxMeasurer measureTextBox;
    LinkedAudioMedia media;
};

class TimelineEditingContext {
public:
    // A write of the selection (and the pointer's hover) for as long as it lives: at its end
    // the selection is announced when it differs from what it was at the start, and so is the
    // hover.
    class SelectionWrite {
    public:
        explicit SelectionWrite(TimelineEditingContext& context);
        ~SelectionWrite();
        SelectionWrite(const SelectionWrite&) = delete;
        SelectionWrite& operator=(const SelectionWrite&) = delete;

    private:
        TimelineEditingContext& m_context;
        EditorSelection m_selection;
        std::optional<QUuid> m_hoveredAnnotationID;
        std::optional<PreviewLayerSelectionTarget> m_hoveredLayer;
    };

    // One step of the playback clock, for as long as it lives (see beginClockStep).
    class ClockStep {
    public:
        explicit ClockStep(TimelineEditingContext& context);
        ~ClockStep();
        ClockStep(const ClockStep&) = delete;
        ClockStep& operator=(const ClockStep&) = delete;

    private:
        TimelineEditingServices& m_services;
    };

    TimelineEditingContext(EditorTimelineState& state, EditorStateTracker& tracker,
                           EditorUndoHistory& history, TimelineEditingServices& services);

    EditorTimelineState& state();
    const EditorTimelineState& state() const;
    EditorStateTracker& tracker();
    EditorUndoHistory& history();
    TimelineEditingServices& services();
    const TimelineEditingServices& services() const;
    TimelineProject& timeline();
    const TimelineProject& timeline() const;

    std::optional<QUuid> ownerScreenClipID() const;
    double timelineDuration() const;
    AnnotationLayoutContext annotationLayout() const;
    ZelEditorState currentEditorState() const;

    // A segment's look: the working look for the owner, else its stored look (falling back
    // to the baseline look, then the working look); project ratio applied.
    // The editor's one copy of these rules.
    ZelEditorState editorState(const TimelineClip& clip) const;
    // The look of a screen clip that may be a copy without its look: read from the screen
    // track's clip of the same ID when there is one.
    ZelEditorState screenClipEditorState(const TimelineClip& clip) const;
    // The zoom keyframes of a screen clip's look (read as screenClipEditorState reads it,
    // ordered and bounded by the clip's reference duration) without copying the look; `owner`
    // is ownerScreenClipID(), asked once by a caller that reads many clips. Looks hold their
    // zoom as keyframes from where they entered the editor: nothing is converted here.
    std::vector<ZelZoomKeyframe> zoomKeyframes(const TimelineClip& clip,
                                               const std::optional<QUuid>& owner) const;
    ZelEditorState storedEditorState(const TimelineClip& clip) const;

    // The segment style edits go to: the selected segment, else the current one, else the one
    // at the playhead.
    std::optional<QUuid> editorStateTargetScreenClipID() const;
    std::optional<TimelineClip> selectedScreenClip() const;
    std::optional<TimelineClip> selectedAudioClip() const;
    std::optional<EditorAnnotation> selectedAnnotation() const;

    // Stores the working look on its owner segment (no undo entry, no save).
    void flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    // The same with the working look built already (currentEditorState()).
    void flushEditorStateToOwnedScreenClip(ZelEditorState current);
    // Clamped to the timeline, stored when it moved more than 0.0005 s, then media synced.
    void setPlaybackTime(double time, bool shouldSeekVideo);
    // The playhead's time as the clock or a player reads it, stored as given; the time is
    // announced when it differs.
    void storePlaybackTime(double time);
    // The segment the players show; the playhead is announced when another one is.
    void setCurrentScreenClipID(std::optional<QUuid> id);
    // Names `kinds` in the change notice of the write going on.
    void announce(EditorChange kinds) const;
    // After the timeline was replaced: the playhead stays unless it lies past the new end (the
    // last segment's end, else the baseline length of at least 0.1 s); then it goes to
    // 0.0001 s before that end, and the media is synced.
    void keepPlayheadInsideTimeline();
    // Makes a segment the owner, applying its stored (or effective) look when it differs;
    // nothing for an ID that is not a segment of the first screen track.
    void applyEditorStateForScreenClip(const QUuid& id, bool resetHistory, bool preferStoredState);
    void runSaveChain();

private:
    // The clip itself when it carries its look, else the screen track's clip of its ID.
    const TimelineClip& clipWithStoredLook(const TimelineClip& clip) const;

    EditorTimelineState& m_state;
    EditorStateTracker& m_tracker;
    EditorUndoHistory& m_history;
    TimelineEditingServices& m_services;
};

} // namespace frambolt
