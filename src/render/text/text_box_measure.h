#pragma once

// The size of a text annotation's box: a fixed width or height when the annotation sets one,
// else what its text takes in the text layout plus padding, grown by the pill of the active
// word where it reaches beyond the text. Measurements are cached (4096 entries) under a key
// that spells out every input, so a hit lays nothing out.
//
// Thread contract: pure functions, callable from any thread; the cache is mutex-guarded.

#include "project/zel_annotation.h"
#include "render/text/text_layout.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

namespace frambolt {

// "nil", or "%.4f,%.4f,%.4f,%.4f" of red, green, blue and alpha.
QString textAnnotationRenderCacheColorComponent(const std::optional<RGBAColorData>& color);
// "active-word:none" or "active-word:<token index>".
QString activeWordCacheStateKey(const ZelAnnotation& annotation, const QString& value,
                                std::optional<double> timelineTime);
// The measurement cache key; `constrainedWidth` none when the box fits the text.
QString textMeasurementCacheKey(const ZelAnnotation& annotation, const QString& value, double scale,
                                std::optional<double> constrainedWidth,
                                std::optional<double> timelineTime);

// The box in the units of `mediaSize`; s is the text's scale relative to the 1080-point
// reference. Each side is at least 1.
QSizeF resolvedTextBoxSize(const ZelAnnotation& annotation, const QString& value,
                           const QSizeF& mediaSize, double scale,
                           std::optional<double> timelineTime, const TextFontResolver& resolveFont);

// How many measurements missed the cache and laid text out, since the process started.
std::uint64_t textMeasurementLayoutCount();

// A number as the text caches write it into their keys: four decimals.
QString cacheKeyNumber(double value);

} // namespace frambolt
