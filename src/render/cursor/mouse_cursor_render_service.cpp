/*
 * Produces the pointer bitmap for a style, kind and size, together with its size in points and its
 * hotspot. A request is resolved to an asset, scaled from capture area to content area, rounded to
 * pixels, and looked up in a process-wide cache; only a miss is drawn. Drawing either keeps the
 * source's colours or rebuilds the pointer from its alpha as an outline and a fill, over an
 * optional shadow. The cache is the shared state, and its mutex is held for lookups and insertions
 * but not while drawing.
 */
#include "render/cursor/mouse_cursor_render_service.h"

#include "project/file_system.h"

#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace frambolt {

namespace {

constexpr double kMinimumDrawnWidth = 4;  // points
constexpr double kMinimumDrawnHeight = 6; // points
constexpr int kMinimumBitmapSide = 6;     // pixels
constexpr double kMinimumScale = 0.01;
constexpr double kCustomBoxFactor = 1.35; // × the arrow's natural size
constexpr double kMinimumCustomSide = 4;  // points

// `shadowAlpha` counts only for assets that bring no shadow style of their own.
struct StyleColours {
    QColor fill;
    QColor outline;
    double shadowAlpha;
};

// Names are matched exactly, including case; any other name gets the dark fill with a light
// outline.
StyleColours coloursFor(const QString& style)
{
    if (style == QLatin1String("Light"))
        return {QColor::fromRgbF(1, 1, 1, 0.98f), QColor::fromRgbF(0.12f, 0.12f, 0.13f, 0.78f),
                0.16};
    if (style == QLatin1String("Contrast"))
        return {QColor::fromRgbF(1, 0.84f, 0.18f, 1), QColor::fromRgbF(0.06f, 0.06f, 0.07f, 0.96f),
                0.22};
    return {QColor::fromRgbF(0.1f, 0.1f, 0.11f, 0.98f),
            QColor::fromRgbF(0.98f, 0.98f, 0.98f, 0.82f), 0.22};
}

// Names that look the same are folded into one, so they share cache entries instead of drawing the
// same bitmap again.
QString drawnStyle(const QString& style)
{
    if (style == QLatin1String("Dark") || style == QLatin1String("System"))
        return QStringLiteral("Default");
    return style;
}

using CacheKey = std::tuple<QString, QString, qint64, qint64>; // identity, variant, w, h

// Keyed by pixel size rather than points, so requests that round to the same bitmap share it.
struct ImageCache {
    std::mutex mutex;
    std::map<CacheKey, QImage> images; // guarded by mutex
};

// A function-local static is built once on first use, even when several threads arrive together.
ImageCache& imageCache()
{
    static ImageCache cache;
    return cache;
}

// The picture's alpha filled with one colour.
QImage silhouette(const QImage& picture, const QColor& colour, int width, int height)
{
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width, height), picture);
    // SourceIn multiplies the colour by the alpha already drawn, so an opaque pixel filled with a
    // colour of alpha 0.82 ends at 0.82 and soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), colour);
    return out;
}

