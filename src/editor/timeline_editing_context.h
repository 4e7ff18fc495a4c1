#pragma once

// What timeline editing reads and writes of an editor window: the window's timeline,
// selection and playhead (EditorTimelineState), the look tracker and undo history it shares
// with the editor shell, and the few services of the shell, preview, text layout and
// persistence it calls. The editor view owns all of them; the context only refers to them.
//
// Thread contract: main thread only.

#include "editor/editor_annotation.h"
#include "editor/editor_state_tracker.h"
#include "editor/editor_undo_history.h"
#include "editor/linked_audio_preference.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "editor/timeline_support_types.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

// At most one of the four item selections is set after a selection command.
struct EditorSelection {
    std::optional<QUuid> selectedScreenClipID;
    std::optional<QUuid> selectedCameraClipID;
    std::optional<QUuid> selectedAudioClipID; // standalone audio only
    std::optional<QUuid> selectedAnnotationID;
    std::optional<QUuid> selectedMediaZoomKeyframeID;
    bool isEditingSelectedText = false;
    bool isAnnotationTextFieldFocused = false;
    bool isHTMLAnnotationCodeFocused = false;
    bool operator==(const EditorSelection&) const = default;
};

// Pointer interaction on the preview and the timeline that selection commands end.
struct EditorPointerState {
    std::optional<QPointF> selectionDragStart;
    std::optional<QPointF> selectionLastPoint;
    std::optional<QPointF> selectionDragCurrent;
    std::optional<AnnotationGeometry> selectionOriginalGeometry;
    std::vector<PreviewSmartGuide> selectionSmartGuides;
    std::optional<QUuid> hoveredAnnotationID;
    std::optional<QUuid> hoveredScreenLayerClipID;
    std::optional<QUuid> hoveredTimelineZoomCueMarkerID;
    std::optional<PreviewLayerSelectionTarget> hoveredPreviewLayerTarget;
    std::optional<QString> hoveredTimelineClipID;
    std::optional<TimelineTrimHandleID> hoveredTimelineTrimHandleID;
};

// The annotation inspector's controls, loaded from a selected annotation.
struct AnnotationInspectorControls {
    RGBAColorData annotationColor{1, 0, 0, 1};
    QString textAnnotationContent;
    QString htmlAnnotationContent;
};

struct EditorTimelineState {
    TimelineProject editorTimeline;
    QString canvasRatioRawValue = QStringLiteral("16:9"); // project-wide
    double currentProjectBaselineDuration = 0;             // seconds, as opened
    std::optional<ZelEditorState> currentProjectBaselineEditorState;
    std::vector<EditorAnnotation> annotations; // live annotations of the owner segment
    std::optional<QUuid> currentScreenClipID;  // the segment playback last made active
    double playbackTime = 0;                   // seconds on the timeline
    EditorSelection selection;
    EditorPointerState pointer;
    AnnotationInspectorControls inspector;
    QString defaultHTMLAnnotationContent; // given to an HTML annotation without content
};

// Services of the editor shell, preview, text layout and persistence.
struct TimelineEditingServices {
    // The working look captured as a state, live annotations and zoom keyframes included.
    std::function<ZelEditorState()> currentEditorState;
    // Writes a look into the working properties (under the tracker's programmatic scope);
    // the target clip becomes the owner.
    std::function<void(const ZelEditorState& state, bool resetHistory, bool applyCanvasRatio,
                        std::optional<QUuid> targetScreenClipID)>
        applyEditorState;
    // Brings players and the active segment in line with the playhead.
    std::function<void(bool forceSeek)> synchronizeScreenMedia;
    // The live annotation list was replaced: redraw.
    std::function<void()> markAnnotationsChanged;
    // The save chain: writes the project unless a version is restored or previewed.
    std::function<void()> saveProject;
    std::function<std::optional<QSizeF>()> effectivePreviewMediaSize;
    TextBoxMeasurer measureTextBox;
    LinkedAudioMedia media;
};

class TimelineEditingContext {
public:
    TimelineEditingContext(EditorTimelineState& state, EditorStateTracker& tracker,
                           EditorUndoHistory& history, TimelineEditingServices& services);

    EditorTimelineState& state() { return m_state; }
    const EditorTimelineState& state() const { return m_state; }
    EditorStateTracker& tracker() { return m_tracker; }
    EditorUndoHistory& history() { return m_history; }
    TimelineEditingServices& services() { return m_services; }
    TimelineProject& timeline() { return m_state.editorTimeline; }
    const TimelineProject& timeline() const { return m_state.editorTimeline; }

    std::optional<QUuid> ownerScreenClipID() const;
    double timelineDuration() const;
    AnnotationLayoutContext annotationLayout() const;
    ZelEditorState currentEditorState() const;

    // A segment's look: the working look for the owner, else its stored look (falling back
    // to the baseline look, then the working look); zoom migrated, project ratio applied.
    ZelEditorState editorState(const TimelineClip& clip) const;
    ZelEditorState storedEditorState(const TimelineClip& clip) const;

    std::optional<QUuid> editorStateTargetScreenClipID() const;
    std::optional<TimelineClip> selectedScreenClip() const;
    std::optional<TimelineClip> selectedAudioClip() const;
    std::optional<EditorAnnotation> selectedAnnotation() const;

    // Stores the working look on its owner segment (no undo entry, no save).
    void flushCurrentEditorStateToOwnedScreenClipIfNeeded();
    // Clamped to the timeline, stored when it moved more than 0.0005 s, then media synced.
    void setPlaybackTime(double time, bool shouldSeekVideo);
    // Makes a segment the owner, applying its stored (or effective) look when it differs.
    void applyEditorStateForScreenClip(const QUuid& id, bool resetHistory, bool preferStoredState);
    void runSaveChain();

private:
    EditorTimelineState& m_state;
    EditorStateTracker& m_tracker;
    EditorUndoHistory& m_history;
    TimelineEditingServices& m_services;
};

} // namespace frambolt
