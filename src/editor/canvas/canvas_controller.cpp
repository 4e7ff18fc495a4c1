// The annotation canvas: hover, picking, dragging with smart guides and drawing new layers on
// the live stage.

#include "editor/canvas/canvas_controller.h"

#include "editor/captions/caption_style_propagation.h"
#include "editor/editor_state_tracker.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editing_context/timeline_selection.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "render/annotation_visibility.h"
#include "render/caption_style.h"
#include "render/frame/stage_geometry.h"
#include "render/text/text_box_measure.h"
#include "render/text/text_defaults.h"
#include "render/transitions/transition_models.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// In seconds, about 4 ms: it widens the clip lookups at the playhead, so a time just off a clip
// boundary can still find a clip.
constexpr double kPlayheadTolerance = 1.0 / 240;
// In normalised units, not points: a step of 0.002 across a reference 1000 points wide is 2
// points. Moving an annotation and dragging out a rectangle share it.
constexpr double kDragStep = 0.002;
constexpr double kStrokeStep = 0.0022;
constexpr double kSmallestDrawnSide = 0.01 + 1e-9; // "more than 0.01", rounding aside
// Compared with the snap offset while that is still in stage points, before it is divided by the
// reference size.
constexpr double kSnapApplied = 0.0001;
// Keeps the snap arithmetic from dividing by a zero or tiny reference width or height.
constexpr double kMinimumReference = 0.5;
constexpr double kShortestInsertedSpan = 0.05;

// Both points must be normalised to the same rect. One normalised step covers different lengths
// per axis: on a 1600 by 900 rect, 0.002 is 3.2 points across but 1.8 points down.
double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Such a caption moves vertically only. The preview, the running move and the final commit all ask
// this, and must agree or the text would jump on release.
bool isCentredCaption(const EditorAnnotation& annotation)
{
    return centersTextHorizontallyOnCanvas(serializeAnnotation(annotation));
}

// The geometry test comes first, so shapes and strokes are never asked for a text anchor.
bool isCanvasAnchoredText(const EditorAnnotation& annotation)
{
    return annotation.geometry.asText() &&
           resolvedTextBottomMarginAnchor(serializeAnnotation(annotation)) ==
               TextBottomMarginAnchor::canvas;
}

// The drag point of a stage point for an annotation: its text reference rect for canvas text,
// else the media rect.
QPointF selectionPoint(QPointF point, const EditorAnnotation* annotation, const QRectF& mediaRect,
                       const QSizeF& stageSize)
{
    // Canvas text is normalised over the whole stage, everything else over the media window. With
    // a 1000-point stage and media from x 100 to 900, a pointer at x 300 is 0.3 for canvas text
    // and 0.25 otherwise, so the press and the later moves of a drag must pass the same
    // annotation.
    if (annotation && isCanvasAnchoredText(*annotation))
        return normalizedPoint(point, QRectF(QPointF(0, 0), stageSize));
    return normalizedPoint(point, mediaRect);
}

// The result points into `list`, so it must not be used after that vector is changed; null when no
// annotation has the id.
const EditorAnnotation* findAnnotation(const std::vector<EditorAnnotation>& list, const QUuid& id)
{
    const auto it = std::ranges::find(list, id, &EditorAnnotation::id);
    return it == list.end() ? nullptr : &*it;
}

// Has to name the same tools as the rectangle cases in handleCanvasGestureChanged: those fill the
// rectangle draft, and the release turns it into an annotation through this test.
bool isRectTool(EditorTool tool)
{
    return tool == EditorTool::rectangle || tool == EditorTool::html || tool == EditorTool::blur ||
           tool == EditorTool::highlight;
}

} // namespace

CanvasController::CanvasController(EditorCommitPort& editor,
                                   EditorStateWriter<AnnotationToolState> tools)
    : m_editor(editor), m_tools(std::move(tools)), m_context(editor.timelineContext())
{
}