// Three box-blur passes per axis approximate a gaussian of the given radius (pixels).
void blurInPlace(QImage& image, double radius)
{
    // The half-width of the averaging window. A radius of 6 gives 3, a window of 7 pixels; a
    // radius of 1.5, the least a default shadow uses, gives 1. Below about 0.87 it rounds to 0 and
    // the image is left alone.
    const int box = static_cast<int>(std::lround(radius / 1.73));
    if (box < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    std::vector<QRgb> line(static_cast<std::size_t>(std::max(w, h)));
    // Slides a window along one row or column, adding the pixel that enters and removing the one
    // that leaves, so the cost does not grow with the radius. It reads from a copy because it
    // overwrites the pixels it still needs.
    const auto pass = [&](QRgb* data, int count, int stride) {
        for (int i = 0; i < count; ++i)
            line[static_cast<std::size_t>(i)] = data[i * stride];
        int sum[4] = {0, 0, 0, 0};
        const auto add = [&](int index, int sign) {
            // Positions outside the image count as transparent, so the shadow thins out towards
            // the borders.
            if (index < 0 || index >= count)
                return;
            const QRgb p = line[static_cast<std::size_t>(index)];
            sum[0] += sign * qRed(p);
            sum[1] += sign * qGreen(p);
            sum[2] += sign * qBlue(p);
            sum[3] += sign * qAlpha(p);
        };
        // Fills the window except for its last pixel, which the first step of the loop adds. With
        // box 1 this takes in -1 and 0, then step 0 adds 1, writes the mean and drops -1.
        for (int i = -box; i < box; ++i)
            add(i, 1);
        const int span = 2 * box + 1;
        for (int i = 0; i < count; ++i) {
            add(i + box, 1);
            data[i * stride] = qRgba(sum[0] / span, sum[1] / span, sum[2] / span, sum[3] / span);
            add(i - box, -1);
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y)
            pass(reinterpret_cast<QRgb*>(image.scanLine(y)), w, 1);
        auto* bits = reinterpret_cast<QRgb*>(image.bits());
        // Rows may be padded, so the step between them comes from the byte count, four to a pixel,
        // and not from the width.
        const int stride = static_cast<int>(image.bytesPerLine() / 4);
        for (int x = 0; x < w; ++x)
            pass(bits + x, h, stride);
    }
}

void drawShadow(QPainter& painter, const QImage& picture, const CursorShadowStyle& shadow,
                int width, int height)
{
    // The cast is as large as the bitmap itself, so blur or offset reaching past the edges is cut
    // off.
    QImage cast = silhouette(picture, shadow.color, width, height);
    blurInPlace(cast, shadow.blur);
    // The offset's height grows upward; image rows grow downward.
    painter.drawImage(QPointF(shadow.offset.width(), -shadow.offset.height()), cast);
}

// One measure above 0.01 is enough; the shadow is skipped only when blur, both offsets and alpha
// are all that small.
bool isVisible(const CursorShadowStyle& shadow)
{
    return shadow.blur > 0.01 || std::abs(shadow.offset.width()) > 0.01 ||
           std::abs(shadow.offset.height()) > 0.01 || shadow.color.alphaF() > 0.01;
}

} // namespace

// Keeps a recoloured bitmap apart from one in source colours in the cache, for example
// "Light-tinted" and "Light-original".
QString MouseCursorRenderService::cacheVariant(const QString& styleRawValue,
                                               bool preservesSourceColors)
{
    return styleRawValue +
           (preservesSourceColors ? QStringLiteral("-original") : QStringLiteral("-tinted"));
}

// An unknown kind falls back to the arrow, so the result is empty only when the arrow is missing
// too.
std::optional<CursorAsset> MouseCursorRenderService::systemCursorAsset(MouseTraceCursorKind kind,
                                                                       bool preservesSourceColors)
{
    const auto& assets = CursorAssets::systemBaseCursorAssets();
    auto it = assets.find(kind);
    if (it == assets.end())
        it = assets.find(MouseTraceCursorKind::arrow);
    if (it == assets.end())
        return std::nullopt;
    // Copied, so that setting the flag leaves the shared table unchanged.
    CursorAsset asset = it->second;
    asset.shouldPreserveSourceColors = preservesSourceColors;
    return asset;
}

std::optional<CursorAsset> MouseCursorRenderService::customCursorAsset(const QUrl& url)
{
    // The resolved path is used both for reading and for the identity, so URLs that lead to one
    // file share cached bitmaps.
    const QUrl file = FileSystem::resolveFramboltMediaURL(FileSystem::standardizedFileURL(url));
    QImageReader reader(file.toLocalFile());
    reader.setAutoTransform(true);
    // A failed read gives a null image, which stays null through the conversion and is caught by
    // the next test.
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;

    QSizeF box(27, 40.5);
    if (const auto arrow = systemCursorAsset(MouseTraceCursorKind::arrow, true))
        box = arrow->logicalSize * kCustomBoxFactor;
    const double pw = image.width();
    const double ph = image.height();
    QSizeF natural(20, 30);
    if (box.width() > 0.5 && box.height() > 0.5) {
        // Fits the picture into the box without distorting it, enlarging small ones too: 100 × 100
        // pixels in a box of 27 × 40.5 gives 0.27, hence 27 × 27 points. Only the minimum side,
        // applied to each axis alone, can change the proportions of a very thin picture.
        const double s = std::min(box.height() / ph, box.width() / pw);
        natural =
            QSizeF(std::max(s * pw, kMinimumCustomSide), std::max(s * ph, kMinimumCustomSide));
    }
    // The hotspot is the top left corner of the opaque area, converted from pixels to points. In
    // that 27-point picture, bounds starting at (10, 20) give (2.7, 5.4). Without bounds it stays
    // at the origin.
    QPointF hotspot;
    if (const auto bounds = CursorAssets::opaquePixelBounds(image))
        hotspot = QPointF(natural.width() * bounds->x() / std::max(pw, 1.0),
                          natural.height() * bounds->y() / std::max(ph, 1.0));

    CursorAsset asset;
    asset.sourceImage = image;
    asset.logicalSize = natural;
    asset.hotspotTopLeft = hotspot;
    asset.identity = QStringLiteral("custom:") + file.toLocalFile();
    asset.shouldPreserveSourceColors = true;
    asset.shouldApplySourceShadow = false;
    return asset;
}

