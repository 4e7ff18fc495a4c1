#pragma once

// Editing the zoom keyframes of one screen segment. The editor keeps a working copy of the
// zoom values; every edit clamps the value into the working copy, copies it into the selected
// keyframe, and hands the list to replaceMediaZoomKeyframes(), which normalises it, picks the
// selection and reloads the working copy. An edit away from neutral with nothing selected
// first reuses a keyframe near the playhead or creates the segment's first one.
//
// Thread contract: main thread only. No undo entry is pushed and nothing is saved here.

#include "project/zel_zoom_keyframe.h"
#include "render/zoom_keyframes.h"

#include <QPointF>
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

private:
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
