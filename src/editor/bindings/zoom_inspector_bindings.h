#pragma once

// The zoom tab's commands over the keyframes of the segment the editor shows: the anchor pad,
// the keyframe chips, the "Zoom" slider, the zoom time, animation duration and easing rows and
// the presentation rows with their poses.
//
// Each change goes through commitLook, so it is stored on the segment, recorded for undo and
// saved; a value that changes nothing records and saves nothing. A slider or pad drag is one
// gesture (see EditorBinding): its changes show at once and land as one undo step and one save
// when it ends. Every command first points the keyframe editor at the segment, playhead and
// selection as they stand.
//
// Thread contract: main thread only.

#include "editor/bindings/binding_commits.h"
#include "editor/model/look/zoom_keyframe_timing.h"
#include "render/editor_options.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

namespace frambolt {

class ZoomKeyframeEditor;

// The presentation values the sliders of the zoom tab write.
enum class ZoomPresentationValue { offsetX, offsetY, rotationX, rotationY, rotationZ, perspective };

class ZoomInspectorBindings {
public:
    explicit ZoomInspectorBindings(BindingCommits& commits);

    const ZoomKeyframeEditor& zoom() const;
    // The selected clip of the screen track, if any.
    std::optional<TimelineClip> selectedScreenClip() const;
    // The time rows' model: none without a selected screen clip or a selected keyframe.
    std::optional<ScreenClipZoomKeyframeModel> selectedScreenClipZoomKeyframeModel() const;
    // Where the pad's dots are lit around: the pointer during a drag, else the anchor.
    QPointF anchorGridInteractionPoint() const;

    // --- anchor pad (locations in the pad's grid rectangle) ---
    // A move of the pointer while the button is down (the press counts): a keyframe is made
    // sure of, the pointer shown, the anchor snapped to the grid.
    void dragAnchor(const QPointF& location, const QRectF& grid);
    // The release: the pointer no longer shown, the anchor snapped once more.
    void endAnchorDrag(const QPointF& location, const QRectF& grid);

    // --- keyframe list ---
    // A chip: selects its keyframe and loads it into the working values. The playhead stays.
    void selectZoomKeyframe(const QUuid& keyframeID);
    // "Add Zoom": a keyframe at the playhead with the larger of the default and working zoom
    // and the working anchor, selected.
    void addZoomKeyframeAtCurrentTime();
    // The trash button: the keyframe near the playhead is selected next, else none (the anchor
    // stays where it was).
    void removeSelectedZoomKeyframe();

    // --- rows ---
    EditorBinding<double> zoomPercentBinding(); // 100 … 300
    EditorBinding<double> zoomTimeBinding(ScreenClipZoomKeyframeModel model);
    // Writes are limited to 0 … `maximum` (the row's upper end when it was drawn).
    EditorBinding<double> animationDurationBinding(double maximum);
    // Without a selected keyframe the choice is the next keyframe's easing only.
    EditorBinding<ZoomAnimationTiming> zoomAnimationTimingBinding();
    // Offsets −800…800, tilt and turn −70…70, roll −45…45, perspective 0…1; leaving the
    // neutral pose with nothing selected reuses a keyframe near the playhead or adds one.
    EditorBinding<double> presentationBinding(ZoomPresentationValue value);
    void applyZoomPerspectivePreset(ZoomPerspectivePreset preset);
    void resetSelectedZoomPerspectivePresentation();

private:
    void editZoom(const std::function<void(ZoomKeyframeEditor&)>& change);
    template <class T>
    EditorBinding<T> continuous(std::function<T()> get, std::function<void(T)> set)
    {
        return m_commits.continuous(EditorBinding<T>{std::move(get), std::move(set)});
    }

    BindingCommits& m_commits;
};

} // namespace frambolt