// The writable counterpart of state(): gesture code changes the pointer, selection and inspector
// groups through it, while the const queries read through the editor port.
EditorTimelineState& CanvasController::working()
{
    return m_context.state();
}

// Runs in full even when the tool is already active, so choosing the same tool again also drops a
// half-drawn draft and a running move.
void CanvasController::setActiveTool(EditorTool tool)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    const TimelineEditingContext::SelectionWrite selectionWrite(m_context);
    EditorTimelineState& working = m_context.state();
    {
        // The write handle lives just for this block and is gone before the pointer and selection
        // groups are changed.
        auto tools = m_tools.write();
        tools->activeTool = tool;
        tools->draftPath.clear();
        tools->draftRectStart.reset();
        tools->draftRectEnd.reset();
        tools->draftRectLastPoint.reset();
    }
    if (tool != EditorTool::select) { // a drawing tool shows no hover
        working.pointer.hoveredPreviewLayerTarget.reset();
        working.pointer.hoveredAnnotationID.reset();
    }
    // An empty selectionDragStart is what makes the next select gesture pick afresh instead of
    // continuing a move. The moved geometry was never committed, so dropping it puts the
    // annotation back where it was.
    working.pointer.selectionDragStart.reset();
    working.pointer.selectionLastPoint.reset();
    working.pointer.selectionDragCurrent.reset();
    working.pointer.selectionOriginalGeometry.reset();
    working.pointer.selectionSmartGuides.clear();
    working.selection.isEditingSelectedText = false;
    working.selection.isAnnotationTextFieldFocused = false;
    working.selection.isHTMLAnnotationCodeFocused = false;
}

TextBoxMeasurer CanvasController::canvasTextBoxMeasurer() const
{
    // A measurer supplied by the services wins over the built-in one.
    if (m_context.services().measureTextBox)
        return m_context.services().measureTextBox;
    // Captures nothing, so the returned measurer does not depend on this controller staying alive.
    return [](const EditorAnnotation& annotation, const QString& text, const QSizeF& mediaSize,
              double scale) {
        return resolvedTextBoxSize(serializeAnnotation(annotation), text, mediaSize, scale,
                                   std::nullopt, {});
    };
}

double CanvasController::currentTimelineDuration() const
{
    return editorTimelineDuration(state().editorTimeline, state().currentProjectBaselineDuration);
}

std::vector<EditorAnnotation> CanvasController::previewRenderedAnnotationsAtPlaybackTime() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double duration = currentTimelineDuration();
    const double time = state().playbackTime;
    // The records are built one for one from the annotations, so an index found in them is also
    // valid in state().annotations.
    const std::vector<ZelAnnotation> records = serializeAnnotations(state().annotations);
    std::vector<EditorAnnotation> rendered;
    // The scan settles visibility by time; the opacity test then drops those that a transition has
    // faded to 0.001 or less, so they can be neither hovered nor picked.
    for (int index : scanVisibleAnnotationIndices(time, duration, records))
        if (annotationTransitionRenderState(records[size_t(index)], time, duration).opacity > 0.001)
            rendered.push_back(state().annotations[size_t(index)]);
    return rendered;
}

AnnotationGeometry CanvasController::displayedGeometry(const EditorAnnotation& annotation) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorPointerState& pointer = state().pointer;
    // All three drag values are needed. With one missing, or for an annotation that is not
    // selected, the stored geometry is the one on show.
    if (annotation.id != state().selection.selectedAnnotationID ||
        !pointer.selectionOriginalGeometry || !pointer.selectionDragStart ||
        !pointer.selectionDragCurrent)
        return annotation.geometry;
    // The offset is the whole way since the press and is applied to the geometry saved then, so
    // steps never add up. From (0.40, 0.50) to (0.45, 0.48) it is (0.05, -0.02), and (0, -0.02)
    // for a centred caption. handleCanvasGestureEnded repeats this sum, so what is shown is what
    // gets committed.
    QPointF offset = *pointer.selectionDragCurrent - *pointer.selectionDragStart;
    if (isCentredCaption(annotation))
        offset.setX(0);
    return translatedGeometry(*pointer.selectionOriginalGeometry, offset);
}

