// Zoom keyframes that follow the pointer of a mouse trace.

#include "project/mouse_trace_zoom_service.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kShortestReferenceDuration = 2.05; // seconds; must be exceeded
constexpr double kMinimumDuration = 0.05;           // seconds
constexpr double kAnchorStep = 0.1;                 // seconds between anchor samples
constexpr double kZoomTimeTolerance = 0.0001;       // seconds
constexpr double kWindowLength = 1.0;               // seconds per re-anchoring decision
constexpr double kOldestWeight = 0.35;              // weight of a window's oldest entry
constexpr double kSignificantChange = 0.18;         // × the capture area's short side
constexpr double kMaximumAnimation = 0.8;           // seconds
constexpr double kMinimumAnimation = 0.05;          // seconds
constexpr double kNoReanchorBeforeEnd = 1.0;        // seconds before the zoom-out
constexpr double kZoomOutPercent = 100;

struct AnchorSample {
    double timeOffsetSeconds = 0;
    QPointF anchor;
};
using AnchorSeries = std::vector<AnchorSample>;

// Scales normalised differences to the capture area's units so that both axes count by their real
// length. In a 1600 by 900 area, a move of 0.1 on both axes is 160 and 90, about 184 in all. The
// floor of 1 keeps a zero-sized side from hiding movement.
double distance(const QPointF& a, const QPointF& b, const MouseTraceScreenRect& area)
{
    const double width = std::max(std::abs(area.width), 1.0);
    const double height = std::max(std::abs(area.height), 1.0);
    return std::hypot((b.x() - a.x()) * width, (b.y() - a.y()) * height);
}

QPointF clampedAnchor(const QPointF& p)
{
    return {std::clamp(p.x(), 0.0, 1.0), std::clamp(p.y(), 0.0, 1.0)};
}

// In a 1600 by 900 area the threshold is 0.18 × 900 = 162. A horizontal move of 0.10 (160) is
// ignored, and one of 0.11 (176) counts.
bool isSignificantAnchorChange(const QPointF& from, const QPointF& to,
                               const MouseTraceScreenRect& area)
{
    const double shortSide =
        std::min(std::max(std::abs(area.width), 1.0), std::max(std::abs(area.height), 1.0));
    return distance(from, to, area) >= kSignificantChange * shortSide;
}

// A weighted moving average over up to five neighbours with weights 1, 2, 3, 2, 1. Times stay as
// they are, and fewer than three entries are returned unsmoothed.
AnchorSeries smoothedZoomAnchorSamples(const AnchorSeries& series)
{
    if (series.size() < 3)
        return series;
    AnchorSeries out = series;
    const auto n = static_cast<std::ptrdiff_t>(series.size());
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        double weightSum = 0;
        QPointF sum;
        // The indices are signed so that i - 2 can go below zero before it is limited to the first
        // entry.
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i - 2);
             j <= std::min<std::ptrdiff_t>(n - 1, i + 2); ++j) {
            const double weight = 3.0 - static_cast<double>(std::abs(j - i));
            // Reads from the input and not from the output, so values already smoothed do not feed
            // into later ones.
            sum += weight * series[static_cast<std::size_t>(j)].anchor;
            weightSum += weight;
        }
        // Dividing by the weights actually used keeps the ends unbiased: the first entry of a long
        // series uses 3, 2, 1 and divides by 6. In the middle, x values 0, 0, 0.9, 0, 0 give 2.7 /
        // 9 = 0.3.
        out[static_cast<std::size_t>(i)].anchor = sum / weightSum;
    }
    return out;
}

// Turns the raw samples into an evenly spaced series of pointer positions: picks a track,
// resamples it, falls back to the samples themselves if that yields nothing, then drops non-finite
// points, clamps and smooths. An empty result means there is nothing to zoom on.
AnchorSeries usableZoomAnchorSamples(const MouseTraceFile& file, double maximumDuration)
{
    const bool useCursorTrack = file.cursorSamples && !file.cursorSamples->empty();
    const std::vector<MouseTraceSample>& rawTrack =
        useCursorTrack ? *file.cursorSamples : file.samples;
    // The interval must belong to the track chosen above, because the interpolation receives both
    // together.
    const double interval = useCursorTrack ? file.cursorSampleIntervalSeconds.value_or(
                                                 MouseTraceFile::defaultCursorSampleIntervalSeconds)
                                           : file.sampleIntervalSeconds;
    const double duration = std::min(file.recordedDurationSeconds, maximumDuration);
    const auto track = MouseTraceZoomService::normalizedSamples(rawTrack, duration);
    if (track.empty())
        return {};
    const MouseTraceScreenRect& area = file.captureAreaOnScreen;

    AnchorSeries series;
    if (duration - kZoomTimeTolerance > 0) {
        // The end point is added separately after the loop, so the series can reach the exact
        // duration: 2.35 s gives 0, 0.1 … 2.3 and then 2.35. The tolerance stops rounding in the
        // repeated addition from adding a step that all but coincides with the end.
        for (double t = 0; t < duration - kZoomTimeTolerance; t += kAnchorStep) {
            if (const auto point =
                    MouseTraceZoomService::interpolatedCursorPoint(track, t, area, interval))
                series.push_back({t, *point});
        }
    }
    if (const auto point =
            MouseTraceZoomService::interpolatedCursorPoint(track, duration, area, interval))
        series.push_back({duration, *point});

    if (series.empty()) {
        // No sample was usable in time: take the samples' own positions, inside or not.
        for (const MouseTraceSample& sample : track) {
            const auto resolved = MouseTraceZoomService::resolvedSample(sample, area);
            if (!resolved)
                continue;
            // Both coordinates can be read directly because a resolved sample has them filled.
            const AnchorSample entry{sample.timeOffsetSeconds,
                                     QPointF(*resolved->normalizedX, *resolved->normalizedY)};
            // Of entries at practically the same time the later one wins, so the series does not
            // hold two positions for one moment.
            if (!series.empty() && std::abs(entry.timeOffsetSeconds -
                                            series.back().timeOffsetSeconds) <= kZoomTimeTolerance)
                series.back() = entry;
            else
                series.push_back(entry);
        }
    }

    AnchorSeries finite;
    finite.reserve(series.size());
    for (const AnchorSample& entry : series) {
        // Must come before clamping, which would turn an infinite coordinate into a plausible edge
        // position and let NaN through into the average.
        if (std::isfinite(entry.anchor.x()) && std::isfinite(entry.anchor.y()))
            finite.push_back({entry.timeOffsetSeconds, clampedAnchor(entry.anchor)});
    }
    return smoothedZoomAnchorSamples(finite);
}

