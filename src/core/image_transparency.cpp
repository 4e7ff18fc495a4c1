#include "core/image_transparency.h"

#include <QImage>

namespace frambolt {

bool hasTransparentPixels(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    // Both 32-bit ARGB formats keep alpha in the same place: read them as they are.
    const bool argb32 = image.format() == QImage::Format_ARGB32 ||
                        image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage argb = argb32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    // A row's pixels ANDed together keep an alpha of 255 only when every one has it: a loop
    // without an exit the compiler vectorises, checked once per row.
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb all = 0xffffffffu;
        for (int x = 0; x < argb.width(); ++x)
            all &= row[x];
        if (qAlpha(all) != 255)
            return true;
    }
    return false;
}

} // namespace frambolt
