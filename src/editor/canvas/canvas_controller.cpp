// The annotation canvas of FramboltEditorView: hover, picking, dragging with smart guides and
// drawing new layers on the live stage.

#include "editor/frambolt_editor_view.h"

#include "editor/captions/caption_style_propagation.h"
#include "editor/editor_timeline.h"
#include "editor/timeline_selection.h"
#include "project/timeline_queries.h"
#include "render/annotation_visibility.h"
#include "render/caption_style.h"
#include "render/compositor/stage_geometry.h"
#include "render/text/text_box_measure.h"
#include "render/text/text_defaults.h"
#include "render/transitions/transition_models.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kPlayheadTolerance = 1.0 / 240;
constexpr double kDragStep = 0.002;
constexpr double kStrokeStep = 0.0022;
constexpr double kSmallestDrawnSide = 0.01 + 1e-9; // "more than 0.01", rounding aside
constexpr double kSnapApplied = 0.0001;
constexpr double kMinimumReference = 0.5;
constexpr double kShortestInsertedSpan = 0.05;

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

bool isCentredCaption(const EditorAnnotation& annotation)
{
    return centersTextHorizontallyOnCanvas(serializeAnnotation(annotation));
}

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
    if (annotation && isCanvasAnchoredText(*annotation))
        return normalizedPoint(point, QRectF(QPointF(0, 0), stageSize));
    return normalizedPoint(point, mediaRect);
}

const EditorAnnotation* findAnnotation(const std::vector<EditorAnnotation>& list, const QUuid& id)
{
    const auto it = std::ranges::find(list, id, &EditorAnnotation::id);
    return it == list.end() ? nullptr : &*it;
}

bool isRectTool(EditorTool tool)
{
    return tool == EditorTool::rectangle || tool == EditorTool::html || tool == EditorTool::blur ||
           tool == EditorTool::highlight;
}

} // namespace

TextBoxMeasurer FramboltEditorView::canvasTextBoxMeasurer() const
{
    if (m_services.measureTextBox)
        return m_services.measureTextBox;
    return [](const EditorAnnotation& annotation, const QString& text, const QSizeF& mediaSize,
              double scale) {
        return resolvedTextBoxSize(serializeAnnotation(annotation), text, mediaSize, scale,
                                   std::nullopt, {});
    };
}

double FramboltEditorView::currentTimelineDuration() const
{
    return editorTimelineDuration(m_state.editorTimeline, m_state.currentProjectBaselineDuration);
}

std::vector<EditorAnnotation> FramboltEditorView::previewRenderedAnnotationsAtPlaybackTime() const
{
    const double duration = currentTimelineDuration();
    const double time = m_state.playbackTime;
    const std::vector<ZelAnnotation> records = serializeAnnotations(m_state.annotations);
    std::vector<EditorAnnotation> rendered;
    for (int index : scanVisibleAnnotationIndices(time, duration, records))
        if (annotationTransitionRenderState(records[size_t(index)], time, duration).opacity > 0.001)
            rendered.push_back(m_state.annotations[size_t(index)]);
    return rendered;
}

AnnotationGeometry FramboltEditorView::displayedGeometry(const EditorAnnotation& annotation) const
{
    const EditorPointerState& pointer = m_state.pointer;
    if (annotation.id != m_state.selection.selectedAnnotationID ||
        !pointer.selectionOriginalGeometry || !pointer.selectionDragStart ||
        !pointer.selectionDragCurrent)
        return annotation.geometry;
    QPointF offset = *pointer.selectionDragCurrent - *pointer.selectionDragStart;
    if (isCentredCaption(annotation))
        offset.setX(0);
    return translatedGeometry(*pointer.selectionOriginalGeometry, offset);
}

std::optional<QRectF>
FramboltEditorView::previewAnnotationBounds(const EditorAnnotation& annotation,
                                            const std::optional<AnnotationGeometry>& geometry,
                                            const QRectF& mediaRect, const QSizeF& stageSize) const
{
    return annotationBounds(annotation, geometry, mediaRect, QRectF(QPointF(0, 0), stageSize),
                            canvasTextBoxMeasurer());
}