std::optional<QRectF>
CanvasController::previewAnnotationBounds(const EditorAnnotation& annotation,
                                          const std::optional<AnnotationGeometry>& geometry,
                                          const QRectF& mediaRect, const QSizeF& stageSize) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return annotationBounds(annotation, geometry, mediaRect, QRectF(QPointF(0, 0), stageSize),
                            canvasTextBoxMeasurer());
}

// Hover and picking both take their inputs from here, so what lights up under the pointer is what
// a press would find.
PreviewHitInputs CanvasController::previewHitInputs(const QSizeF& stageSize,
                                                    const QRectF& mediaRect) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    PreviewHitInputs inputs;
    const double t = std::max(state().playbackTime, 0.0);
    const std::vector<TimelineClip> screens = editorScreenClips(state().editorTimeline);
    const TimelineClip* segment = timelineClipAt(t, screens, kPlayheadTolerance);
    if (const auto camera =
            cameraClipAt(t, segment, editorCameraClips(state().editorTimeline), screens)) {
        // A camera clip without a look of its own borrows the current editor state, so its tile is
        // hit where that look places it.
        const ZelEditorState look =
            camera->editorState ? *camera->editorState : m_context.currentEditorState();
        // Without a layout the camera input stays empty, and the tile cannot be hit.
        if (const auto layout = cameraPiPLayout(stageSize, look))
            inputs.camera = PreviewHitInputs::Camera{camera->id, layout->rect};
    }
    if (const TimelineClip* screen =
            timelineClipAt(state().playbackTime, screens, kPlayheadTolerance))
        inputs.screenClipID = screen->id;
    // Annotations without bounds are left out. The others keep the order in which they are drawn.
    for (const EditorAnnotation& annotation : previewRenderedAnnotationsAtPlaybackTime())
        if (const auto bounds =
                previewAnnotationBounds(annotation, std::nullopt, mediaRect, stageSize))
            inputs.annotationBounds.emplace_back(annotation.id, *bounds);
    return inputs;
}

std::optional<PreviewLayerSelectionTarget>
CanvasController::previewLayerSelectionTarget(QPointF point, const QSizeF& stageSize,
                                              const QRectF& mediaRect,
                                              const std::optional<QUuid>& hitAnnotationID) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return frambolt::previewLayerSelectionTarget(point, mediaRect, hitAnnotationID,
                                                 previewHitInputs(stageSize, mediaRect));
}

void CanvasController::handlePreviewHover(std::optional<QPointF> point, const QSizeF& stageSize,
                                          const QRectF& mediaRect)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorPointerState& pointer = working().pointer;
    std::optional<QUuid> annotation;
    std::optional<PreviewLayerSelectionTarget> target;
    // When one of these conditions fails, both values stay empty, and the code below then clears
    // whatever was hovered.
    if (point && state().tools.activeTool == EditorTool::select &&
        !state().playback.isPlaybackActive && !state().playback.isScrubbingTimeline) {
        const PreviewHitInputs inputs = previewHitInputs(stageSize, mediaRect);
        annotation = annotationAt(*point, inputs);
        target = frambolt::previewLayerSelectionTarget(*point, mediaRect, annotation, inputs);
    }
    // Pointer moves arrive constantly; leaving before the change scope opens means that moving
    // within one target announces nothing.
    if (pointer.hoveredAnnotationID == annotation && pointer.hoveredPreviewLayerTarget == target)
        return;
    EditorChangeScope scope(m_editor);
    pointer.hoveredAnnotationID = annotation;
    pointer.hoveredPreviewLayerTarget = target;
    // Announces the hover alone, not a general state change as the gestures do.
    m_editor.announceChange(EditorChange::hover);
}

