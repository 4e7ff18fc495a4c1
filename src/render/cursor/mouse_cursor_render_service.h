#pragma once

// The recorded pointer as a picture: the cursor shape of a kind in a style (own colours, or a
// tinted silhouette with outline), scaled from the capture area to the drawn content, with a
// drop shadow and its hotspot. Pictures are cached per process.

#include "core/cursor_asset.h"

#include "project/mouse_trace_file.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

namespace frambolt {

struct RenderedMouseCursor {
    QImage image; // premultiplied ARGB, pixel size = size × backingScale (rounded, ≥ 6)
    QSizeF size;  // drawn size in the content's points
    QPointF hotspotTopLeft;  // in points from the image's top-left corner; goes on the pointer
    double backingScale = 1; // pixels per point, at least 1

    bool operator==(const RenderedMouseCursor&) const = default;
};

// Static functions; the picture cache is guarded by one mutex held only for look-ups and
// stores, never while drawing. Every function may be called from any thread (the preview on
// the main thread and the export compositor on its render thread at the same time).
class MouseCursorRenderService {
public:
    // `styleRawValue` is a cursor style's raw value ("Default", "Light", "Contrast", "Custom";
    // "Dark" and "System" draw as "Default"), `sizePercent` its size, `contentRect` where the
    // capture area is drawn. None for degenerate rectangles or when nothing can be drawn.
    static std::optional<RenderedMouseCursor>
    renderedCursor(const QString& styleRawValue, qint64 sizePercent, MouseTraceCursorKind kind,
                   const std::optional<QUrl>& customImageURL, const QRectF& contentRect,
                   const MouseTraceScreenRect& captureAreaOnScreen, double backingScale);

    // The picture for a style: "Custom" uses the image when it loads, else the system shape in
    // its own colours; "Light" and "Contrast" tint the system shape; the others keep its
    // colours.
    static std::optional<CursorAsset> cursorAsset(const QString& styleRawValue,
                                                  MouseTraceCursorKind kind,
                                                  const std::optional<QUrl>& customImageURL);
    // The kind's shipped picture, else the arrow's; a copy with the given colour choice.
    static std::optional<CursorAsset> systemCursorAsset(MouseTraceCursorKind kind,
                                                        bool preservesSourceColors);
    // A user's image, resolved through the media library and fitted into 1.35 × the arrow.
    static std::optional<CursorAsset> customCursorAsset(const QUrl& url);
    // "<style raw value>-original" or "<style raw value>-tinted".
    static QString cacheVariant(const QString& styleRawValue, bool preservesSourceColors);
    static std::optional<QImage> drawCursorImage(const CursorAsset& asset,
                                                 const QString& styleRawValue, int pixelWidth,
                                                 int pixelHeight);
};

} // namespace frambolt
