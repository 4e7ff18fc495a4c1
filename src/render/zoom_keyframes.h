#pragma once

// Easing curves of every editor animation and the zoom of the main media over time: the zoom
// at a moment and the zoom movements that export planning cuts at, read from a look's
// keyframes as they are (the older single-zoom fields are converted when a project is loaded,
// see project/zoom_keyframe_migration.h, never here). The same functions serve the live
// preview, still-image export and video export.
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_editor_state.h"
#include "project/zel_zoom_keyframe.h"
#include "project/zoom_keyframe_migration.h"
#include "render/editor_options.h"

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

// Eased progress of p (clamped to 0…1) along the curve of `timing`.
double transitionEasedProgress(double progress, ZoomAnimationTiming timing);

// A clip's zoom reference timeline: keyframe times are seconds on it.
struct ScreenClipZoomReferenceTiming {
    double startOffset = 0;  // 0 … duration − 0.05
    double duration = 0.05;  // at least 0.05
    double playbackRate = 1; // 0.5 … 8

    // clamp(startOffset + max(t, 0) × rate, 0, duration)
    double referenceTime(double clipLocalTime) const;
    // max(r − startOffset, 0) / rate
    double clipLocalTime(double referenceTime) const;

    bool operator==(const ScreenClipZoomReferenceTiming&) const = default;
};

// The reference timing of a clip from its stored fields: the reference duration defaults to
// the clip's duration (each at least 0.05), the start offset to 0.
ScreenClipZoomReferenceTiming zoomReferenceTiming(double clipDuration,
                                                  std::optional<double> zoomReferenceStartOffset,
                                                  std::optional<double> zoomReferenceDuration,
                                                  double zoomPlaybackRate);

// The zoom of the media at one moment. Identity: scale 1, anchor centre, no pan, no
// rotation, perspective 0.5, camera scale 1.
struct ResolvedMediaZoomState {
    double scale = 1;         // 1 = 100 %
    QPointF anchor{0.5, 0.5}; // unit point of the media, y downwards
    double offsetX = 0;       // reference-stage points
    double offsetY = 0;
    double rotationXDegrees = 0;
    double rotationYDegrees = 0;
    double rotationZDegrees = 0;
    double perspectiveAmount = 0.5;
    double cameraAutoScale = 1; // camera picture-in-picture shrink while zoomed

    bool operator==(const ResolvedMediaZoomState&) const = default;
};

// The state a keyframe stands for.
ResolvedMediaZoomState zoomState(const ZelZoomKeyframe& keyframe, bool cameraAutoScalesDuringZoom);

// The zoom movement inside one time range of a clip: the part
// [progressStartNormalized, progressStartNormalized + progressSpanNormalized] of the
// movement from fromState to toState, before easing.
struct ZoomInterpolationSlice {
    ResolvedMediaZoomState fromState;
    ResolvedMediaZoomState toState;
    double progressStartNormalized = 1;
    double progressSpanNormalized = 0;
    QString timingRawValue = QStringLiteral("easeInOut");
    bool interpolatesAnchor = false;

    bool operator==(const ZoomInterpolationSlice&) const = default;
};

// Keyframes at 150 % or at the old default percent take the new default percent.
std::vector<ZelZoomKeyframe>
replacingLegacyDefaultZoomKeyframes(std::vector<ZelZoomKeyframe> keyframes, double oldPercent,
                                    double newPercent);

// The zoom at a reference time.
ResolvedMediaZoomState resolvedMediaZoomState(const std::vector<ZelZoomKeyframe>& keyframes,
                                              double referenceTime, double referenceDuration,
                                              bool cameraAutoScalesDuringZoom);

// The zoom of a clip at a clip-local time, from the look's keyframes.
ResolvedMediaZoomState resolvedMediaZoomState(const ScreenClipZoomReferenceTiming& clip,
                                              const ZelEditorState& editorState,
                                              double clipLocalTime);

// Clip-local times strictly inside the clip at which a movement of the look's keyframes
// starts or ends, ascending, closer values than 0.0001 s merged.
std::vector<double> zoomTimelineBoundaries(double clipDuration,
                                           const ScreenClipZoomReferenceTiming& clip,
                                           const ZelEditorState& editorState);

// The zoom movement overlapping the clip-local range [localStart, localEnd].
ZoomInterpolationSlice zoomInterpolationSlice(double clipDuration,
                                              const ScreenClipZoomReferenceTiming& clip,
                                              const ZelEditorState& editorState, double localStart,
                                              double localEnd);

} // namespace frambolt