AnnotationResolvedTiming CanvasController::defaultInsertedAnnotationTiming() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double total = currentTimelineDuration();
    const double p = state().playbackTime;
    const std::vector<TimelineClip> screens = editorScreenClips(state().editorTimeline);
    // The clip is sought in three steps: under the playhead, then the current screen clip, then
    // the selected one. If all fail, the span is the whole timeline.
    const TimelineClip* clip = timelineClipAt(p, screens, kPlayheadTolerance);
    // `clip` may end up pointing into this copy, so it has to live until the timing is worked out.
    std::vector<TimelineClip> track;
    for (const TimelineClip* c : currentScreenTrackClips(state().editorTimeline))
        track.push_back(*c);
    if (!clip && state().currentScreenClipID)
        clip = findClip(track, *state().currentScreenClipID);
    if (!clip && state().selection.selectedScreenClipID)
        clip = findClip(screens, *state().selection.selectedScreenClipID);
    // The lower bound of 0.05 keeps the span usable on an empty timeline: with a total of 0 the
    // result starts at 0 and lasts 0.05.
    double a = 0, b = std::max(total, kShortestInsertedSpan);
    if (clip) {
        a = clip->startTime;
        b = a + std::max(clip->duration, kShortestInsertedSpan);
    }
    // The span ends with the clip or the timeline, whichever comes first. For a clip from 4 to 7
    // on a timeline of 10, a playhead at 5 gives start 5 and duration 2. At 6.98 the start is
    // pulled back to 6.95 and the duration is 0.05, so the annotation still fits.
    const double limit = std::min(b, std::max(total, kShortestInsertedSpan));
    const double start = std::min(std::max(limit - kShortestInsertedSpan, a), std::max(p, a));
    const double duration = std::min(
        std::max(limit - start, kShortestInsertedSpan),
        std::max(TextAnnotationDefaults::insertedAnnotationDuration, kShortestInsertedSpan));
    return {start, duration, start + duration};
}

EditorAnnotation CanvasController::defaultTextAnnotation(QPointF point, const QString& text) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const CaptionStyleSettings style = resolvedCaptionStyle(std::nullopt);
    const AnnotationResolvedTiming timing = defaultInsertedAnnotationTiming();
    EditorAnnotation a;
    a.id = QUuid::createUuid();
    a.tool = EditorTool::text;
    a.geometry = AnnotationGeometry::text({point.x(), point.y()}, text);
    // Fills in the style's layout first; the bottom margin and its anchor are assigned afterwards
    // so that the text defaults win.
    writeDefaultTextLayoutFields(a, style);
    a.textBottomMargin = TextAnnotationDefaults::textBottomMargin;
    a.textBottomMarginAnchorRawValue = rawValue(TextAnnotationDefaults::textBottomMarginAnchor);
    a.startTime = timing.start;
    a.duration = timing.duration;
    return a;
}

std::optional<LiveFrameAnnotations> CanvasController::liveFrameAnnotations() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Without an owning screen clip there is no segment to attach the annotations to, so nothing
    // is returned.
    const auto owner = m_context.tracker().editorStateUIOwnerScreenClipID();
    if (!owner)
        return std::nullopt;
    LiveFrameAnnotations live;
    live.ownerScreenClipID = *owner;
    // Takes all annotations, not just those at the playhead. The changes below go to a serialised
    // copy, so the stored annotation keeps its geometry and anchor until the move is committed.
    for (const EditorAnnotation& annotation : state().annotations) {
        ZelAnnotation record = serializeAnnotation(annotation);
        const AnnotationGeometry shown = displayedGeometry(annotation);
        if (!(shown == annotation.geometry)) {
            record.geometry = shown;
            if (shown.asText())
                record.textBottomAnchorNormalized.reset(); // placed by its point while moved
        }
        live.annotations.push_back(std::move(record));
    }
    return live;
}

