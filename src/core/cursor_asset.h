#pragma once

// Drawable pointer pictures: the cursor shapes shipped with the application (our own SVG
// documents, one folder per shape under the cursor resource root), the two shapes drawn in
// code (arrow and I-beam), and user-chosen images.

#include "core/cursor_kind.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace frambolt {

// A drop shadow. The offset's height grows upward: a negative height moves the shadow down.
struct CursorShadowStyle {
    QSizeF offset;
    double blur = 0; // radius in the picture's drawing units
    QColor color;

    bool operator==(const CursorShadowStyle&) const = default;
};

// One pointer picture. Exactly one of `sourceImage` and `vectorDocument` is set.
struct CursorAsset {
    std::optional<QImage> sourceImage;
    std::shared_ptr<const QByteArray> vectorDocument; // SVG bytes; its view box is the page
    QSizeF logicalSize;                               // natural size in points
    QPointF hotspotTopLeft;                           // from the box's top-left corner
    std::optional<QRectF> renderCropRect;             // part of the page drawn, in page coordinates
    std::optional<QSizeF> renderLogicalSize;          // size of what is drawn, when not logicalSize
    std::optional<QPointF> renderHotspotTopLeft;      // hotspot inside the drawn part
    std::optional<QSizeF> shadowReferenceLogicalSize;
    std::optional<CursorShadowStyle> shadowStyle; // none: the renderer's default shadow
    QString identity;                             // stable name for cache keys
    bool shouldPreserveSourceColors = true;
    bool shouldApplySourceShadow = false;
};

// The pictures of the shipped cursor shapes, built once per process (thread-safe) and
// read-only afterwards. Functions may be called from any thread.
namespace CursorAssets {

// ":/frambolt/cursors" (compiled into the render library).
QString systemCursorResourceRoot();
// The folder of a shape below the root; the arrow has none (it is drawn in code).
std::optional<QString> vectorResourceDirectoryName(MouseTraceCursorKind kind);
// Offset (0, −1), blur 2, black at 45 %.
CursorShadowStyle standardSystemCursorShadowStyle();
// The picture of every kind that has one: the shipped document, else the drawn fallback
// (arrow, I-beam).
const std::map<MouseTraceCursorKind, CursorAsset>& systemBaseCursorAssets();

// The smallest rectangle of pixels with alpha of 17 or more; none when there is none.
std::optional<QRect> opaquePixelBounds(const QImage& image);
// The asset's picture at a pixel size: a bitmap picture unchanged, a document rendered
// (cropped when asked and the asset has a crop). Premultiplied ARGB.
std::optional<QImage> renderedSourceImage(const CursorAsset& asset, int pixelWidth, int pixelHeight,
                                          bool useRenderCropRect);

// The drawn fallbacks, width × height pixels.
QImage fallbackVectorCursorImage(int width, int height);
QImage fallbackIBeamCursorImage(int width, int height);

} // namespace CursorAssets

} // namespace frambolt