// Decides whether one window of entries justifies a new centre. The position returned is the
// weighted mean, while the time is that of the entry lying closest to this mean, so the two need
// not come from the same sample.
std::optional<AnchorSample> autoZoomDecision(const AnchorSeries& window, const QPointF& lastAnchor,
                                             const MouseTraceScreenRect& area)
{
    if (window.empty())
        return std::nullopt;
    const std::size_t n = window.size();
    double weightSum = 0;
    QPointF sum;
    for (std::size_t i = 0; i < n; ++i) {
        // Newer entries weigh more: three entries get 0.35, 0.675 and 1. A single entry is handled
        // apart because n - 1 would be a division by zero.
        const double weight = n == 1
                                  ? 1.0
                                  : kOldestWeight + (1.0 - kOldestWeight) * static_cast<double>(i) /
                                                        static_cast<double>(n - 1);
        sum += weight * window[i].anchor;
        weightSum += weight;
    }
    if (weightSum <= kZoomTimeTolerance)
        return std::nullopt;
    QPointF mean = sum / weightSum;
    // std::clamp() does not remove NaN, so it is replaced by 0 explicitly.
    mean = QPointF(std::isnan(mean.x()) ? 0.0 : std::clamp(mean.x(), 0.0, 1.0),
                   std::isnan(mean.y()) ? 0.0 : std::clamp(mean.y(), 0.0, 1.0));
    // Measured from the anchor of the last keyframe and not from the previous window, so a slow
    // drift adds up until it crosses the threshold.
    if (!isSignificantAnchorChange(lastAnchor, mean, area))
        return std::nullopt;

    double bestTime = window.front().timeOffsetSeconds;
    double bestDistance = distance(window.front().anchor, mean, area);
    for (std::size_t i = 1; i < n; ++i) {
        const double d = distance(window[i].anchor, mean, area);
        // Distances within the tolerance count as equal, and the later entry then gives the time.
        if (d < bestDistance - kZoomTimeTolerance) {
            bestTime = window[i].timeOffsetSeconds;
            bestDistance = d;
        } else if (std::abs(d - bestDistance) <= kZoomTimeTolerance &&
                   window[i].timeOffsetSeconds > bestTime) {
            bestTime = window[i].timeOffsetSeconds;
        }
    }
    return AnchorSample{bestTime, mean};
}

// The zoom-in, the re-centring steps and the zoom-out are all built here and differ only in time,
// zoom, anchor and animation length.
ZelZoomKeyframe makeKeyframe(double time, double zoomPercent, const QPointF& anchor,
                             double animationDuration)
{
    ZelZoomKeyframe keyframe; // fresh id, zero offsets and rotations, perspective 0.5
    keyframe.id = QUuid::createUuid();
    keyframe.time = std::max(time, 0.0);
    keyframe.zoomPercent = zoomPercent;
    keyframe.anchorX = std::clamp(anchor.x(), 0.0, 1.0);
    keyframe.anchorY = std::clamp(anchor.y(), 0.0, 1.0);
    keyframe.animationDuration = animationDuration;
    keyframe.animationTimingRawValue = QStringLiteral("easeInOut");
    keyframe.offsetX = 0;
    keyframe.offsetY = 0;
    keyframe.rotationXDegrees = 0;
    keyframe.rotationYDegrees = 0;
    keyframe.rotationZDegrees = 0;
    keyframe.perspectiveAmount = 0.5;
    return keyframe;
}

} // namespace