// Tries the camera tile, then an annotation, then the area outside the media, then the screen
// clip. Both callers come here only while selectionDragStart is empty, which marks the first event
// of a gesture.
void CanvasController::pickOnCanvas(QPointF start, const QRectF& mediaRect, const QSizeF& stageSize)
{
    const TimelineEditingContext::SelectionWrite selectionWrite(m_context);
    EditorPointerState& pointer = working().pointer;
    EditorSelection& selection = working().selection;
    const PreviewHitInputs inputs = previewHitInputs(stageSize, mediaRect);
    // Leaves selectionDragStart as it is, so a press on the camera tile or outside the media
    // starts no move here.
    const auto clearDrag = [&pointer] {
        pointer.selectionOriginalGeometry.reset();
        pointer.selectionDragCurrent.reset();
        pointer.selectionLastPoint.reset();
    };
    // The camera tile wins over annotations drawn on it.
    const auto layer =
        frambolt::previewLayerSelectionTarget(start, mediaRect, std::nullopt, inputs);
    // `layer` was computed with no hit annotation, so an annotation lying over the tile cannot
    // take its place. The same value serves again below to find the screen clip.
    if (const auto* camera = layer ? std::get_if<selection::Camera>(&*layer) : nullptr) {
        frambolt::selectTimelineClip(m_context, selection::Camera{camera->clipID}, false);
        clearDrag();
        return;
    }
    if (const auto picked = annotationAt(start, inputs)) {
        // An annotation selection names its screen clip too. With no clip at the playhead there is
        // none to name, so the selection fields are written directly and the clip selections
        // dropped.
        if (inputs.screenClipID) {
            frambolt::selectTimelineClip(
                m_context, selection::Annotation{*inputs.screenClipID, *picked}, false);
        } else {
            selection.selectedScreenClipID.reset();
            selection.selectedCameraClipID.reset();
            selection.selectedAudioClipID.reset();
            selection.selectedAnnotationID = picked;
        }
        // Looked up after the selection has changed, in the list as it is now. If the id is not in
        // it, the press ends without a drag.
        const EditorAnnotation* annotation = findAnnotation(working().annotations, *picked);
        if (!annotation) {
            pointer.selectionOriginalGeometry.reset();
            return;
        }
        // Normalised in the annotation's own reference, the one moveSelectionOnCanvas uses, so
        // that the two points can be subtracted.
        const QPointF p = selectionPoint(start, annotation, mediaRect, stageSize);
        pointer.selectionDragStart = p;
        pointer.selectionLastPoint = p;
        // Current equal to start means an offset of zero, so a plain click yields the original
        // geometry on release and commits nothing.
        pointer.selectionDragCurrent = p;
        pointer.selectionOriginalGeometry = annotation->geometry;
        // The inspector takes over the picked annotation's colour and content; a shape drawn later
        // starts from that colour.
        working().inspector.annotationColor = annotation->color;
        if (const auto* text = annotation->geometry.asText())
            working().inspector.textAnnotationContent = text->value;
        if (annotation->tool == EditorTool::html)
            working().inspector.htmlAnnotationContent = annotation->htmlContent.value_or(
                AnnotationInspectorControls::defaultHTMLAnnotationContent());
        selection.isEditingSelectedText = false;
        selection.isAnnotationTextFieldFocused = false;
        selection.isHTMLAnnotationCodeFocused = false;
        return;
    }
    if (!mediaRect.contains(start)) {
        frambolt::selectTimelineClip(m_context, std::nullopt, true);
        clearDrag();
        selection.isEditingSelectedText = false;
        selection.isAnnotationTextFieldFocused = false;
        selection.isHTMLAnnotationCodeFocused = false;
        return;
    }
    // A press on the media without an annotation still sets the drag start, so later events go to
    // moveSelectionOnCanvas. That one stops at once because the original geometry is cleared
    // below: dragging over the bare screen moves nothing.
    const QPointF p = normalizedPoint(start, mediaRect);
    pointer.selectionDragStart = p;
    pointer.selectionLastPoint = p;
    if (const auto* screen = layer ? std::get_if<selection::Screen>(&*layer) : nullptr) {
        frambolt::selectTimelineClip(m_context, selection::Screen{screen->clipID}, false);
    } else {
        frambolt::selectTimelineClip(m_context, std::nullopt, true);
        selection.isEditingSelectedText = false;
        selection.isAnnotationTextFieldFocused = false;
        selection.isHTMLAnnotationCodeFocused = false;
    }
    pointer.selectionOriginalGeometry.reset();
    pointer.selectionDragCurrent.reset();
    pointer.selectionSmartGuides.clear();
}

