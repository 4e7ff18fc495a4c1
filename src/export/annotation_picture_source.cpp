/*
 * Paints a slice's annotations into a picture the size of the whole stage and returns it with the
 * blur masks that belong to it. No value comes back when there is neither a picture nor a mask.
 */
#include "export/annotation_picture_source.h"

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
    // Filled in just to work out the annotation scale; no frame is rendered from it.
    FrameRequest frame;
    frame.stageSize = request.stageSize;
    frame.previewStageSize = m_previewStageSize;
    frame.time = request.timelineTime;

    const AnnotationPaintContext inputs = frameAnnotationContext(
        request.stageSize, request.canvasRect, frameAnnotationScale(frame, m_services),
        request.timelineTime, m_timelineDuration, request.atRest, m_services);
    AnnotationLayers layers =
        annotationLayersForExport(request.annotations, inputs, m_services.blurAllowed);
    if (layers.picture.isNull() && layers.backdropBlurs.empty())
        return std::nullopt;
    // Masks without a picture still need an image to travel with, so they get a fully transparent
    // one. It covers the stage, which is why the origin below is (0, 0) in both cases.
    if (layers.picture.isNull()) {
        layers.picture = QImage(request.stageSize, QImage::Format_ARGB32_Premultiplied);
        layers.picture.fill(Qt::transparent);
    }
    return ExportAnnotationPicture{std::move(layers.picture), QPoint(0, 0),
                                   std::move(layers.backdropBlurs)};
}

} // namespace frambolt
