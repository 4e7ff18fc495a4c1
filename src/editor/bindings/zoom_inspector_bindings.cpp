/*
 * Turns the inspector's zoom controls into reads of the current editor state and edits of it.
 * Getters read the keyframe editor through zoom() and do not refresh its context. Edits run inside
 * commitLook, mostly by way of editZoom, which refreshes the zoom context before the change is
 * applied. The two anchor drag methods repeat that sequence themselves because they also touch the
 * drag preview held in the look state, which anchorGridInteractionPoint reads back. Bindings hold
 * a pointer to this object, so it must outlive every binding it hands out.
 */
#include "editor/bindings/zoom_inspector_bindings.h"

#include "editor/model/look/zoom_anchor_grid.h"
#include "editor/timeline/zoom_edit_context.h"
#include "editor/model/look/zoom_keyframe_editor.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"

#include <algorithm>

namespace frambolt {

ZoomInspectorBindings::ZoomInspectorBindings(BindingCommits& commits) : m_commits(commits) {}

// Returns a read-only reference into the live state, not a copy. Changes need the mutable editor
// that commitLook supplies through edit.zoom().
const ZoomKeyframeEditor& ZoomInspectorBindings::zoom() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.state().zoom;
}

std::optional<TimelineClip> ZoomInspectorBindings::selectedScreenClip() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_commits.editor().timelineContext().selectedScreenClip();
}

std::optional<ScreenClipZoomKeyframeModel>
ZoomInspectorBindings::selectedScreenClipZoomKeyframeModel() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ZoomKeyframeEditor& z = zoom();
    // The index is empty when no keyframe matches the selection, and the model then gets a null
    // keyframe. Both the index and the pointer are looked up afresh on each call, since an edit
    // can replace the keyframe list.
    const auto index = z.zoomKeyframeIndex(z.selectedKeyframeID());
    return screenClipZoomKeyframeModel(selectedScreenClip(),
                                       index ? &z.keyframes()[*index] : nullptr);
}

QPointF ZoomInspectorBindings::anchorGridInteractionPoint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<QPointF> preview = m_commits.state().look.mediaZoomAnchorDragPreview;
    const QPointF p = preview ? *preview : zoom().mediaZoomAnchorPoint();
    // A drag can leave the pad, so each axis is limited to the unit range: a point of (1.2, -0.1)
    // gives (1.0, 0.0).
    return {std::clamp(p.x(), 0.0, 1.0), std::clamp(p.y(), 0.0, 1.0)};
}

// Shared path for edits that need only the keyframe editor. The refresh has to come before the
// change, or the change would work from an outdated segment, playhead or selection. The callback
// is captured by reference, so it has to run before this call returns.
void ZoomInspectorBindings::editZoom(const std::function<void(ZoomKeyframeEditor&)>& change)
{
    EditorCommitPort& editor = m_commits.editor();
    editor.commitLook([&](EditorLookEdit& edit) {
        refreshZoomEditContext(editor.timelineContext());
        change(edit.zoom());
    });
}

void ZoomInspectorBindings::dragAnchor(const QPointF& location, const QRectF& grid)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorCommitPort& editor = m_commits.editor();
    editor.commitLook([&](EditorLookEdit& edit) {
        refreshZoomEditContext(editor.timelineContext());
        ZoomKeyframeEditor& z = edit.zoom();
        z.ensureMinimumZoomForAnchorInteraction();
        // The preview keeps the pointer's unsnapped position, while the anchor itself goes to the
        // grid below. When the location yields no normalized point, the preview falls back to the
        // anchor as it stands before this move's update.
        edit.look().mediaZoomAnchorDragPreview =
            zoom_anchor_grid::normalizedPoint(location, grid).value_or(z.mediaZoomAnchorPoint());
        z.updateZoomAnchorPoint(location, grid, zoom_anchor_grid::kGridSteps);
    });
}

void ZoomInspectorBindings::endAnchorDrag(const QPointF& location, const QRectF& grid)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorCommitPort& editor = m_commits.editor();
    editor.commitLook([&](EditorLookEdit& edit) {
        refreshZoomEditContext(editor.timelineContext());
        edit.zoom().ensureMinimumZoomForAnchorInteraction();
        // With the preview cleared, anchorGridInteractionPoint goes back to reporting the anchor.
        edit.look().mediaZoomAnchorDragPreview.reset();
        edit.zoom().updateZoomAnchorPoint(location, grid, zoom_anchor_grid::kGridSteps);
    });
}

void ZoomInspectorBindings::selectZoomKeyframe(const QUuid& keyframeID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorCommitPort& editor = m_commits.editor();
    editor.commitLook([&](EditorLookEdit&) {
        // Selection goes through the timeline context instead of edit.zoom(), which is why
        // editZoom is not used here.
        selectZoomKeyframeForInspector(editor.timelineContext(), keyframeID);
    });
}

void ZoomInspectorBindings::addZoomKeyframeAtCurrentTime()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    editZoom([](ZoomKeyframeEditor& z) {
        const MediaZoomWorkingState& w = z.working();
        // With a default of 150 and a working zoom of 100 the new keyframe gets 150; with a
        // working zoom of 220 it gets 220.
        z.appendZoomKeyframeAtCurrentTime(std::max(w.mediaZoomDefaultPercent, w.mediaZoomPercent),
                                          z.mediaZoomAnchorPoint());
    });
}

