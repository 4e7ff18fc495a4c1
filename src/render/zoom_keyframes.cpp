/*
 * Computes the zoom of a clip's media from its keyframes, for one moment or for a stretch to be
 * interpolated. Keyframes live on a reference timeline, which ScreenClipZoomReferenceTiming links
 * to clip time by an offset and a playback rate. The state lookup, the boundary list and the slice
 * each walk the normalized keyframes in order, carrying the end of the last movement into
 * movementOf. They must keep the same walk, or slices would not match single states. The easing
 * function here also serves the scene, layer and annotation transitions.
 */
#include "render/zoom_keyframes.h"

#include "core/finite_number.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kTimeTolerance = 0.0001;
constexpr double kMinimumDuration = 0.05;

double blend(double from, double to, double e)
{
    return from + (to - from) * e;
}

// Without blendAnchor the target anchor applies at once. The first keyframe uses this: no earlier
// keyframe supplies an anchor, and blending would make the picture drift from the default one
// while it zooms.
ResolvedMediaZoomState blendStates(const ResolvedMediaZoomState& from,
                                   const ResolvedMediaZoomState& to, double e, bool blendAnchor)
{
    ResolvedMediaZoomState out;
    out.scale = blend(from.scale, to.scale, e);
    out.anchor = blendAnchor ? QPointF(blend(from.anchor.x(), to.anchor.x(), e),
                                       blend(from.anchor.y(), to.anchor.y(), e))
                             : to.anchor;
    out.offsetX = blend(from.offsetX, to.offsetX, e);
    out.offsetY = blend(from.offsetY, to.offsetY, e);
    out.rotationXDegrees = blend(from.rotationXDegrees, to.rotationXDegrees, e);
    out.rotationYDegrees = blend(from.rotationYDegrees, to.rotationYDegrees, e);
    out.rotationZDegrees = blend(from.rotationZDegrees, to.rotationZDegrees, e);
    out.perspectiveAmount = blend(from.perspectiveAmount, to.perspectiveAmount, e);
    out.cameraAutoScale = blend(from.cameraAutoScale, to.cameraAutoScale, e);
    return out;
}

// Unknown names become linear here, whereas layer and annotation timings fall back to easeInOut.
ZoomAnimationTiming timingOrLinear(const QString& raw)
{
    return enumFromRawValue<ZoomAnimationTiming>(QStringView(raw))
        .value_or(ZoomAnimationTiming::linear);
}

// One movement of the keyframe walk: [start, end] on the reference timeline.
struct Movement {
    double start;
    double end;
};

// A keyframe's time is where its movement ends; the movement starts animationDuration earlier, but
// not before the previous one has ended. Keyframes at 2 and 3 with 1.5 s animations give a second
// movement of 2 to 3, not 1.5 to 3.
Movement movementOf(const ZelZoomKeyframe& k, double previousEnd, double duration)
{
    const double end = std::min(k.time, duration);
    return {std::max(previousEnd, end - k.animationDuration), end};
}

} // namespace

double transitionEasedProgress(double progress, ZoomAnimationTiming timing)
{
    double p = progress;
    // Written as a negated comparison so that NaN also becomes 0.
    if (!(p > 0))
        p = 0;
    else if (p > 1)
        p = 1;
    switch (timing) {
    case ZoomAnimationTiming::linear: return p;
    case ZoomAnimationTiming::easeIn: return p * p * p;
    case ZoomAnimationTiming::easeOut: return 1 - std::pow(1 - p, 3);
    case ZoomAnimationTiming::easeInOut:
    // wordByWord has no curve of its own and shares easeInOut.
    case ZoomAnimationTiming::wordByWord:
        // Both halves give 0.5 at p = 0.5, so the curve has no jump. At 0.25 the result is 0.0625.
        return p < 0.5 ? 4 * p * p * p : 1 - 0.5 * std::pow(2 - 2 * p, 3);
    // Four parabolas that meet at 1 on each breakpoint: at p = 1 / 2.75 the first gives 1 and the
    // second 0.25 + 0.75. Changing one constant alone opens a jump.
    case ZoomAnimationTiming::bounce: {
        constexpr double n = 7.5625;
        if (p < 1 / 2.75)
            return n * p * p;
        if (p < 2 / 2.75) {
            const double q = p - 1.5 / 2.75;
            return n * q * q + 0.75;
        }
        if (p < 2.5 / 2.75) {
            const double q = p - 2.25 / 2.75;
            return n * q * q + 0.9375;
        }
        const double q = p - 2.625 / 2.75;
        return n * q * q + 0.984375;
    }
    case ZoomAnimationTiming::spring:
        // The oscillation overshoots and is cut at 1: p = 0.2 gives about 1.15 before the clamp.
        return clampNumber(1 - std::exp(-8 * p) * std::cos(12 * p), 0, 1);
    }
    return p;
}

