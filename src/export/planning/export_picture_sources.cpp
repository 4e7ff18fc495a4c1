#include "export/planning/export_picture_sources.h"

namespace frambolt {

namespace {

QImage rectangleOnStage(QSize stageSize, QRect rect, QColor color)
{
    QImage image(stageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Pixels are written through raw scan lines, so the rectangle is clipped first; an empty
    // overlap runs no loop.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            line[x] = qPremultiply(color.rgba());
    }
    return image;
}

} // namespace

std::optional<ExportAnnotationPicture>
RectangleAnnotationPictureSource::picture(const ExportAnnotationPictureRequest& request) const
{
    if (request.annotations.empty() || request.stageSize.isEmpty())
        return std::nullopt;
    return ExportAnnotationPicture{rectangleOnStage(request.stageSize, m_rect, m_color), {}, {}};
}

} // namespace frambolt
