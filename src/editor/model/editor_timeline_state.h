#pragma once

// The part of an editor window's state that timeline editing reads and writes: the timeline,
// the project-wide canvas ratio, the playhead, the one selection, the live annotations of the
// segment being edited, its zoom keyframes, and the pointer and inspector state that selection
// commands end or load. `EditorViewState` extends this record with the rest of the window's
// state, so each of these values exists once.
//
// Thread contract: main thread only.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/model/timeline/timeline_support_types.h"
#include "editor/model/look/zoom_keyframe_editor.h"
#include "project/timeline_model.h"
#include "project/zel_editor_state.h"
#include "render/editor_options.h"

#include <QPointF>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// At most one of the four item selections is set after a selection command. The selected
// zoom keyframe is held by the zoom keyframe editor.
struct EditorSelection {
    std::optional<QUuid> selectedScreenClipID;
    std::optional<QUuid> selectedCameraClipID;
    std::optional<QUuid> selectedAudioClipID; // standalone audio only
    std::optional<QUuid> selectedAnnotationID;
    bool isEditingSelectedText = false;
    // Keyboard focus of the annotation inspector's text field and HTML code editor: selection
    // commands end both.
    bool isAnnotationTextFieldFocused = false;
    bool isHTMLAnnotationCodeFocused = false;
    bool operator==(const EditorSelection&) const = default;
};

// Pointer interaction on the preview and the timeline that selection and timeline commands
// end or repair. Points are unit coordinates of the preview's media rect.
struct EditorPointerState {
    std::optional<QPointF> selectionDragStart;
    std::optional<QPointF> selectionLastPoint;
    std::optional<QPointF> selectionDragCurrent;
    std::optional<AnnotationGeometry> selectionOriginalGeometry;
    std::vector<PreviewSmartGuide> selectionSmartGuides;
    std::optional<QUuid> hoveredAnnotationID;
    std::optional<PreviewLayerSelectionTarget> hoveredPreviewLayerTarget;
};

// The annotation inspector's controls: what a new annotation starts with, loaded from a
// selected annotation. Straight RGBA in 0…1.
struct AnnotationInspectorControls {
    RGBAColorData annotationColor{1.0, 0.23, 0.19, 1};
    double annotationLineWidth = 4;
    QString textAnnotationContent = QStringLiteral("Text");
    QString htmlAnnotationContent = defaultHTMLAnnotationContent();

    // One div in white 600-weight 24 px type reading "HTML Element".
    static QString defaultHTMLAnnotationContent();
};

struct EditorTimelineState {
    TimelineProject editorTimeline;
    EditorCanvasRatio canvasRatio = EditorCanvasRatio::ratio16x9; // project-wide
    double currentProjectBaselineDuration = 0;                    // seconds, as opened
    std::optional<ZelEditorState> currentProjectBaselineEditorState;
    std::vector<EditorAnnotation> annotations; // live annotations of the owner segment
    ZoomKeyframeEditor zoom;                   // zoom keyframes of the owner segment
    std::optional<QUuid> currentScreenClipID;  // the segment playback last made active
    double playbackTime = 0;                   // seconds on the timeline
    EditorSelection selection;
    EditorPointerState pointer;
    AnnotationInspectorControls inspector;

    QString canvasRatioRawValue() const { return rawValue(canvasRatio); }
};

} // namespace frambolt
