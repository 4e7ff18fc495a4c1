#pragma once

// The annotation picture of a frame request: the annotations visible at its time, each in its
// look, drawn through the one annotation painter on the request's stage over its media window
// (mediaWindowRect: unzoomed, at rest), with the backdrop masks of their materials. Every
// drawing of annotations onto a stage takes its inputs from frameAnnotationContext, so a
// picture drawn for one frame and one drawn for a span of frames place them alike.
//
// Thread contract: the painter runs on its renderer's thread; the services it calls must be
// safe there.

#include "render/compositor/frame_renderer.h"
#include "render/text/annotation_painter.h"

#include <optional>

namespace frambolt {

struct FrameAnnotationServices {
    // Seconds; unset: the end of the snapshot's last screen clip.
    std::optional<double> timelineDuration;
    // Pixels per annotation point; unset: the stage's short side over the preview stage's
    // (1080 without a preview stage).
    std::optional<double> annotationScale;
    HTMLSnapshotProvider htmlSnapshot;
    AnnotationFillPictureProvider fillPicture;
    TextRenderEnvironment textEnvironment;
    QString defaultHTMLContent;
    bool blurAllowed = true; // false: looks are never blurred (so are they without the
                             // request's motion effects)
};

// The scale a request's annotations are drawn at (see FrameAnnotationServices).
double frameAnnotationScale(const FrameRequest& request, const FrameAnnotationServices& services);

// The timeline's length as frames see it: the end of its last screen clip (at least 0.1 s).
double frameTimelineDuration(const TimelineProject& timeline);

// The inputs of one annotation drawing on a stage of `stageSize`: the annotations placed over
// `canvasRect` (stage pixels) at `scale`, at timeline time `time` of a timeline
// `timelineDuration` long (at least 0.1 s); `atRest` without their intros and outros.
AnnotationPaintContext frameAnnotationContext(QSize stageSize, const QRectF& canvasRect,
                                              double scale, double time, double timelineDuration,
                                              bool atRest, const FrameAnnotationServices& services);

// Fills `request.annotations` and appends the material masks to `request.backdropBlurs`.
void paintFrameAnnotations(FrameRequest& request, const std::vector<ZelAnnotation>& annotations,
                           const FrameAnnotationServices& services, double timelineDuration);

FrameAnnotationPainter frameAnnotationPainter(FrameAnnotationServices services);

} // namespace frambolt
