/*
 * Chooses the annotations showing at a request's time, gathers what drawing them needs into one
 * context and writes the resulting picture and backdrop blurs back into the request. The painter
 * made at the end binds a set of services and supplies the timeline length, so its caller hands
 * over just the request, the annotations and the snapshot. Nothing is kept between calls; the
 * results go into the request.
 */
#include "render/text/frame_annotations.h"

#include "project/timeline_queries.h"
#include "render/annotation_visibility.h"
#include "render/frame/stage_geometry.h"
#include "render/text/annotation_layers.h"

#include <algorithm>

namespace frambolt {

namespace {

constexpr double kReferenceShortSide = 1080;

} // namespace

// An explicit scale wins, then the preview stage, then the fixed reference side. For the last, a
// 3840 × 2160 stage gives 2160 / 1080 = 2, while 320 × 180 gives about 0.17 and is raised to 0.2.
double frameAnnotationScale(const FrameRequest& request, const FrameAnnotationServices& services)
{
    if (services.annotationScale)
        return std::max(*services.annotationScale, 0.01);
    const QSizeF stage(request.stageSize);
    if (request.previewStageSize)
        return annotationScaleFactor(stage, std::nullopt, request.previewStageSize);
    return std::max(std::min(stage.width(), stage.height()) / kReferenceShortSide, 0.2);
}

// Takes the latest end rather than that of the last element, so the order of the clips doesn't
// matter: ends at 9 s and 4 s give 9, and a timeline without screen clips gives 0.1.
double frameTimelineDuration(const TimelineProject& timeline)
{
    double end = 0;
    for (const TimelineClip& clip : editorScreenClips(timeline))
        end = std::max(end, clip.startTime + clip.duration);
    return std::max(end, 0.1);
}

AnnotationPaintContext frameAnnotationContext(QSize stageSize, const QRectF& canvasRect,
                                              double scale, double time, double timelineDuration,
                                              bool atRest, const FrameAnnotationServices& services)
{
    AnnotationPaintContext context;
    context.stageRect = QRectF(QPointF(0, 0), QSizeF(stageSize));
    context.canvasRect = canvasRect;
    context.annotationScale = scale;
    context.time = time;
    context.timelineDuration = std::max(timelineDuration, 0.1);
    context.htmlSnapshot = services.htmlSnapshot;
    context.defaultHTMLContent = services.defaultHTMLContent;
    context.textEnvironment = services.textEnvironment;
    context.fillPicture = services.fillPicture;
    context.atRest = atRest;
    return context;
}

void paintFrameAnnotations(FrameRequest& request, const std::vector<ZelAnnotation>& annotations,
                           const FrameAnnotationServices& services, double timelineDuration)
{
    if (annotations.empty() || request.stageSize.isEmpty())
        return;
    const double duration = std::max(timelineDuration, 0.1);
    std::vector<ZelAnnotation> visible;
    for (int index : scanVisibleAnnotationIndices(request.time, duration, annotations))
        visible.push_back(annotations[size_t(index)]);
    // Leaving here keeps `request.annotations` as the caller set it; no empty picture is stored.
    if (visible.empty())
        return;
    const AnnotationPaintContext context = frameAnnotationContext(
        request.stageSize, mediaWindowRect(request), frameAnnotationScale(request, services),
        request.time, duration, request.annotationsAtRest, services);
    AnnotationLayers layers =
        annotationLayersForExport(visible, context, services.blurAllowed && request.motionEffects);
    // The picture replaces an earlier one, whereas the blurs are added after those the request
    // already holds.
    request.annotations = std::move(layers.picture);
    for (BackdropBlurLayer& layer : layers.backdropBlurs)
        request.backdropBlurs.push_back(std::move(layer));
}

FrameAnnotationPainter frameAnnotationPainter(FrameAnnotationServices services)
{
    return [services = std::move(services)](FrameRequest& request,
                                            const std::vector<ZelAnnotation>& annotations,
                                            const FrameProjectSnapshot& snapshot) {
        paintFrameAnnotations(
            request, annotations, services,
            services.timelineDuration.value_or(frameTimelineDuration(snapshot.timeline)));
    };
}

} // namespace frambolt
