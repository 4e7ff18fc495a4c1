#pragma once

// Where the main media window of a segment lies on a stage and how it is styled there: its
// rect, where the picture lies inside it, the zoom of rectangles about an anchor, and the
// corner, blur, shadow and stroke values scaled to the stage. Stage coordinates are pixels
// (or points) with the origin at the top left, y downwards.
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_editor_state.h"
#include "render/frame/stage_geometry.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace frambolt {

// The window rect for a look: the media container, or, in fit mode with a measured source,
// the source scaled to fit inside it at the content position.
QRectF mainMediaWindowRect(const QSizeF& stageSize, const QSizeF& sourceSize,
                           const ZelEditorState& state);

// Where the picture is drawn inside `rect`: the rect itself in fit mode (the window already
// has the source's aspect), else the source scaled to cover it at the content position.
QRectF mainMediaImageDrawRect(const QSizeF& sourceSize, const QRectF& rect,
                              const ZelEditorState& state);

// The rect scaled about a unit anchor (clamped to 0…1) so the anchor point stays put; the
// rect unchanged unless scale > 0 and |scale − 1| > 0.0001.
QRectF anchoredScaledRect(const QRectF& rect, double scale, QPointF anchor);

// The stored corner radius scaled to the stage, at most half the window's short side; 0 for
// a negative or NaN radius.
double scaledCornerRadius(const QSizeF& windowSize, const QSizeF& stageSize,
                          const ZelEditorState& state);
// The stored layer blur (0…100, NaN 0) scaled to the stage.
double scaledLayerBlurRadius(const QSizeF& stageSize, const ZelEditorState& state);

// Drop shadow of the media window: radius max((strength × 0.62 + 3) × k, 1) and a downward
// offset of max(radius × 0.3, 2).
double mediaWindowShadowRadius(const QSizeF& stageSize, const ZelEditorState& state);
double mediaWindowShadowOffsetY(double shadowRadius);

inline constexpr double kDefaultLayerStrokeWidth = 1.0;
inline constexpr double kDefaultLayerStrokeOpacity = 0.24;

// The window's and the camera's stroke: width (default 1, clamped to 0…24) and colour with
// the stored opacity (default 0.24, clamped to 0…1) as alpha.
struct LayerStroke {
    QColor color;
    double width = 0;

    bool operator==(const LayerStroke&) const = default;
};
LayerStroke mediaWindowStroke(const ZelEditorState& state);
LayerStroke cameraStroke(const ZelEditorState& state);

} // namespace frambolt