void CanvasController::moveSelectionOnCanvas(QPointF location, const QRectF& mediaRect,
                                             const QSizeF& stageSize)
{
    const TimelineEditingContext::SelectionWrite selectionWrite(m_context);
    EditorPointerState& pointer = working().pointer;
    const EditorAnnotation* annotation =
        working().selection.selectedAnnotationID
            ? findAnnotation(working().annotations, *working().selection.selectedAnnotationID)
            : nullptr;
    if (!annotation || !pointer.selectionDragStart || !pointer.selectionOriginalGeometry) {
        pointer.selectionSmartGuides.clear();
        return;
    }
    const QRectF stage(QPointF(0, 0), stageSize);
    const QPointF start = *pointer.selectionDragStart;
    const QPointF c = selectionPoint(location, annotation, mediaRect, stageSize);
    // Text is measured against its own reference rect, so the snap offset has to be divided by
    // that rect's size rather than the media's.
    const QRectF reference = annotation->geometry.asText()
                                 ? textReferenceRect(*annotation, mediaRect, stage)
                                 : mediaRect;
    // Stands when there is no usable reference or no bounds: the annotation then follows the
    // pointer without snapping.
    QPointF next = c;
    if (!(reference.width() > kMinimumReference && reference.height() > kMinimumReference)) {
        pointer.selectionSmartGuides.clear();
    } else {
        const bool centred = isCentredCaption(*annotation);
        // Measured from the press, not from the last accepted point, so an earlier snap does not
        // leak into this one and the annotation can pull free of a guide.
        double dx = centred ? 0 : c.x() - start.x();
        double dy = c.y() - start.y();
        // Snapping starts from the box where the unsnapped move would put it.
        const auto box = previewAnnotationBounds(
            *annotation, translatedGeometry(*pointer.selectionOriginalGeometry, {dx, dy}),
            mediaRect, stageSize);
        if (!box) {
            pointer.selectionSmartGuides.clear();
        } else {
            // The snap offset is in stage points while dx and dy are normalised: a snap of 4
            // points on a reference 800 wide adds 0.005.
            const PreviewSnap snap = previewSnapOffset(*box, reference);
            if (std::abs(snap.offset.width()) > kSnapApplied)
                dx += snap.offset.width() / reference.width();
            if (std::abs(snap.offset.height()) > kSnapApplied)
                dy += snap.offset.height() / reference.height();
            if (pointer.selectionSmartGuides != snap.guides)
                pointer.selectionSmartGuides = snap.guides;
            // Clamps the drag point, not the annotation's box. With a start at 0.9 and a dx of 0.2
            // the point stops at 1.0, so the annotation moves by 0.1 and may still reach past the
            // edge.
            next = QPointF(std::clamp(centred ? start.x() : start.x() + dx, 0.0, 1.0),
                           std::clamp(start.y() + dy, 0.0, 1.0));
        }
    }
    // Compares with the last accepted point, so small moves are not lost but add up: after 0.500,
    // 0.501 is skipped and 0.503 accepted. Both values change together.
    if (!pointer.selectionLastPoint || distance(*pointer.selectionLastPoint, next) >= kDragStep) {
        pointer.selectionLastPoint = next;
        pointer.selectionDragCurrent = next;
    }
}

