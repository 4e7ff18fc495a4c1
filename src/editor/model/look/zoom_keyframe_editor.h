#pragma once

// Editing the zoom keyframes of one screen segment. The editor keeps a working copy of the
// zoom values; every edit clamps the value into the working copy, copies it into the selected
// keyframe, and hands the list to replaceMediaZoomKeyframes(), which normalises it, picks the
// selection and reloads the working copy. An edit away from neutral with nothing selected
// first reuses a keyframe near the playhead or creates the segment's first one.
//
// Thread contract: main thread only. No undo entry is pushed and nothing is saved here.

#include "editor/model/look/zoom_keyframe_timing.h"
#include "editor/model/look/zoom_perspective_pose.h"
#include "project/zel_zoom_keyframe.h"
#include "render/editor_options.h"
#include "render/zoom_keyframes.h"

#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <optional>
#include <vector>

namespace frambolt {

// The working copy of the zoom inspector.
struct MediaZoomWorkingState {
    double mediaZoomPercent = 100;
    QPointF mediaZoomAnchorNormalized{0.5, 0.5};
    double mediaZoomAnimationDuration = 0.8; // seconds of the clip as played
    ZoomAnimationTiming mediaZoomAnimationTiming = ZoomAnimationTiming::easeInOut;
    double mediaZoomOffsetX = 0;
    double mediaZoomOffsetY = 0;
    double mediaZoomRotationXDegrees = 0;
    double mediaZoomRotationYDegrees = 0;
    double mediaZoomRotationZDegrees = 0;
    double mediaZoomPerspectiveAmount = 0.5;
    bool cameraAutoScalesDuringZoom = true;
    double mediaZoomDefaultPercent = 150;

    bool operator==(const MediaZoomWorkingState&) const = default;
};

// The screen clip whose keyframes are edited, as far as these operations need it.
struct ZoomEditClip {
    double startTime = 0;
    double duration = 0;
    ScreenClipZoomReferenceTiming timing;
    bool isSelected = false; // the user's selected clip rather than the one at the playhead
};

class ZoomKeyframeEditor {
public:
    // Largest clip-local distance (s) at which a keyframe is reused or auto-selected.
    static constexpr double zoomAutoSelectionMaximumDistance = 2.0;

    // What the surrounding editor currently shows; set before each operation.
    void setEditedClip(std::optional<ZoomEditClip> clip) { m_clip = clip; }
    void setPlaybackTime(double seconds) { m_playbackTime = seconds; }

    const MediaZoomWorkingState& working() const { return m_working; }
    const std::vector<ZelZoomKeyframe>& keyframes() const { return m_keyframes; }
    std::optional<QUuid> selectedKeyframeID() const { return m_selectedID; }

    ResolvedMediaZoomState currentMediaZoomState() const;
    std::optional<std::size_t> zoomKeyframeIndex(std::optional<QUuid> id) const;
    std::optional<QUuid>
    preferredSelectedZoomKeyframeID(const std::vector<ZelZoomKeyframe>& keyframes,
                                    const std::optional<ZoomEditClip>& clip,
                                    std::optional<double> maximumDistance) const;

    void replaceMediaZoomKeyframes(std::vector<ZelZoomKeyframe> keyframes,
                                   std::optional<QUuid> selectedID,
                                   bool preserveAnchorWhenNoSelection);
    std::optional<QUuid> ensureZoomKeyframeExists(double defaultZoomPercent,
                                                  std::optional<QPointF> defaultAnchor,
                                                  std::optional<double> maximumReuseDistance);
    std::optional<QUuid> appendZoomKeyframeAtCurrentTime(double defaultZoomPercent,
                                                         std::optional<QPointF> defaultAnchor);
    void ensureZoomKeyframeExistsForPresentationIfNeeded(bool hasStoredValues);

    void applyZoomPercent(double value);
    void applyZoomOffsetX(double value);
    void applyZoomOffsetY(double value);
    void applyZoomRotationXDegrees(double value);
    void applyZoomRotationYDegrees(double value);
    void applyZoomRotationZDegrees(double value);
    void applyZoomPerspectiveAmount(double value);
    void applyMediaZoomDefaultPercent(double value);
    void setCameraAutoScalesDuringZoom(bool on) { m_working.cameraAutoScalesDuringZoom = on; }
    // Working values the inspector sets directly (anchor picker, duration, timing).
    void setWorkingAnchor(QPointF anchor) { m_working.mediaZoomAnchorNormalized = anchor; }
    void setWorkingAnimation(double duration, ZoomAnimationTiming timing);

    // Takes a stored look's zoom as it is: working copy, keyframes and selection, no checks.
    void loadState(const MediaZoomWorkingState& working, std::vector<ZelZoomKeyframe> keyframes,
                   std::optional<QUuid> selectedID)
    {
        m_working = working;
        m_keyframes = std::move(keyframes);
        m_selectedID = selectedID;
    }

    // Loads the selected keyframe into the working copy, or the neutral values.
    void syncZoomInspectorStateFromSelection(bool preserveAnchorWhenNoSelection);

    // --- the zoom inspector's rows ---

    // The working anchor, each coordinate clamped to 0…1.
    QPointF mediaZoomAnchorPoint() const { return workingAnchor(); }
    // The anchor pad moves the anchor of a keyframe: with none selected, one is added at the
    // playhead with the larger of the default and the working zoom.
    void ensureMinimumZoomForAnchorInteraction();
    // The pad's location in `rect` snapped to a grid of `gridSteps` steps becomes the working
    // anchor and the selected keyframe's (one is added first when none is selected).
    void updateZoomAnchorPoint(const QPointF& location, const QRectF& rect, int gridSteps);
    // "Zoom time": the selected keyframe moves to the clip-local time `t` of the model the row
    // was drawn with; nothing when the model's keyframe is no longer the selected one.
    void applyZoomKeyframeTime(const ScreenClipZoomKeyframeModel& model, double t);
    // "Animation duration" in timeline seconds, limited to 0 … `bound`; stored on the selected
    // keyframe as zoom time (times the selected clip's rate). False, with nothing written,
    // when it is within 0.0001 s of the working duration.
    bool applyAnimationDuration(double value, double bound);
    // The easing of the next keyframe, and of the selected one.
    void applyZoomAnimationTiming(ZoomAnimationTiming timing);
    // A named pose: offsets 0 and the pose's rotations and perspective, in the working copy
    // and the selected keyframe; any pose but flat first reuses a keyframe near the playhead
    // or adds one there. Zoom, anchor, time and easing stay.
    void applyZoomPerspectivePreset(ZoomPerspectivePreset preset);
    // The neutral pose in the working copy and the selected keyframe; never adds a keyframe.
    void resetSelectedZoomPerspectivePresentation();

private:
    bool selectedClipIsEdited() const { return m_clip && m_clip->isSelected; }
    void writePose(const ZoomPerspectivePose& pose);
    enum class PresentationField { offsetX, offsetY, rotationX, rotationY, rotationZ, perspective };
    void applyPresentation(PresentationField field, double value);
    const ZelZoomKeyframe* selectedKeyframe() const;
    ZelZoomKeyframe* selectedKeyframe();
    QPointF workingAnchor() const;
    double clipLocalPlayhead(const ZoomEditClip& clip) const;

    MediaZoomWorkingState m_working;
    std::vector<ZelZoomKeyframe> m_keyframes;
    std::optional<QUuid> m_selectedID;
    std::optional<ZoomEditClip> m_clip;
    double m_playbackTime = 0;
};

} // namespace frambolt
