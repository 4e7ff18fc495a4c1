/*
 * Measures the outer size of a text box and builds the string keys that the measuring and
 * rendering caches rely on. Only the size of the laid-out text is cached; padding and fixed box
 * sizes are applied afterwards on each call, so changing them alone often needs no new layout. The
 * cache and the layout counter are shared by all callers.
 */
#include "render/text/text_box_measure.h"

#include "core/lru_cache.h"
#include "render/text/text_defaults.h"

#include <QStringList>

#include <atomic>
#include <cmath>

namespace frambolt {

namespace {

LruCache<QString, QSizeF>& measurementCache()
{
    static LruCache<QString, QSizeF> cache(4096);
    return cache;
}

std::atomic<std::uint64_t> g_layoutCount{0};

QString base64(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

} // namespace

QString textAnnotationRenderCacheColorComponent(const std::optional<RGBAColorData>& color)
{
    if (!color)
        return QStringLiteral("nil");
    return QString::asprintf("%.4f,%.4f,%.4f,%.4f", color->red, color->green, color->blue,
                             color->alpha);
}

// The key holds the word's index instead of the time, so all moments within one active word share
// a cache entry.
QString activeWordCacheStateKey(const ZelAnnotation& annotation, const QString& value,
                                std::optional<double> timelineTime)
{
    const auto index = activeWordTokenIndex(annotation, value, timelineTime);
    if (!index)
        return QStringLiteral("active-word:none");
    return QStringLiteral("active-word:") + QString::number(*index);
}

// Holds only what affects the layout. Vertical padding and fixed height are absent because they
// are applied after the lookup; horizontal padding counts only through the constrained width.
QString textMeasurementCacheKey(const ZelAnnotation& annotation, const QString& value, double scale,
                                std::optional<double> constrainedWidth,
                                std::optional<double> timelineTime)
{
    const QStringList parts{
        QStringLiteral("text-measure-v8"),
        base64(value),
        annotation.fontName ? base64(*annotation.fontName) : QStringLiteral("nil"),
        cacheKeyNumber(resolvedBaseFontSize(annotation)),
        cacheKeyNumber(resolvedTextFontWeight(annotation)),
        cacheKeyNumber(resolvedTextLineHeightMultiple(annotation)),
        cacheKeyNumber(resolvedTextLetterSpacing(annotation)),
        cacheKeyNumber(resolvedTextActiveWordHorizontalPadding(annotation)),
        annotation.textActiveWordFontWeight ? cacheKeyNumber(*annotation.textActiveWordFontWeight)
                                            : QStringLiteral("nil"),
        textAnnotationRenderCacheColorComponent(resolvedTextActiveWordBackgroundColor(annotation)),
        rawValue(resolvedTextAlignment(annotation)),
        cacheKeyNumber(scale),
        constrainedWidth ? cacheKeyNumber(*constrainedWidth) : QStringLiteral("nil"),
        activeWordCacheStateKey(annotation, value, timelineTime),
    };
    return parts.join(QLatin1Char('|'));
}

QSizeF resolvedTextBoxSize(const ZelAnnotation& annotation, const QString& value,
                           const QSizeF& mediaSize, double scale,
                           std::optional<double> timelineTime, const TextFontResolver& resolveFont)
{
    const double h = resolvedTextHorizontalPadding(annotation);
    const double v = resolvedTextVerticalPadding(annotation);
    std::optional<double> fixedWidth;
    std::optional<double> containerWidth;
    if (annotation.textBoxWidthNormalized) {
        // The normalized width is a share of the media width, held between 1% and 100%. For media
        // 1000 wide, 0.4 gives 400; with scale 2 and padding 10, the text wraps at 360.
        fixedWidth = std::max(mediaSize.width(), 1.0) *
                     std::clamp(*annotation.textBoxWidthNormalized, 0.01, 1.0);
        containerWidth = std::max(*fixedWidth - 2 * scale * h, 1.0);
    }
    std::optional<double> fixedHeight;
    if (annotation.textBoxHeightNormalized)
        fixedHeight = std::max(mediaSize.height(), 1.0) *
                      std::clamp(*annotation.textBoxHeightNormalized, 0.01, 1.0);

    const QString key =
        textMeasurementCacheKey(annotation, value, scale, containerWidth, timelineTime);
    QSizeF measured;
    if (auto cached = measurementCache().object(key)) {
        measured = *cached;
    } else {
        ++g_layoutCount;
        // Shadows are switched off here because they do not belong to the box size;
        // textAnnotationRenderMetrics adds the container shadow's room around it.
        const AttributedText text =
            attributedTextForRendering(annotation, value, scale, false, timelineTime, resolveFont);
        TextLayoutSnapshot layout(text, containerWidth);
        if (const auto padding = activeWordOverflowPadding(annotation, value, scale, timelineTime))
            layout.computeActiveWordOverflow(*text.activeWordRange, *padding);
        // Rounding up keeps a fraction of a point from forcing an extra line break when the text
        // is laid out again at this width.
        measured = QSizeF(std::ceil(layout.leadingOverflow() + layout.usedRect().width() +
                                    layout.trailingOverflow()),
                          std::ceil(layout.usedRect().height()));
        measurementCache().setObject(key, measured);
    }
    // Without a fixed size the padding is added back: measured text of 181 by 48 with paddings 10
    // and 6 at scale 2 gives 221 by 72.
    const double width = fixedWidth ? *fixedWidth : 2 * scale * h + measured.width();
    const double height = fixedHeight ? *fixedHeight : 2 * scale * v + measured.height();
    return {std::max(width, 1.0), std::max(height, 1.0)};
}

std::uint64_t textMeasurementLayoutCount()
{
    return g_layoutCount.load();
}

// Four decimals decide when two values count as equal in a key: 0.12341 and 0.12344 both become
// 0.1234 and share an entry.
QString cacheKeyNumber(double value)
{
    return QString::asprintf("%.4f", value);
}

} // namespace frambolt