void CanvasController::handleCanvasGestureChanged(QPointF start, QPointF location,
                                                  const QRectF& mediaRect, const QSizeF& stageSize)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    auto tools = m_tools.write();
    const QPointF q = normalizedPoint(location, mediaRect);
    switch (tools->activeTool) {
    case EditorTool::select:
        // The first event picks and the following ones move; the pick also covers a press that had
        // no earlier event.
        if (!working().pointer.selectionDragStart)
            pickOnCanvas(start, mediaRect, stageSize);
        else
            moveSelectionOnCanvas(location, mediaRect, stageSize);
        break;
    case EditorTool::draw:
        // A stroke has to begin inside the media, but once it has a point it goes on when the
        // pointer leaves.
        if (!mediaRect.contains(location) && tools->draftPath.empty())
            break;
        if (!tools->draftPath.empty() && distance(tools->draftPath.back(), q) < kStrokeStep)
            break;
        tools->draftPath.push_back(q);
        break;
    case EditorTool::rectangle:
    case EditorTool::html:
    case EditorTool::blur:
    case EditorTool::highlight:
        if (!mediaRect.contains(location) && !tools->draftRectStart)
            break;
        if (!tools->draftRectStart) {
            // The corner is the press point, not the present location. As it is also the last
            // point, a move shorter than 0.002 leaves the end of the draft empty.
            tools->draftRectStart = normalizedPoint(start, mediaRect);
            tools->draftRectLastPoint = tools->draftRectStart;
        }
        if (tools->draftRectLastPoint && distance(*tools->draftRectLastPoint, q) < kDragStep)
            break;
        tools->draftRectEnd = q;
        tools->draftRectLastPoint = q;
        break;
    // Text has no draft; it is placed on release.
    case EditorTool::text: break;
    }
    m_editor.announceStateChanged();
}

void CanvasController::appendDrawnAnnotation(EditorAnnotation annotation)
{
    const TimelineEditingContext::SelectionWrite selectionWrite(m_context);
    // Copied before the annotation is moved into the list. Sorting may put it anywhere there, so
    // the id is the way to select it afterwards.
    const QUuid id = annotation.id;
    // Adding and sorting share one commit, so undo removes the drawing in a single step.
    m_editor.commitLook([&](EditorLookEdit& edit) {
        edit.annotations().push_back(std::move(annotation));
        sortAnnotationsInTimelineOrder(edit.annotations());
    });
    working().selection.selectedAnnotationID = id;
    working().selection.isEditingSelectedText = false;
    working().selection.isAnnotationTextFieldFocused = false;
    working().selection.isHTMLAnnotationCodeFocused = false;
}