double ScreenClipZoomReferenceTiming::referenceTime(double clipLocalTime) const
{
    // With offset 2 and rate 2, local time 1.5 becomes 5, if the reference duration reaches that
    // far.
    return clampNumber(startOffset + std::max(clipLocalTime, 0.0) * playbackRate, 0, duration);
}

double ScreenClipZoomReferenceTiming::clipLocalTime(double referenceTime) const
{
    // Undoes referenceTime inside the clip; reference times before the offset all become 0. The
    // rate must not be zero, which zoomReferenceTiming ensures with its lower bound of 0.5.
    return std::max(referenceTime - startOffset, 0.0) / playbackRate;
}

ScreenClipZoomReferenceTiming zoomReferenceTiming(double clipDuration,
                                                  std::optional<double> zoomReferenceStartOffset,
                                                  std::optional<double> zoomReferenceDuration,
                                                  double zoomPlaybackRate)
{
    ScreenClipZoomReferenceTiming timing;
    // The clip's own duration is used only when no reference duration is given.
    timing.duration = std::max(
        zoomReferenceDuration.value_or(std::max(clipDuration, kMinimumDuration)), kMinimumDuration);
    // Leaves at least 0.05 s of reference time after the offset: a duration of 4 allows offsets up
    // to 3.95.
    timing.startOffset = std::min(std::max(zoomReferenceStartOffset.value_or(0.0), 0.0),
                                  std::max(timing.duration - kMinimumDuration, 0.0));
    timing.playbackRate =
        std::isnan(zoomPlaybackRate) ? 0.5 : clampNumber(zoomPlaybackRate, 0.5, 8);
    return timing;
}

ResolvedMediaZoomState zoomState(const ZelZoomKeyframe& keyframe, bool cameraAutoScalesDuringZoom)
{
    ResolvedMediaZoomState state;
    // 250 percent gives 2.5; values below 100 give 1 and values above 300 give 3.
    state.scale = keyframe.zoomPercent < 100 ? 1.0 : std::min(keyframe.zoomPercent, 300.0) / 100.0;
    state.anchor =
        QPointF(clampNumber(keyframe.anchorX, 0, 1), clampNumber(keyframe.anchorY, 0, 1));
    state.offsetX = keyframe.offsetX;
    state.offsetY = keyframe.offsetY;
    state.rotationXDegrees = keyframe.rotationXDegrees;
    state.rotationYDegrees = keyframe.rotationYDegrees;
    state.rotationZDegrees = keyframe.rotationZDegrees;
    state.perspectiveAmount = keyframe.perspectiveAmount;
    // The small margin keeps rounding near scale 1 from counting as a zoom.
    state.cameraAutoScale = cameraAutoScalesDuringZoom && state.scale > 1.0001 ? 0.7 : 1.0;
    return state;
}

std::vector<ZelZoomKeyframe>
replacingLegacyDefaultZoomKeyframes(std::vector<ZelZoomKeyframe> keyframes, double oldPercent,
                                    double newPercent)
{
    const double oldValue = oldPercent < 100 ? 100.0 : std::min(oldPercent, 300.0);
    const double newValue = clampNumber(newPercent, 100, 300);
    for (ZelZoomKeyframe& k : keyframes) {
        // Keyframes at 150 or at the old default are rewritten, others keep their value. With old
        // 200 and new 250, both 150 and 200 become 250 while 180 stays.
        if (std::abs(k.zoomPercent - 150) <= 0.001 || std::abs(k.zoomPercent - oldValue) <= 0.001)
            k.zoomPercent = newValue;
    }
    return keyframes;
}

ResolvedMediaZoomState resolvedMediaZoomState(const std::vector<ZelZoomKeyframe>& keyframes,
                                              double referenceTime, double referenceDuration,
                                              bool cameraAutoScalesDuringZoom)
{
    const double duration = std::max(referenceDuration, kMinimumDuration);
    const double t = referenceTime < 0 ? 0.0 : std::min(referenceTime, duration);
    const auto sorted = normalizedZoomKeyframes(keyframes, duration);
    // Starts as the default state, which is the result when there are no keyframes or the time
    // lies before the first movement.
    ResolvedMediaZoomState previous;
    double previousEnd = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const ZelZoomKeyframe& k = sorted[i];
        const Movement m = movementOf(k, previousEnd, duration);
        // Between two movements the zoom rests on the last target reached.
        if (t < m.start)
            return previous;
        const ResolvedMediaZoomState target = zoomState(k, cameraAutoScalesDuringZoom);
        if (t > m.end) {
            previous = target;
            previousEnd = m.end;
            continue;
        }
        const double span = m.end - m.start;
        // A near-instant movement jumps to its target instead of dividing by a tiny span.
        if (span <= kTimeTolerance)
            return target;
        // For a movement from 2 to 4, time 2.5 gives 0.25.
        const double p = clampNumber((t - m.start) / span, 0, 1);
        const double e = transitionEasedProgress(p, timingOrLinear(k.animationTimingRawValue));
        return blendStates(previous, target, e, i > 0);
    }
    return previous;
}

