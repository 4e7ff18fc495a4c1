/*
 * Shrinks a picture if needed, flattens any transparency onto white, encodes it as JPEG in memory
 * and wraps the bytes as base64 text. Scaling comes first, so flattening and encoding handle only
 * the smaller picture. The caller's image is left unchanged.
 */
#include "core/jpeg_data_url.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

namespace frambolt {

std::optional<QString> jpegDataURL(const QImage& image, double maxLongEdge)
{
    if (image.isNull() || !std::isfinite(maxLongEdge) || maxLongEdge < 1)
        return std::nullopt;
    QImage scaled = image;
    const int longEdge = std::max(image.width(), image.height());
    if (longEdge > maxLongEdge) {
        const double factor = maxLongEdge / longEdge;
        // For 4000×1 with a limit of 1000, the height rounds to 0 and is raised to 1.
        const QSize size(std::max(1, int(std::lround(image.width() * factor))),
                         std::max(1, int(std::lround(image.height() * factor))));
        scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // JPEG has no alpha: lay a translucent picture on white rather than on undefined black.
    if (scaled.hasAlphaChannel()) {
        QImage opaque(scaled.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        opaque.setDevicePixelRatio(scaled.devicePixelRatio());
        // The temporary painter ends with this statement, before the finished picture is assigned.
        QPainter(&opaque).drawImage(0, 0, scaled);
        scaled = opaque;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(68);
    if (!writer.write(scaled) || bytes.isEmpty())
        return std::nullopt;
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace frambolt