PreviewHitInputs FramboltEditorView::previewHitInputs(const QSizeF& stageSize,
                                                      const QRectF& mediaRect) const
{
    PreviewHitInputs inputs;
    const double t = std::max(m_state.playbackTime, 0.0);
    const std::vector<TimelineClip> screens = editorScreenClips(m_state.editorTimeline);
    const TimelineClip* segment = timelineClipAt(t, screens, kPlayheadTolerance);
    if (const auto camera =
            cameraClipAt(t, segment, editorCameraClips(m_state.editorTimeline), screens)) {
        const ZelEditorState look =
            camera->editorState ? *camera->editorState : m_segment->currentEditorState();
        if (const auto layout = cameraPiPLayout(stageSize, look))
            inputs.camera = PreviewHitInputs::Camera{camera->id, layout->rect};
    }
    if (const TimelineClip* screen =
            timelineClipAt(m_state.playbackTime, screens, kPlayheadTolerance))
        inputs.screenClipID = screen->id;
    for (const EditorAnnotation& annotation : previewRenderedAnnotationsAtPlaybackTime())
        if (const auto bounds =
                previewAnnotationBounds(annotation, std::nullopt, mediaRect, stageSize))
            inputs.annotationBounds.emplace_back(annotation.id, *bounds);
    return inputs;
}

std::optional<PreviewLayerSelectionTarget>
FramboltEditorView::previewLayerSelectionTarget(QPointF point, const QSizeF& stageSize,
                                                const QRectF& mediaRect,
                                                const std::optional<QUuid>& hitAnnotationID) const
{
    return frambolt::previewLayerSelectionTarget(point, mediaRect, hitAnnotationID,
                                                 previewHitInputs(stageSize, mediaRect));
}

void FramboltEditorView::handlePreviewHover(std::optional<QPointF> point, const QSizeF& stageSize,
                                            const QRectF& mediaRect)
{
    EditorPointerState& pointer = m_state.pointer;
    std::optional<QUuid> annotation;
    std::optional<PreviewLayerSelectionTarget> target;
    if (point && m_state.tools.activeTool == EditorTool::select &&
        !m_state.playback.isPlaybackActive && !m_state.playback.isScrubbingTimeline) {
        const PreviewHitInputs inputs = previewHitInputs(stageSize, mediaRect);
        annotation = annotationAt(*point, inputs);
        target = frambolt::previewLayerSelectionTarget(*point, mediaRect, annotation, inputs);
    }
    if (pointer.hoveredAnnotationID == annotation && pointer.hoveredPreviewLayerTarget == target)
        return;
    ChangeScope scope(*this);
    pointer.hoveredAnnotationID = annotation;
    pointer.hoveredPreviewLayerTarget = target;
    emit stateChanged();
}

AnnotationResolvedTiming FramboltEditorView::defaultInsertedAnnotationTiming() const
{
    const double total = currentTimelineDuration();
    const double p = m_state.playbackTime;
    const std::vector<TimelineClip> screens = editorScreenClips(m_state.editorTimeline);
    const TimelineClip* clip = timelineClipAt(p, screens, kPlayheadTolerance);
    std::vector<TimelineClip> track;
    for (const TimelineClip* c : currentScreenTrackClips(m_state.editorTimeline))
        track.push_back(*c);
    if (!clip && m_state.currentScreenClipID)
        clip = findClip(track, *m_state.currentScreenClipID);
    if (!clip && m_state.selection.selectedScreenClipID)
        clip = findClip(screens, *m_state.selection.selectedScreenClipID);
    double a = 0, b = std::max(total, kShortestInsertedSpan);
    if (clip) {
        a = clip->startTime;
        b = a + std::max(clip->duration, kShortestInsertedSpan);
    }
    const double limit = std::min(b, std::max(total, kShortestInsertedSpan));
    const double start = std::min(std::max(limit - kShortestInsertedSpan, a), std::max(p, a));
    const double duration = std::min(
        std::max(limit - start, kShortestInsertedSpan),
        std::max(TextAnnotationDefaults::insertedAnnotationDuration, kShortestInsertedSpan));
    return {start, duration, start + duration};
}

