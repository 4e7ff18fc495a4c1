/*
 * Turns planned frames into pictures for the encoder, trying the cheaper route first. draw() sets
 * the annotation time, attempts the planar route if there is a converter and the plan allows it,
 * and otherwise composes an image and converts that. The overlay image and the renderer's canvases
 * are reused from frame to frame.
 */
#include "export/rendering/export_frame_drawer.h"

#include "render/frame/compositor_image_operations.h"

#include <utility>

namespace frambolt {

// Keeps a reference to the input, which must outlive the drawer.
ExportFrameDrawer::ExportFrameDrawer(const ExportRenderInput& input,
                                     std::shared_ptr<FrameSource> source)
    : m_input(input), m_annotations(input.instructions, input.incomingAnnotations),
      m_renderer(std::move(source), input.pictures)
{
    m_renderer.setAnnotationPainter(m_annotations.painter());
    if (input.encoderPictures)
        m_converter.emplace(*input.encoderPictures);
}

ExportRenderedFrame ExportFrameDrawer::draw(PlannedExportFrame& frame)
{
    // Must precede both routes, as the renderer's annotation painter belongs to m_annotations.
    m_annotations.setFrameTime(frame.time);
    ExportRenderedFrame rendered;
    if (m_converter && frame.frame.plan.request.mainPlanes) {
        if (auto picture = drawInPlanes(frame)) {
            rendered.picture = std::move(*picture);
            ++m_planarFrames;
        }
    }
    if (!rendered.picture.isNull())
        return rendered;
    rendered.image = drawInPixels(frame);
    if (m_converter) {
        if (auto picture = m_converter->convert(rendered.image)) {
            rendered.picture = std::move(*picture);
            // Its memory is drawn into again by a later frame.
            m_renderer.canvases().keep(std::exchange(rendered.image, QImage()));
        }
    }
    return rendered;
}

std::optional<EncoderPicture> ExportFrameDrawer::drawInPlanes(PlannedExportFrame& frame)
{
    const QSize stage = frame.frame.plan.request.stageSize;
    // A new QImage holds undefined pixels, so it is cleared once here; afterwards only the drawn
    // parts need clearing.
    if (m_overlays.size() != stage) {
        m_overlays = QImage(stage, QImage::Format_ARGB32_Premultiplied);
        m_overlays.fill(Qt::transparent);
    }
    auto drawable = m_converter->drawablePicture();
    if (!drawable)
        return std::nullopt;
    const auto drawnOver =
        m_renderer.composePlanar(m_input.snapshot, frame.frame, drawable->target, m_overlays);
    if (!drawnOver)
        return std::nullopt;
    // Each part is laid over the planes before it is cleared, which leaves m_overlays transparent
    // for the next frame.
    for (const QRect& part : *drawnOver) {
        m_converter->layOverlay(drawable->target, m_overlays, part);
        clearRect(m_overlays, part);
    }
    return std::move(drawable->picture);
}

QImage ExportFrameDrawer::drawInPixels(PlannedExportFrame& frame)
{
    // Moves the fetched frame out, so this route has to come last and a frame can be drawn this
    // way only once.
    auto drawn = m_renderer.compose(m_input.snapshot, std::move(frame.frame));
    return finishedFrameImage(*drawn, &m_renderer.canvases());
}

} // namespace frambolt
