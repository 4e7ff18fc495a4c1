#pragma once

// The stage's annotation canvas: what the stage shows of the annotations at the playhead (a
// running move applied), what is under a stage point, the pointer's hover, and the one
// press/move/release gesture of the active tool: picking and moving with the select tool,
// strokes, rectangles and text drawn as new annotations.
//
// Stage points have their origin at the stage's top left; `mediaRect` is the unzoomed media
// window inside it. The pointer, draft and selection groups it writes live in the editor's
// state (state().pointer, state().tools, state().selection); a drawn or moved annotation is
// a look commit (one undo step, one save).
//
// Thread contract: main thread only.

#include "editor/model/canvas/editor_annotation.h"
#include "editor/canvas/canvas_links.h"
#include "editor/editor_commit_port.h"
#include "editor/editor_state_writer.h"
#include "editor/model/preview/preview_canvas_geometry.h"
#include "editor/model/timeline/timeline_support_types.h"
#include "render/compositor/frame_renderer.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace frambolt {

class CanvasController : public ActiveToolSelection {
public:
    // `tools`: the active tool and the drawing drafts, the group the canvas owns.
    CanvasController(EditorCommitPort& editor, EditorStateWriter<AnnotationToolState> tools);

    // The active tool: drafts and the selection drag end, a drawing tool ends the hover.
    void setActiveTool(EditorTool tool) override;

    // The annotations drawn at the playhead (visible, not faded out), in drawing order.
    std::vector<EditorAnnotation> previewRenderedAnnotationsAtPlaybackTime() const;
    // The geometry drawn now: the selected annotation moved by the running drag.
    AnnotationGeometry displayedGeometry(const EditorAnnotation& annotation) const;
    std::optional<QRectF> previewAnnotationBounds(const EditorAnnotation& annotation,
                                                  const std::optional<AnnotationGeometry>& geometry,
                                                  const QRectF& mediaRect,
                                                  const QSizeF& stageSize) const;
    // The camera tile, the screen clip and the drawn annotations at the playhead.
    PreviewHitInputs previewHitInputs(const QSizeF& stageSize, const QRectF& mediaRect) const;
    std::optional<PreviewLayerSelectionTarget>
    previewLayerSelectionTarget(QPointF point, const QSizeF& stageSize, const QRectF& mediaRect,
                                const std::optional<QUuid>& hitAnnotationID) const;
    // The pointer over the stage (none: it left): both hover values follow it with the select
    // tool while nothing plays; otherwise both are cleared.
    void handlePreviewHover(std::optional<QPointF> point, const QSizeF& stageSize,
                            const QRectF& mediaRect);
    // One press/move/release gesture on the stage; a press alone is a gesture of length 0.
    void handleCanvasGestureChanged(QPointF start, QPointF location, const QRectF& mediaRect,
                                    const QSizeF& stageSize);
    void handleCanvasGestureEnded(QPointF start, QPointF location, const QRectF& mediaRect,
                                  const QSizeF& stageSize);
    // Where a new annotation goes on the timeline: at the playhead inside the clip under it,
    // at most 2 s, at least 0.05 s before the clip's end.
    AnnotationResolvedTiming defaultInsertedAnnotationTiming() const;
    // A new plain text centred at a normalised point, in the default caption style.
    EditorAnnotation defaultTextAnnotation(QPointF point, const QString& text) const;
    // The live annotations as the stage draws them (drag applied) with their segment.
    std::optional<LiveFrameAnnotations> liveFrameAnnotations() const;

private:
    const EditorViewState& state() const { return m_editor.state(); }
    // The timeline editing state the canvas's gestures write, through the editing context.
    EditorTimelineState& working();
    TextBoxMeasurer canvasTextBoxMeasurer() const;
    double currentTimelineDuration() const;
    void pickOnCanvas(QPointF start, const QRectF& mediaRect, const QSizeF& stageSize);
    void moveSelectionOnCanvas(QPointF location, const QRectF& mediaRect, const QSizeF& stageSize);
    void appendDrawnAnnotation(EditorAnnotation annotation);

    EditorCommitPort& m_editor;
    EditorStateWriter<AnnotationToolState> m_tools;
    TimelineEditingContext& m_context;
};

} // namespace frambolt