ResolvedMediaZoomState resolvedMediaZoomState(const ScreenClipZoomReferenceTiming& clip,
                                              const ZelEditorState& editorState,
                                              double clipLocalTime)
{
    return resolvedMediaZoomState(editorState.mediaZoomKeyframes, clip.referenceTime(clipLocalTime),
                                  clip.duration, editorState.cameraAutoScalesDuringZoom);
}

std::vector<double> zoomTimelineBoundaries(double clipDuration,
                                           const ScreenClipZoomReferenceTiming& clip,
                                           const ZelEditorState& editorState)
{
    const auto keyframes = normalizedZoomKeyframes(editorState.mediaZoomKeyframes, clip.duration);
    const double rate = std::max(clip.playbackRate, 0.0001);
    std::vector<double> times;
    double previousEnd = 0;
    for (const ZelZoomKeyframe& k : keyframes) {
        const Movement m = movementOf(k, previousEnd, clip.duration);
        for (double reference : {m.start, m.end}) {
            // Converts to clip time. A movement that ended before the clip's offset collapses to 0
            // and is dropped by the next test.
            const double local = std::max(reference - clip.startOffset, 0.0) / rate;
            if (local > kTimeTolerance && local < clipDuration - kTimeTolerance)
                times.push_back(local);
        }
        previousEnd = m.end;
    }
    std::sort(times.begin(), times.end());
    std::vector<double> kept;
    for (double t : times) {
        // Adjoining movements report their shared moment twice. Movements 1 to 2 and 2 to 3 with
        // offset 1 and rate 2 give 0, 0.5, 0.5 and 1; in a 2 s clip, 0.5 and 1 remain.
        if (kept.empty() || t - kept.back() > kTimeTolerance)
            kept.push_back(t);
    }
    return kept;
}

ZoomInterpolationSlice zoomInterpolationSlice(double clipDuration,
                                              const ScreenClipZoomReferenceTiming& clip,
                                              const ZelEditorState& editorState, double localStart,
                                              double localEnd)
{
    const double length = std::max(clipDuration, kMinimumDuration);
    const double a = clampNumber(localStart, 0, length);
    // An end before the start becomes an empty range rather than a reversed one.
    const double b = std::min(std::max(localEnd, a), length);
    const bool autoScale = editorState.cameraAutoScalesDuringZoom;
    const double rate = std::max(clip.playbackRate, 0.0001);

    ResolvedMediaZoomState previous;
    double previousEnd = 0;
    const auto keyframes = normalizedZoomKeyframes(editorState.mediaZoomKeyframes, clip.duration);
    for (std::size_t i = 0; i < keyframes.size(); ++i) {
        const ZelZoomKeyframe& k = keyframes[i];
        const Movement m = movementOf(k, previousEnd, clip.duration);
        const double la = std::max(m.start - clip.startOffset, 0.0) / rate;
        const double lb = std::max(m.end - clip.startOffset, 0.0) / rate;
        const ResolvedMediaZoomState target = zoomState(k, autoScale);
        // The first movement that overlaps the range is returned and later ones are ignored, so a
        // range should not span several; cutting at zoomTimelineBoundaries achieves that. The
        // tolerance stops a range that merely touches a movement from matching it.
        if (la + kTimeTolerance < b && a < lb - kTimeTolerance) {
            const double ra = clampNumber(clip.startOffset + rate * a, 0, clip.duration);
            const double rb = clampNumber(clip.startOffset + rate * b, 0, clip.duration);
            const double spanRef = std::max(m.end - m.start, kTimeTolerance);
            // For a movement from 2 to 4 with offset 1 and rate 2, the local range 0.75 to 1 maps
            // to 2.5 and 3, so progress starts at 0.25 and spans 0.25.
            const double pStart = clampNumber((ra - m.start) / spanRef, 0, 1);
            const double pEnd = std::min(std::max((rb - m.start) / spanRef, pStart), 1.0);
            // Both states belong to the whole movement, not to the range's ends. Progress is not
            // eased yet, so the timing name goes along with it.
            return {previous, target, pStart, pEnd - pStart, k.animationTimingRawValue, i > 0};
        }
        previous = target;
        previousEnd = m.end;
    }
    // No movement overlaps, so the zoom rests. Progress 1 with span 0 stays on the second state
    // under easeInOut.
    return {resolvedMediaZoomState(clip, editorState, a),
            resolvedMediaZoomState(clip, editorState, b),
            1,
            0,
            QStringLiteral("easeInOut"),
            false};
}

} // namespace frambolt