void ZoomInspectorBindings::removeSelectedZoomKeyframe()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    editZoom([](ZoomKeyframeEditor& z) {
        const std::optional<QUuid> selected = z.selectedKeyframeID();
        if (!selected)
            return;
        // Works on a copy and hands the whole list back, so the editor's own list is never altered
        // behind its back.
        std::vector<ZelZoomKeyframe> keyframes = z.keyframes();
        std::erase_if(keyframes, [&](const ZelZoomKeyframe& k) { return k.id == *selected; });
        z.replaceMediaZoomKeyframes(std::move(keyframes), std::nullopt, true);
    });
}

EditorBinding<double> ZoomInspectorBindings::zoomPercentBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return continuous<double>(
        [this] { return zoom().working().mediaZoomPercent; },
        [this](double value) {
            editZoom([value](ZoomKeyframeEditor& z) { z.applyZoomPercent(value); });
        });
}

EditorBinding<double> ZoomInspectorBindings::zoomTimeBinding(ScreenClipZoomKeyframeModel model)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return continuous<double>(
        [this, model] {
            // The getter follows the current selection and uses the captured model only when there
            // is none. The setter always passes the model captured when the binding was made, so
            // every step of a drag refers to the same starting keyframe data.
            const auto now = selectedScreenClipZoomKeyframeModel();
            return now ? now->localTime : model.localTime;
        },
        [this, model](double t) {
            editZoom([&](ZoomKeyframeEditor& z) { z.applyZoomKeyframeTime(model, t); });
        });
}

EditorBinding<double> ZoomInspectorBindings::animationDurationBinding(double maximum)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return continuous<double>(
        [this] {
            // Without a clip and keyframe model the row shows the working duration; otherwise
            // animationDurationValue derives it from the keyframe list, with the working duration
            // passed along.
            const auto model = selectedScreenClipZoomKeyframeModel();
            if (!model)
                return zoom().working().mediaZoomAnimationDuration;
            const ZoomKeyframeEditor& z = zoom();
            return animationDurationValue(*model, z.keyframes(),
                                          z.zoomKeyframeIndex(z.selectedKeyframeID()),
                                          z.working().mediaZoomAnimationDuration);
        },
        [this, maximum](double value) {
            // The same value again changes nothing, so commitLook records and saves nothing.
            editZoom([&](ZoomKeyframeEditor& z) { z.applyAnimationDuration(value, maximum); });
        });
}

EditorBinding<ZoomAnimationTiming> ZoomInspectorBindings::zoomAnimationTimingBinding()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Built directly instead of through continuous, because picking an easing is a single step and
    // not a drag.
    return {[this] { return zoom().working().mediaZoomAnimationTiming; },
            [this](ZoomAnimationTiming timing) {
                editZoom([timing](ZoomKeyframeEditor& z) { z.applyZoomAnimationTiming(timing); });
            }};
}

EditorBinding<double> ZoomInspectorBindings::presentationBinding(ZoomPresentationValue value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // This switch and the one in the setter must pair the same fields: a new enumerator needs a
    // case in both. Otherwise its row would read 0 and its writes would change nothing.
    const auto read = [this, value] {
        const MediaZoomWorkingState& w = zoom().working();
        switch (value) {
        case ZoomPresentationValue::offsetX: return w.mediaZoomOffsetX;
        case ZoomPresentationValue::offsetY: return w.mediaZoomOffsetY;
        case ZoomPresentationValue::rotationX: return w.mediaZoomRotationXDegrees;
        case ZoomPresentationValue::rotationY: return w.mediaZoomRotationYDegrees;
        case ZoomPresentationValue::rotationZ: return w.mediaZoomRotationZDegrees;
        case ZoomPresentationValue::perspective: return w.mediaZoomPerspectiveAmount;
        }
        return 0.0;
    };
    const auto write = [this, value](double v) {
        editZoom([value, v](ZoomKeyframeEditor& z) {
            switch (value) {
            case ZoomPresentationValue::offsetX: z.applyZoomOffsetX(v); break;
            case ZoomPresentationValue::offsetY: z.applyZoomOffsetY(v); break;
            case ZoomPresentationValue::rotationX: z.applyZoomRotationXDegrees(v); break;
            case ZoomPresentationValue::rotationY: z.applyZoomRotationYDegrees(v); break;
            case ZoomPresentationValue::rotationZ: z.applyZoomRotationZDegrees(v); break;
            case ZoomPresentationValue::perspective: z.applyZoomPerspectiveAmount(v); break;
            }
        });
    };
    return continuous<double>(read, write);
}

void ZoomInspectorBindings::applyZoomPerspectivePreset(ZoomPerspectivePreset preset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    editZoom([preset](ZoomKeyframeEditor& z) { z.applyZoomPerspectivePreset(preset); });
}

void ZoomInspectorBindings::resetSelectedZoomPerspectivePresentation()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // There is no selection check here; the keyframe editor decides what a reset does when nothing
    // is selected.
    editZoom([](ZoomKeyframeEditor& z) { z.resetSelectedZoomPerspectivePresentation(); });
}

} // namespace frambolt
