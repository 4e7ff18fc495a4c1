#include "render/frame/frame_request.h"

#include "render/frame/media_window_geometry.h"
#include "render/zoom_projection.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kLayerMotionBlurRadius = 6; // at a 1080 stage
constexpr double kCursorMotionBlurShare = 0.72;

ScreenClipZoomReferenceTiming referenceTiming(const FrameClipTiming& clip)
{
    return zoomReferenceTiming(clip.duration, clip.zoomReferenceStartOffset,
                               clip.zoomReferenceDuration, clip.zoomPlaybackRate);
}

TransitionVisualState layerTransition(const FrameClipTiming& clip, const ZelEditorState& look,
                                      double time)
{
    return transitionRenderState(resolvedLayerTransitionModel(clip.startTime, clip.duration, look,
                                                              clip.suppressIntro,
                                                              clip.suppressOutro),
                                 time);
}

// The zoom of a look at a clip-local time. The look's keyframes are drawn as they are: the
// older single zoom was turned into keyframes once, when the snapshot was built.
struct ZoomTrack {
    ScreenClipZoomReferenceTiming timing;
    const ZelEditorState& look;

    ZoomTrack(const FrameClipTiming& clip, const ZelEditorState& look)
        : timing(referenceTiming(clip)), look(look)
    {
    }
    ResolvedMediaZoomState at(double clipLocalTime) const
    {
        return resolvedMediaZoomState(look.mediaZoomKeyframes, timing.referenceTime(clipLocalTime),
                                      timing.duration, look.cameraAutoScalesDuringZoom);
    }
};

QRectF transitioned(const QRectF& rect, const TransitionVisualState& v)
{
    const QPointF c = rect.center();
    QRectF scaled(0, 0, rect.width() * v.scale, rect.height() * v.scale);
    scaled.moveCenter(c);
    return scaled.translated(v.horizontalOffset, v.verticalOffset);
}

} // namespace

ResolvedMediaZoomState frameZoomState(const FrameRequest& request)
{
    if (!request.clip)
        return {};
    const FrameClipTiming& clip = *request.clip;
    const double local = std::clamp(request.resolvedSceneTime() - clip.startTime, 0.0,
                                    std::max(clip.duration, 0.05));
    return ZoomTrack(clip, request.look).at(local);
}

QRectF zoomedWindowRect(const QRectF& windowRect, const ResolvedMediaZoomState& zoom,
                        const QSizeF& pan)
{
    return anchoredScaledRect(windowRect, zoom.scale, zoom.anchor)
        .translated(pan.width(), pan.height());
}

MotionBlurDescriptor mainWindowMotionBlurDescriptor(const QRectF& frame, const QSizeF& stageSize,
                                                    const FrameClipTiming& clip,
                                                    const ZelEditorState& look, double time)
{
    if (!look.layerMotionBlurEnabled)
        return {};
    const double a = clip.startTime;
    const double d = std::max(clip.duration, 0.05);
    const double z = a + d - 0.0001;
    const double lo = std::min(z, a);
    const double hi = std::max(z, lo);
    const double t = std::clamp(time, lo, hi);
    std::vector<double> times;
    if (hi - lo > 0.0001) {
        for (int j = 0; j < 5; ++j) {
            const double s = std::clamp(t + (j * 0.25 - 0.5) * 0.1, lo, hi);
            if (times.empty() || std::abs(s - times.back()) > 0.0001)
                times.push_back(s);
        }
    }
    if (times.size() <= 1)
        return {};
    const ZoomTrack track(clip, look);
    std::vector<QRectF> rects;
    for (const double s : times) {
        const ResolvedMediaZoomState zoom = track.at(std::clamp(s - a, 0.0, d));
        const QRectF rect =
            zoomedWindowRect(frame, zoom, zoomPresentationOffset(zoom, stageSize, 1));
        rects.push_back(transitioned(rect, layerTransition(clip, look, s)));
    }
    const ResolvedMediaZoomState zoom0 = track.at(std::min(d, std::max(time - a, 0.0)));
    const TransitionVisualState v0 = layerTransition(clip, look, time);
    const QSizeF pan0 = zoomPresentationOffset(zoom0, stageSize, 1);
    const QPointF pivot = zoomedWindowRect(frame, zoom0, pan0).center();
    const QPointF point(frame.left() + zoom0.anchor.x() * frame.width() + pan0.width(),
                        frame.top() + zoom0.anchor.y() * frame.height() + pan0.height());
    const QPointF center =
        pivot + (point - pivot) * v0.scale + QPointF(v0.horizontalOffset, v0.verticalOffset);
    return motionBlurDescriptor(rects, center,
                                kLayerMotionBlurRadius * stageScaleFactor(stageSize));
}

MotionBlurDescriptor cursorMotionBlurDescriptor(const FrameCursor& cursor, const QRectF& drawRect,
                                                const QSizeF& stageSize, const ZelEditorState& look)
{
    if (!look.layerMotionBlurEnabled || cursor.recentNormalizedPoints.size() < 2)
        return {};
    std::vector<MotionBlurPointSample> samples;
    samples.reserve(cursor.recentNormalizedPoints.size());
    for (const auto& sample : cursor.recentNormalizedPoints)
        samples.push_back({QPointF(drawRect.left() + sample.point.x() * drawRect.width(),
                                   drawRect.top() + sample.point.y() * drawRect.height()),
                           sample.time});
    return motionBlurDescriptor(samples, kLayerMotionBlurRadius * stageScaleFactor(stageSize) *
                                             kCursorMotionBlurShare);
}

namespace {

QSizeF mainSourceSize(const FrameRequest& request)
{
    QSizeF source = request.sourceSize.value_or(QSizeF(request.mainFrame.size()));
    if (source.width() <= 0 || source.height() <= 0)
        source = QSizeF(16, 9);
    return source;
}

} // namespace

QRectF mediaWindowRect(const FrameRequest& request)
{
    return mainMediaWindowRect(request.stageSize, mainSourceSize(request), request.look);
}

MediaWindowPlacement mediaWindowPlacement(const FrameRequest& request)
{
    const QSizeF stage = request.stageSize;
    const ZelEditorState& look = request.look;
    const QSizeF source = mainSourceSize(request);

    MediaWindowPlacement placement;
    placement.windowRect = mainMediaWindowRect(stage, source, look);
    const QSizeF windowSize = placement.windowRect.size();
    placement.drawRect = mainMediaImageDrawRect(source, QRectF(QPointF(0, 0), windowSize), look);
    placement.cornerRadius = scaledCornerRadius(windowSize, stage, look);
    placement.shadowRadius = mediaWindowShadowRadius(stage, look);
    placement.shadowOffsetY = mediaWindowShadowOffsetY(placement.shadowRadius);
    placement.layerBlurRadius = scaledLayerBlurRadius(stage, look);
    placement.zoom = frameZoomState(request);
    placement.pan = zoomPresentationOffset(placement.zoom, stage, 1);
    if (request.clip) {
        placement.transition = layerTransition(*request.clip, look, request.time);
        if (!request.motionEffects)
            placement.transition.blurRadius = 0;
        if (request.motionEffects) {
            placement.motion = mainWindowMotionBlurDescriptor(placement.windowRect, stage,
                                                              *request.clip, look, request.time);
            if (placement.motion.zoomCenter)
                *placement.motion.zoomCenter -= placement.windowRect.topLeft();
        }
    }
    return placement;
}

} // namespace frambolt
