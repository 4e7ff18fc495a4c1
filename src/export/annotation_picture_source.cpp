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
    FrameRequest frame;
    frame.stageSize = request.stageSize;
    frame.previewStageSize = m_previewStageSize;
    frame.time = request.timelineTime;

    AnnotationLayerInputs inputs;
    inputs.stageRect = QRectF(QPointF(0, 0), QSizeF(request.stageSize));
    inputs.canvasRect = request.canvasRect;
    inputs.annotationScale = frameAnnotationScale(frame, m_services);
    inputs.time = request.timelineTime;
    inputs.timelineDuration = m_timelineDuration;
    inputs.htmlSnapshot = m_services.htmlSnapshot;
    inputs.defaultHTMLContent = m_services.defaultHTMLContent;
    inputs.textEnvironment = m_services.textEnvironment;
    inputs.fillPicture = m_services.fillPicture;
    inputs.atRest = request.atRest;
    AnnotationLayers layers =
        annotationLayersForExport(request.annotations, inputs, m_services.blurAllowed);
    if (layers.picture.isNull() && layers.backdropBlurs.empty())
        return std::nullopt;
    if (layers.picture.isNull()) {
        layers.picture = QImage(request.stageSize, QImage::Format_ARGB32_Premultiplied);
        layers.picture.fill(Qt::transparent);
    }
    return ExportAnnotationPicture{std::move(layers.picture), QPoint(0, 0),
                                   std::move(layers.backdropBlurs)};
}

} // namespace frambolt
