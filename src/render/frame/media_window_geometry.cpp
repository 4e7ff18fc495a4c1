/*
 * Turns a stored look into the media window's rectangle, the picture's rectangle inside it and the
 * style values in stage pixels. The window comes from mediaContainerRect, and
 * mainMediaImageDrawRect expects a window laid out for the same look and source. Both ask
 * mainMediaContentMode, so the source's aspect is settled once: by shrinking the window in fit
 * mode, or by letting the picture overhang it in fill mode.
 */
#include "render/frame/media_window_geometry.h"

#include "render/caption_style.h"
#include "render/zoom_projection.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

PositionGridPlacement contentPosition(const ZelEditorState& state)
{
    return enumFromRawValue<PositionGridPlacement>(state.mediaContentPositionRawValue)
        .value_or(PositionGridPlacement::center);
}

LayerStroke stroke(const std::optional<RGBAColorData>& color, std::optional<double> width,
                   std::optional<double> opacity)
{
    LayerStroke result;
    result.width = std::clamp(width.value_or(kDefaultLayerStrokeWidth), 0.0, 24.0);
    result.color = resolvedLayerStrokeColor(color).qColor();
    // The stored opacity replaces any alpha that the colour brought along.
    result.color.setAlphaF(
        float(std::clamp(opacity.value_or(kDefaultLayerStrokeOpacity), 0.0, 1.0)));
    return result;
}

} // namespace

QRectF mainMediaWindowRect(const QSizeF& stageSize, const QSizeF& sourceSize,
                           const ZelEditorState& state)
{
    const QRectF container = mediaContainerRect(stageSize, state);
    if (mainMediaContentMode(state) == VideoTransformContentMode::fill)
        return container;
    // An unmeasured source has no aspect to keep, and dividing by its zero side must be avoided.
    if (sourceSize.width() <= 0 || sourceSize.height() <= 0)
        return container;
    // The smaller ratio fits: a 1000×1000 source in a 1600×900 container gets s = 0.9 and a
    // 900×900 window.
    const double s =
        std::min(container.width() / sourceSize.width(), container.height() / sourceSize.height());
    return positionedRect(sourceSize * s, container, contentPosition(state));
}

QRectF mainMediaImageDrawRect(const QSizeF& sourceSize, const QRectF& rect,
                              const ZelEditorState& state)
{
    if (mainMediaContentMode(state) == VideoTransformContentMode::fit)
        return rect;
    if (sourceSize.width() <= 0 || sourceSize.height() <= 0)
        return rect;
    // The larger ratio covers: a 1600×900 source in an 800×800 window gets s = 0.889, so about
    // 1422×800, and the surplus width hangs over the window's sides.
    const double s =
        std::max(rect.width() / sourceSize.width(), rect.height() / sourceSize.height());
    return positionedRect(sourceSize * s, rect, contentPosition(state));
}

QRectF anchoredScaledRect(const QRectF& rect, double scale, QPointF anchor)
{
    // Written as a negation so that a NaN scale also returns the rect unchanged.
    if (!(scale > 0) || std::abs(scale - 1) <= 0.0001)
        return rect;
    const double ax = std::clamp(anchor.x(), 0.0, 1.0);
    const double ay = std::clamp(anchor.y(), 0.0, 1.0);
    // With left 100, width 200, anchor 0.25 and scale 2, the anchor is at 150; the new left is 100
    // + 50 − 100 = 50, and 50 + 0.25 × 400 is 150 again.
    const double w = rect.width() * scale;
    const double h = rect.height() * scale;
    return {rect.left() + ax * rect.width() - ax * w, rect.top() + ay * rect.height() - ay * h, w,
            h};
}

double scaledCornerRadius(const QSizeF& windowSize, const QSizeF& stageSize,
                          const ZelEditorState& state)
{
    if (std::isnan(state.cornerRadius) || state.cornerRadius < 0)
        return 0;
    const double half = std::max(std::min(windowSize.width(), windowSize.height()) * 0.5, 0.0);
    return std::min(half, state.cornerRadius * stageScaleFactor(stageSize));
}

double scaledLayerBlurRadius(const QSizeF& stageSize, const ZelEditorState& state)
{
    const double blur = std::isnan(state.layerBlur) ? 0 : std::clamp(state.layerBlur, 0.0, 100.0);
    return blur * stageScaleFactor(stageSize);
}

double mediaWindowShadowRadius(const QSizeF& stageSize, const ZelEditorState& state)
{
    return std::max((state.shadowStrength * 0.62 + 3) * stageScaleFactor(stageSize), 1.0);
}

double mediaWindowShadowOffsetY(double shadowRadius)
{
    return std::max(shadowRadius * 0.3, 2.0);
}

LayerStroke mediaWindowStroke(const ZelEditorState& state)
{
    return stroke(state.mediaStrokeColor, state.mediaStrokeWidth, state.mediaStrokeOpacity);
}

LayerStroke cameraStroke(const ZelEditorState& state)
{
    return stroke(state.cameraPiPStrokeColor, state.cameraPiPStrokeWidth,
                  state.cameraPiPStrokeOpacity);
}

} // namespace frambolt
