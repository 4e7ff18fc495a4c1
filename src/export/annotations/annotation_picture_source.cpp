#include "export/annotations/annotation_picture_source.h"

#include "render/frame/compositor_image_operations.h"
#include "render/text/annotation_layers.h"

#include <algorithm>

namespace frambolt {

PainterAnnotationPictureSource::PainterAnnotationPictureSource(
    FrameAnnotationServices services, double timelineDuration,
    std::optional<QSizeF> previewStageSize)
    : m_services(std::move(services)), m_timelineDuration(std::max(timelineDuration, 0.1)),
      m_previewStageSize(previewStageSize)
{
}

std::optional<ExportAnnotationPicture>
PainterAnnotationPictureSource::picture(const ExportAnnotationPictureRequest& request) const
{
    if (request.annotations.empty() || request.stageSize.isEmpty())
        return std::nullopt;
    FrameRequest frame;
    frame.stageSize = request.stageSize;
    frame.previewStageSize = m_previewStageSize;
    frame.time = request.timelineTime;

    const AnnotationPaintContext inputs = frameAnnotationContext(
        request.stageSize, request.canvasRect, frameAnnotationScale(frame, m_services),
        request.timelineTime, m_timelineDuration, request.atRest, m_services);
    // Drawn on a stage of this thread's, kept clear between slices: a slice's picture is a
    // caption's strip, and a fresh stage each time costs more than drawing the strip.
    thread_local QImage stage;
    if (stage.size() != request.stageSize || !stage.isDetached()) {
        stage = QImage(request.stageSize, QImage::Format_ARGB32_Premultiplied);
        stage.fill(Qt::transparent);
    }
    AnnotationLayers layers =
        annotationLayersForExport(request.annotations, inputs, m_services.blurAllowed, &stage);
    const bool drawn = !layers.picture.isNull();
    layers.picture = QImage(); // lets go of the stage's memory
    // The stage is clear outside what was drawn: only that part is searched when known.
    const QRect covered =
        layers.drawnWithin ? coveredRect(stage, *layers.drawnWithin) : coveredRect(stage);
    QImage picture = drawn && !covered.isEmpty() ? stage.copy(covered) : QImage();
    clearRect(stage, covered);
    if (picture.isNull() && layers.backdropBlurs.empty())
        return std::nullopt;
    if (picture.isNull()) {
        // The backdrop masks go with a picture that shows nothing.
        picture = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        return ExportAnnotationPicture{std::move(picture), QPoint(0, 0),
                                       std::move(layers.backdropBlurs)};
    }
    return ExportAnnotationPicture{std::move(picture), covered.topLeft(),
                                   std::move(layers.backdropBlurs)};
}

} // namespace frambolt