EditorAnnotation FramboltEditorView::defaultTextAnnotation(QPointF point, const QString& text) const
{
    const CaptionStyleSettings style = resolvedCaptionStyle(std::nullopt);
    const AnnotationResolvedTiming timing = defaultInsertedAnnotationTiming();
    EditorAnnotation a;
    a.id = QUuid::createUuid();
    a.tool = EditorTool::text;
    a.geometry = AnnotationGeometry::text({point.x(), point.y()}, text);
    writeDefaultTextLayoutFields(a, style);
    a.textBottomMargin = TextAnnotationDefaults::textBottomMargin;
    a.textBottomMarginAnchorRawValue = rawValue(TextAnnotationDefaults::textBottomMarginAnchor);
    a.startTime = timing.start;
    a.duration = timing.duration;
    return a;
}

std::optional<LiveFrameAnnotations> FramboltEditorView::liveFrameAnnotations() const
{
    const auto owner = m_tracker->editorStateUIOwnerScreenClipID();
    if (!owner)
        return std::nullopt;
    LiveFrameAnnotations live;
    live.ownerScreenClipID = *owner;
    for (const EditorAnnotation& annotation : m_state.annotations) {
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

void FramboltEditorView::pickOnCanvas(QPointF start, const QRectF& mediaRect,
                                      const QSizeF& stageSize)
{
    EditorPointerState& pointer = m_state.pointer;
    EditorSelection& selection = m_state.selection;
    const PreviewHitInputs inputs = previewHitInputs(stageSize, mediaRect);
    const auto clearDrag = [&pointer] {
        pointer.selectionOriginalGeometry.reset();
        pointer.selectionDragCurrent.reset();
        pointer.selectionLastPoint.reset();
    };
    // The camera tile wins over annotations drawn on it.
    const auto layer =
        frambolt::previewLayerSelectionTarget(start, mediaRect, std::nullopt, inputs);
    if (const auto* camera = layer ? std::get_if<selection::Camera>(&*layer) : nullptr) {
        frambolt::selectTimelineClip(*m_context, selection::Camera{camera->clipID}, false);
        clearDrag();
        return;
    }
    if (const auto picked = annotationAt(start, inputs)) {
        if (inputs.screenClipID) {
            frambolt::selectTimelineClip(
                *m_context, selection::Annotation{*inputs.screenClipID, *picked}, false);
        } else {
            selection.selectedScreenClipID.reset();
            selection.selectedCameraClipID.reset();
            selection.selectedAudioClipID.reset();
            selection.selectedAnnotationID = picked;
        }
        const EditorAnnotation* annotation = findAnnotation(m_state.annotations, *picked);
        if (!annotation) {
            pointer.selectionOriginalGeometry.reset();
            return;
        }
        const QPointF p = selectionPoint(start, annotation, mediaRect, stageSize);
        pointer.selectionDragStart = p;
        pointer.selectionLastPoint = p;
        pointer.selectionDragCurrent = p;
        pointer.selectionOriginalGeometry = annotation->geometry;
        m_state.inspector.annotationColor = annotation->color;
        if (const auto* text = annotation->geometry.asText())
            m_state.inspector.textAnnotationContent = text->value;
        if (annotation->tool == EditorTool::html)
            m_state.inspector.htmlAnnotationContent = annotation->htmlContent.value_or(
                AnnotationInspectorControls::defaultHTMLAnnotationContent());
        selection.isEditingSelectedText = false;
        selection.isAnnotationTextFieldFocused = false;
        selection.isHTMLAnnotationCodeFocused = false;
        return;
    }
    if (!mediaRect.contains(start)) {
        frambolt::selectTimelineClip(*m_context, std::nullopt, true);
        clearDrag();
        selection.isEditingSelectedText = false;
        selection.isAnnotationTextFieldFocused = false;
        selection.isHTMLAnnotationCodeFocused = false;
        return;
    }
    const QPointF p = normalizedPoint(start, mediaRect);
    pointer.selectionDragStart = p;
    pointer.selectionLastPoint = p;
    if (const auto* screen = layer ? std::get_if<selection::Screen>(&*layer) : nullptr) {
        frambolt::selectTimelineClip(*m_context, selection::Screen{screen->clipID}, false);
    } else {
        frambolt::selectTimelineClip(*m_context, std::nullopt, true);
        selection.isEditingSelectedText = false;
        selection.isAnnotationTextFieldFocused = false;
        selection.isHTMLAnnotationCodeFocused = false;
    }
    pointer.selectionOriginalGeometry.reset();
    pointer.selectionDragCurrent.reset();
    pointer.selectionSmartGuides.clear();
}

void FramboltEditorView::moveSelectionOnCanvas(QPointF location, const QRectF& mediaRect,
                                               const QSizeF& stageSize)
{
    EditorPointerState& pointer = m_state.pointer;
    const EditorAnnotation* annotation =
        m_state.selection.selectedAnnotationID
            ? findAnnotation(m_state.annotations, *m_state.selection.selectedAnnotationID)
            : nullptr;
    if (!annotation || !pointer.selectionDragStart || !pointer.selectionOriginalGeometry) {
        pointer.selectionSmartGuides.clear();
        return;
    }
    const QRectF stage(QPointF(0, 0), stageSize);
    const QPointF start = *pointer.selectionDragStart;
    const QPointF c = selectionPoint(location, annotation, mediaRect, stageSize);
    const QRectF reference = annotation->geometry.asText()
                                 ? textReferenceRect(*annotation, mediaRect, stage)
                                 : mediaRect;
    QPointF next = c;
    if (!(reference.width() > kMinimumReference && reference.height() > kMinimumReference)) {
        pointer.selectionSmartGuides.clear();
    } else {
        const bool centred = isCentredCaption(*annotation);
        double dx = centred ? 0 : c.x() - start.x();
        double dy = c.y() - start.y();
        const auto box = previewAnnotationBounds(
            *annotation, translatedGeometry(*pointer.selectionOriginalGeometry, {dx, dy}),
            mediaRect, stageSize);
        if (!box) {
            pointer.selectionSmartGuides.clear();
        } else {
            const PreviewSnap snap = previewSnapOffset(*box, reference);
            if (std::abs(snap.offset.width()) > kSnapApplied)
                dx += snap.offset.width() / reference.width();
            if (std::abs(snap.offset.height()) > kSnapApplied)
                dy += snap.offset.height() / reference.height();
            if (pointer.selectionSmartGuides != snap.guides)
                pointer.selectionSmartGuides = snap.guides;
            next = QPointF(std::clamp(centred ? start.x() : start.x() + dx, 0.0, 1.0),
                           std::clamp(start.y() + dy, 0.0, 1.0));
        }
    }
    if (!pointer.selectionLastPoint || distance(*pointer.selectionLastPoint, next) >= kDragStep) {
        pointer.selectionLastPoint = next;
        pointer.selectionDragCurrent = next;
    }
}

void FramboltEditorView::handleCanvasGestureChanged(QPointF start, QPointF location,
                                                    const QRectF& mediaRect,
                                                    const QSizeF& stageSize)
{
    ChangeScope scope(*this);
    AnnotationToolState& tools = m_state.tools;
    const QPointF q = normalizedPoint(location, mediaRect);
    switch (tools.activeTool) {
    case EditorTool::select:
        if (!m_state.pointer.selectionDragStart)
            pickOnCanvas(start, mediaRect, stageSize);
        else
            moveSelectionOnCanvas(location, mediaRect, stageSize);
        break;
    case EditorTool::draw:
        if (!mediaRect.contains(location) && tools.draftPath.empty())
            break;
        if (!tools.draftPath.empty() && distance(tools.draftPath.back(), q) < kStrokeStep)
            break;
        tools.draftPath.push_back(q);
        break;
    case EditorTool::rectangle:
    case EditorTool::html:
    case EditorTool::blur:
    case EditorTool::highlight:
        if (!mediaRect.contains(location) && !tools.draftRectStart)
            break;
        if (!tools.draftRectStart) {
            tools.draftRectStart = normalizedPoint(start, mediaRect);
            tools.draftRectLastPoint = tools.draftRectStart;
        }
        if (tools.draftRectLastPoint && distance(*tools.draftRectLastPoint, q) < kDragStep)
            break;
        tools.draftRectEnd = q;
        tools.draftRectLastPoint = q;
        break;
    case EditorTool::text: break;
    }
    emit stateChanged();
}

void FramboltEditorView::appendDrawnAnnotation(EditorAnnotation annotation)
{
    const QUuid id = annotation.id;
    commitLook([&](EditorLookEdit& edit) {
        edit.annotations().push_back(std::move(annotation));
        sortAnnotationsInTimelineOrder(edit.annotations());
    });
    m_state.selection.selectedAnnotationID = id;
    m_state.selection.isEditingSelectedText = false;
    m_state.selection.isAnnotationTextFieldFocused = false;
    m_state.selection.isHTMLAnnotationCodeFocused = false;
}

void FramboltEditorView::handleCanvasGestureEnded(QPointF start, QPointF location,
                                                  const QRectF& mediaRect, const QSizeF& stageSize)
{
    ChangeScope scope(*this);
    AnnotationToolState& tools = m_state.tools;
    EditorPointerState& pointer = m_state.pointer;
    const EditorTool tool = tools.activeTool;
    const auto newAnnotation = [&](AnnotationGeometry geometry) {
        const AnnotationResolvedTiming timing = defaultInsertedAnnotationTiming();
        EditorAnnotation a;
        a.id = QUuid::createUuid();
        a.tool = tool;
        a.geometry = std::move(geometry);
        a.color = m_state.inspector.annotationColor;
        if (tool == EditorTool::blur)
            a.color.alpha = 1;
        a.lineWidth = std::max(tools.annotationLineWidth, 0.0);
        if (tool == EditorTool::html)
            a.htmlContent = AnnotationInspectorControls::defaultHTMLAnnotationContent();
        a.startTime = timing.start;
        a.duration = timing.duration;
        return a;
    };
    if (tool == EditorTool::select) {
        if (!pointer.selectionDragStart)
            pickOnCanvas(start, mediaRect, stageSize);
        const EditorAnnotation* annotation =
            m_state.selection.selectedAnnotationID
                ? findAnnotation(m_state.annotations, *m_state.selection.selectedAnnotationID)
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
                const QUuid id = annotation->id;
                commitLook([&](EditorLookEdit& edit) {
                    auto& list = edit.annotations();
                    const auto it = std::ranges::find(list, id, &EditorAnnotation::id);
                    it->geometry = moved;
                    if (moved.asText())
                        it->textBottomAnchorNormalized.reset();
                });
            }
        }
        clearSelectionDragState(pointer);
    } else if (tool == EditorTool::draw) {
        const bool startedInside = mediaRect.contains(start);
        std::vector<QPointF> points = std::exchange(tools.draftPath, {});
        if (startedInside && points.size() >= 2) {
            std::vector<ZelPoint> path;
            for (QPointF p : points)
                path.push_back({p.x(), p.y()});
            appendDrawnAnnotation(newAnnotation(AnnotationGeometry::path(std::move(path))));
            tools.activeTool = EditorTool::select;
        }
    } else if (isRectTool(tool)) {
        const auto rect = draftRect(tools.draftRectStart, tools.draftRectEnd);
        tools.draftRectStart.reset();
        tools.draftRectEnd.reset();
        tools.draftRectLastPoint.reset();
        if (mediaRect.contains(start) && rect && rect->width() > kSmallestDrawnSide &&
            rect->height() > kSmallestDrawnSide) {
            EditorAnnotation a = newAnnotation(
                AnnotationGeometry::rect({rect->x(), rect->y(), rect->width(), rect->height()}));
            if (tool == EditorTool::html)
                m_state.inspector.htmlAnnotationContent = *a.htmlContent;
            appendDrawnAnnotation(std::move(a));
            tools.activeTool = EditorTool::select;
        }
        m_state.selection.isEditingSelectedText = false;
        m_state.selection.isAnnotationTextFieldFocused = false;
        m_state.selection.isHTMLAnnotationCodeFocused = false;
    } else if (tool == EditorTool::text) {
        const QString text = m_state.inspector.textAnnotationContent.trimmed();
        if (mediaRect.contains(location) && !text.isEmpty()) {
            EditorAnnotation a = defaultTextAnnotation(normalizedPoint(location, mediaRect), text);
            m_state.inspector.textAnnotationContent = text;
            m_state.inspector.annotationColor = a.color;
            tools.annotationLineWidth = a.lineWidth;
            appendDrawnAnnotation(std::move(a));
            tools.activeTool = EditorTool::select;
        }
    }
    emit stateChanged();
}

} // namespace frambolt