// Places the zoom-in first, then walks over the time up to shortly before the zoom-out in windows
// that may each add one keyframe, and finally appends the zoom-out. lastTime and lastAnchor carry
// the latest keyframe from one step to the next.
std::expected<MouseTraceZoomImportResult, MouseTraceZoomServiceError>
MouseTraceZoomService::zoomImportResult(const MouseTraceFile& file, double referenceDuration,
                                        double zoomPercent, double zoomInDelay,
                                        double zoomOutLeadTime)
{
    using Code = MouseTraceZoomServiceError::Code;
    const double clipDuration = std::max(referenceDuration, kMinimumDuration);
    // Written as a negated comparison so that a NaN duration is rejected too. Exactly 2.05 s is
    // still too short.
    if (!(clipDuration > kShortestReferenceDuration))
        return std::unexpected(MouseTraceZoomServiceError{Code::recordingTooShort, 0, {}});
    const AnchorSeries anchors = usableZoomAnchorSamples(file, clipDuration);
    if (anchors.empty())
        return std::unexpected(MouseTraceZoomServiceError{Code::noUsableSamples, 0, {}});

    // If every anchor lies before the delay, the last known position is used. The tolerance
    // accepts an anchor that rounding put just before the delay, and the maximum below then keeps
    // the keyframe from starting early.
    const auto first = std::find_if(anchors.begin(), anchors.end(), [&](const AnchorSample& a) {
        return a.timeOffsetSeconds >= zoomInDelay - kZoomTimeTolerance;
    });
    const AnchorSample& zoomInAnchor = first != anchors.end() ? *first : anchors.back();
    const double zoomInTime = std::max(zoomInDelay, zoomInAnchor.timeOffsetSeconds);
    if (zoomInTime >= clipDuration - kMinimumDuration)
        return std::unexpected(MouseTraceZoomServiceError{Code::recordingTooShort, 0, {}});
    const double zoom = std::clamp(zoomPercent, 100.0, 300.0);
    const MouseTraceScreenRect& area = file.captureAreaOnScreen;

    MouseTraceZoomImportResult result;
    // The animation is no longer than the time before the keyframe: a zoom-in at 0.3 s gets 0.3 s,
    // one at 2 s gets 0.8 s, and one at 0 gets none.
    result.keyframes.push_back(
        makeKeyframe(zoomInTime, zoom, zoomInAnchor.anchor,
                     std::max(std::min(zoomInTime, kMaximumAnimation), 0.0)));

    // The lead is capped so that the zoom-out cannot come before the zoom-in. For a 10 s clip with
    // the zoom-in at 1 s, a lead of 2 gives 8 and re-centring ends at 7. A lead of 20 is cut to 9,
    // which gives 1 and leaves no room for re-centring.
    const double zoomOut =
        std::max(clipDuration - std::min(zoomOutLeadTime, clipDuration - zoomInTime), 0.0);
    const double lastReanchor = std::max(zoomOut - kNoReanchorBeforeEnd, zoomInTime);

    double lastTime = zoomInTime;
    QPointF lastAnchor = zoomInAnchor.anchor;
    if (zoomInTime < lastReanchor - kZoomTimeTolerance) {
        for (double windowStart = zoomInTime;;) {
            const double windowEnd = std::min(windowStart + kWindowLength, lastReanchor);
            AnchorSeries window;
            for (const AnchorSample& entry : anchors) {
                // A window leaves out its start and includes its end, so an entry on a boundary
                // belongs to one window only and the zoom-in anchor is not judged again. From 1.0
                // to 3.5 the windows end at 2, 3 and 3.5.
                if (entry.timeOffsetSeconds > windowStart + kZoomTimeTolerance &&
                    entry.timeOffsetSeconds <= windowEnd + kZoomTimeTolerance)
                    window.push_back(entry);
            }
            if (const auto decision = autoZoomDecision(window, lastAnchor, area)) {
                // The tolerance lets an entry lie slightly past the limit, so its time is pulled
                // back into range.
                const double time =
                    std::min(std::max(decision->timeOffsetSeconds, windowStart), lastReanchor);
                result.keyframes.push_back(makeKeyframe(
                    time, zoom, decision->anchor,
                    std::clamp(time - lastTime, kMinimumAnimation, kMaximumAnimation)));
                lastTime = time;
                lastAnchor = decision->anchor;
            }
            // The last window is cut off at lastReanchor, which makes this condition end the loop.
            if (!(windowEnd < lastReanchor - kZoomTimeTolerance))
                break;
            windowStart = windowEnd;
        }
    }

    // Holds the last position for a second where the clip allows it. With a 3 s clip, a zoom-in at
    // 2.5 s and a lead of 1 s, zoomOut is 2.5, the hold asks for 3.5 and the clip end limits it to
    // 3.
    const double endTime = std::min(std::max(lastTime + 1.0, zoomOut), clipDuration);
    // Reuses the last anchor so that the centre does not shift while zooming out.
    result.keyframes.push_back(
        makeKeyframe(endTime, kZoomOutPercent, lastAnchor,
                     std::clamp(endTime - lastTime, kMinimumAnimation, kMaximumAnimation)));
    result.recommendedSelectionID = result.keyframes.front().id;
    return result;
}

} // namespace frambolt