void CanvasController::handleCanvasGestureEnded(QPointF start, QPointF location,
                                                const QRectF& mediaRect, const QSizeF& stageSize)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    const TimelineEditingContext::SelectionWrite selectionWrite(m_context);
    auto tools = m_tools.write();
    EditorPointerState& pointer = working().pointer;
    // Copied because a finished drawing sets the active tool back to select while newAnnotation
    // and the tests below still need the tool that drew it.
    const EditorTool tool = tools->activeTool;
    const auto newAnnotation = [&](AnnotationGeometry geometry) {
        const AnnotationResolvedTiming timing = defaultInsertedAnnotationTiming();
        EditorAnnotation a;
        a.id = QUuid::createUuid();
        a.tool = tool;
        a.geometry = std::move(geometry);
        a.color = working().inspector.annotationColor;
        // A blur ignores the opacity of the inspector's colour.
        if (tool == EditorTool::blur)
            a.color.alpha = 1;
        a.lineWidth = std::max(working().inspector.annotationLineWidth, 0.0);
        if (tool == EditorTool::html)
            a.htmlContent = AnnotationInspectorControls::defaultHTMLAnnotationContent();
        a.startTime = timing.start;
        a.duration = timing.duration;
        return a;
    };
    if (tool == EditorTool::select) {
        // A release with no change event before it still selects what was pressed.
        if (!pointer.selectionDragStart)
            pickOnCanvas(start, mediaRect, stageSize);
        const EditorAnnotation* annotation =
            working().selection.selectedAnnotationID
                ? findAnnotation(working().annotations, *working().selection.selectedAnnotationID)
                : nullptr;
        if (annotation && pointer.selectionDragStart && pointer.selectionDragCurrent &&
            pointer.selectionOriginalGeometry) {
            QPointF offset = *pointer.selectionDragCurrent - *pointer.selectionDragStart;
            if (isCentredCaption(*annotation))
                offset.setX(0);
            const AnnotationGeometry moved =
                translatedGeometry(*pointer.selectionOriginalGeometry, offset);
            // A press that did not move the annotation writes nothing: no undo step, and a
            // caption keeps its bottom anchor.
            if (!(moved == annotation->geometry)) {
                // Copied because the edit works on a list of its own, where the annotation is
                // found again by id.
                const QUuid id = annotation->id;
                m_editor.commitLook([&](EditorLookEdit& edit) {
                    auto& list = edit.annotations();
                    const auto it = std::ranges::find(list, id, &EditorAnnotation::id);
                    it->geometry = moved;
                    if (moved.asText())
                        it->textBottomAnchorNormalized.reset();
                });
            }
        }
        // Ends the drag whether or not something was committed, so the next press picks again.
        clearSelectionDragState(pointer);
    } else if (tool == EditorTool::draw) {
        const bool startedInside = mediaRect.contains(start);
        // Empties the draft even when the stroke is then rejected. A rejected stroke leaves the
        // draw tool active for another try.
        std::vector<QPointF> points = std::exchange(tools->draftPath, {});
        if (startedInside && points.size() >= 2) {
            std::vector<ZelPoint> path;
            for (QPointF p : points)
                path.push_back({p.x(), p.y()});
            appendDrawnAnnotation(newAnnotation(AnnotationGeometry::path(std::move(path))));
            tools->activeTool = EditorTool::select;
        }
    } else if (isRectTool(tool)) {
        const auto rect = draftRect(tools->draftRectStart, tools->draftRectEnd);
        // `rect` already holds the result, so the draft can go now, also when the rectangle proves
        // too small.
        tools->draftRectStart.reset();
        tools->draftRectEnd.reset();
        tools->draftRectLastPoint.reset();
        if (mediaRect.contains(start) && rect && rect->width() > kSmallestDrawnSide &&
            rect->height() > kSmallestDrawnSide) {
            EditorAnnotation a = newAnnotation(
                AnnotationGeometry::rect({rect->x(), rect->y(), rect->width(), rect->height()}));
            // Must come before the annotation is moved away on the next step. newAnnotation has
            // set the content for this tool, so it is present here.
            if (tool == EditorTool::html)
                working().inspector.htmlAnnotationContent = *a.htmlContent;
            appendDrawnAnnotation(std::move(a));
            tools->activeTool = EditorTool::select;
        }
        working().selection.isEditingSelectedText = false;
        working().selection.isAnnotationTextFieldFocused = false;
        working().selection.isHTMLAnnotationCodeFocused = false;
    } else if (tool == EditorTool::text) {
        const QString text = working().inspector.textAnnotationContent.trimmed();
        // The release point decides, not the press. Blank text places nothing and leaves the text
        // tool active.
        if (mediaRect.contains(location) && !text.isEmpty()) {
            EditorAnnotation a = defaultTextAnnotation(normalizedPoint(location, mediaRect), text);
            // The inspector takes over the trimmed words and the default style, so its controls
            // match the annotation about to be selected.
            working().inspector.textAnnotationContent = text;
            working().inspector.annotationColor = a.color;
            working().inspector.annotationLineWidth = a.lineWidth;
            // Clears the text focus flags, which is why the focus is set after it.
            appendDrawnAnnotation(std::move(a));
            tools->activeTool = EditorTool::select;
            // The placed text takes the keyboard: the inspector's text field of the selected
            // annotation, so what is typed next becomes its words, not editor shortcuts.
            working().selection.isAnnotationTextFieldFocused = true;
        }
    }
    m_editor.announceStateChanged();
}

} // namespace frambolt