std::optional<CursorAsset>
MouseCursorRenderService::cursorAsset(const QString& styleRawValue, MouseTraceCursorKind kind,
                                      const std::optional<QUrl>& customImageURL)
{
    // A custom picture that is absent or unreadable gives way to the system pointer of the same
    // kind, in its own colours.
    if (styleRawValue == QLatin1String("Custom")) {
        if (customImageURL) {
            if (auto custom = customCursorAsset(*customImageURL))
                return custom;
        }
        return systemCursorAsset(kind, true);
    }
    const bool tinted =
        styleRawValue == QLatin1String("Light") || styleRawValue == QLatin1String("Contrast");
    return systemCursorAsset(kind, !tinted);
}

std::optional<QImage> MouseCursorRenderService::drawCursorImage(const CursorAsset& asset,
                                                                const QString& styleRawValue,
                                                                int pixelWidth, int pixelHeight)
{
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return std::nullopt;
    QImage out(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return std::nullopt;
    out.fill(Qt::transparent);
    const auto picture = CursorAssets::renderedSourceImage(asset, pixelWidth, pixelHeight, true);
    if (!picture)
        return std::nullopt;
    const StyleColours colours = coloursFor(styleRawValue);

    // The shadow is measured on its reference size converted to pixels, so it can stay the same
    // while the drawn size differs between assets. The lower bound of 0.001 avoids dividing by
    // zero.
    const QSizeF ref = asset.renderLogicalSize.value_or(asset.logicalSize);
    const QSizeF shadowRef = asset.shadowReferenceLogicalSize.value_or(ref);
    const double w = shadowRef.width() * pixelWidth / std::max(ref.width(), 0.001);
    const double h = shadowRef.height() * pixelHeight / std::max(ref.height(), 0.001);
    // For 100 × 150 pixels with equal reference sizes this gives an offset of 3.5 right and 4.5
    // down and a blur of 6. The height is negative because drawShadow takes upwards as positive.
    CursorShadowStyle shadow{QSizeF(std::max(0.035 * w, 1.0), -std::max(0.03 * h, 1.0)),
                             std::max(0.06 * std::min(w, h), 1.5),
                             QColor::fromRgbF(0, 0, 0, float(colours.shadowAlpha))};
    if (asset.shadowStyle)
        shadow = *asset.shadowStyle;
    const bool shadowVisible = isVisible(shadow);
    const QRectF full(0, 0, pixelWidth, pixelHeight);

    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (asset.shouldPreserveSourceColors) {
        if (asset.shouldApplySourceShadow && shadowVisible)
            drawShadow(painter, *picture, shadow, pixelWidth, pixelHeight);
        painter.drawImage(full, *picture);
        painter.end();
        return out;
    }
    // The outline's thickness is 2% of the width and at least one pixel, so 2 for a bitmap 100
    // wide.
    const double t = std::max(0.02 * pixelWidth, 1.0);
    if (shadowVisible) {
        drawShadow(painter, *picture, shadow, pixelWidth, pixelHeight);
        painter.drawImage(full, *picture);
    }
    const QImage outline = silhouette(*picture, colours.outline, pixelWidth, pixelHeight);
    // Four shifted copies of the silhouette form a rim around the shape. The fill has to come
    // last, since it covers the middle where the copies overlap.
    for (const QPointF offset : {QPointF(-t, 0), QPointF(t, 0), QPointF(0, -t), QPointF(0, t)})
        painter.drawImage(offset, outline);
    painter.drawImage(QPointF(0, 0), silhouette(*picture, colours.fill, pixelWidth, pixelHeight));
    painter.end();
    return out;
}

std::optional<RenderedMouseCursor> MouseCursorRenderService::renderedCursor(
    const QString& styleRawValue, qint64 sizePercent, MouseTraceCursorKind kind,
    const std::optional<QUrl>& customImageURL, const QRectF& contentRect,
    const MouseTraceScreenRect& captureAreaOnScreen, double backingScale)
{
    const double captureWidth = std::abs(captureAreaOnScreen.width);
    const double captureHeight = std::abs(captureAreaOnScreen.height);
    // Written as a negated conjunction so that NaN sizes are turned away as well.
    if (!(contentRect.width() > 0.5 && contentRect.height() > 0.5 && captureWidth > 0.5 &&
          captureHeight > 0.5))
        return std::nullopt;
    const QString style = drawnStyle(styleRawValue);
    const auto asset = cursorAsset(style, kind, customImageURL);
    if (!asset)
        return std::nullopt;

    const QSizeF ref = asset->renderLogicalSize.value_or(asset->logicalSize);
    const QPointF hot = asset->renderHotspotTopLeft.value_or(asset->hotspotTopLeft);
    // The smaller ratio wins, as when the capture is fitted inside the content. A 1920 × 1080
    // capture shown at 960 × 540 gives 0.5, and a size of 150 percent makes it 0.75.
    double scale =
        static_cast<double>(sizePercent) / 100.0 *
        std::min(contentRect.width() / captureWidth, contentRect.height() / captureHeight);
    // The negated test also catches NaN, along with zero and negative sizes.
    if (!(scale >= kMinimumScale))
        scale = kMinimumScale;
    const double width = std::max(ref.width() * scale, kMinimumDrawnWidth);
    const double height = std::max(ref.height() * scale, kMinimumDrawnHeight);
    const double bs = std::max(backingScale, 1.0);
    // A 20 × 30 pointer at scale 0.5 is 10 × 15 points, and a backing scale of 2 makes that 20 ×
    // 30 pixels.
    const qint64 pixelWidth = std::max<qint64>(std::llround(bs * width), kMinimumBitmapSide);
    const qint64 pixelHeight = std::max<qint64>(std::llround(bs * height), kMinimumBitmapSide);
    if (pixelWidth > 16384 || pixelHeight > 16384)
        return std::nullopt; // no pointer is drawn larger than a texture can hold

    const CacheKey key{asset->identity, cacheVariant(style, asset->shouldPreserveSourceColors),
                       pixelWidth, pixelHeight};
    QImage image;
    {
        // Copying a QImage shares its pixels, so the lock is held only briefly and the picture
        // remains valid after it is released.
        ImageCache& cache = imageCache();
        const std::lock_guard lock(cache.mutex);
        if (const auto it = cache.images.find(key); it != cache.images.end())
            image = it->second;
    }
    if (image.isNull()) {
        const auto drawn = drawCursorImage(*asset, style, static_cast<int>(pixelWidth),
                                           static_cast<int>(pixelHeight));
        // A failure is not cached, so the next request tries again.
        if (!drawn)
            return std::nullopt;
        image = *drawn;
        ImageCache& cache = imageCache();
        const std::lock_guard lock(cache.mutex);
        // Two threads may miss and draw the same key at once; the later one simply replaces an
        // equal picture.
        cache.images.insert_or_assign(key, image);
    }
    // Scaled per axis by the size actually drawn, so the hotspot stays on the same spot even when
    // a minimum stretched one side. With a reference of 20 × 30, a hotspot of (4, 6) becomes (2,
    // 3) at 10 × 15 points.
    const QPointF hotspot(width / std::max(ref.width(), 0.001) * hot.x(),
                          height / std::max(ref.height(), 0.001) * hot.y());
    return RenderedMouseCursor{image, QSizeF(width, height), hotspot, bs};
}

} // namespace frambolt
