/*
 * Lays out the media container and the camera picture on a stage, and converts stored geometry
 * when the stage changes size or shape. Placements become fractions of the free space on a 5×5
 * grid, and stored lengths are multiplied by stageScaleFactor. The container lies in the content
 * area, which inset and padding leave free, while the camera is placed on the whole stage with
 * margins of its own. The two migrate functions rewrite the state in place; the other functions
 * only compute values from their arguments.
 */
#include "render/frame/stage_geometry.h"

#include "core/finite_number.h"
#include "render/annotation_roles.h"
#include "render/zoom_projection.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Cases are numbered row by row, five to a row: index 7 is column 2, row 1, which gives (0.5,
// 0.25).
QPointF fractionsOf(PositionGridPlacement placement)
{
    const std::size_t i = caseIndex(placement);
    return {static_cast<double>(i % 5) * 0.25, static_cast<double>(i / 5) * 0.25};
}

// The stage inset on every side by the scaled inset and padding.
QRectF contentArea(const QSizeF& stageSize, const ZelEditorState& state)
{
    // A large margin can make the area's width or height negative; it stays centred on the stage,
    // and mediaContainerRect's minimum sizes rely on that.
    const double margin = scaledInset(stageSize, state) + scaledPadding(stageSize, state);
    return QRectF(QPointF(0, 0), stageSize).adjusted(margin, margin, -margin, -margin);
}

// No stored fraction means the whole length. A stored one is kept within 0.05…1, so a container
// never asks for more than its area.
double requestedLength(double available, const std::optional<double>& fraction)
{
    if (!fraction)
        return available;
    return available * clampNumber(*fraction, 0.05, 1.0);
}

} // namespace

// Shares out the free space by the grid fractions. A 600 wide rect in a 1000 wide container moves
// 400 to the right in the last column. If the rect is larger than the container the free space is
// negative, so the same formula chooses which part overhangs: 1400 wide in the last column starts
// at −400. An index outside the grid centres the rect.
QRectF positionedRect(QSizeF size, const QRectF& container, PositionGridPlacement position)
{
    const size_t index = caseIndex(position);
    const double fx = index < 25 ? double(index % 5) / 4 : 0.5;
    const double fy = index < 25 ? double(index / 5) / 4 : 0.5;
    return {container.left() + fx * (container.width() - size.width()),
            container.top() + fy * (container.height() - size.height()), size.width(),
            size.height()};
}

// Empty for a missing or unknown raw value, which leaves the default to the caller.
std::optional<QPointF> gridFractions(const std::optional<QString>& placementRawValue)
{
    const auto placement = enumFromRawValue<PositionGridPlacement>(placementRawValue);
    if (!placement)
        return std::nullopt;
    return fractionsOf(*placement);
}

double scaledInset(const QSizeF& stageSize, const ZelEditorState& state)
{
    return std::max(state.insetAmount, 0.0) * stageScaleFactor(stageSize);
}

double scaledPadding(const QSizeF& stageSize, const ZelEditorState& state)
{
    return std::max(state.paddingAmount, 0.0) * stageScaleFactor(stageSize);
}

QRectF mediaContainerRect(const QSizeF& stageSize, const ZelEditorState& state)
{
    const QRectF area = contentArea(stageSize, state);
    // The 180×120 minimum wins over both the stored fraction and the area. With an area 1000 wide,
    // a fraction of 0.1 asks for 100 and gets 180; an area 100 wide also gets 180, and the centred
    // container then sticks out by 40 on each side.
    const double w = std::min(
        std::max(area.width(), 180.0),
        std::max(requestedLength(area.width(), state.mediaContainerWidthNormalized), 180.0));
    const double h = std::min(
        std::max(area.height(), 120.0),
        std::max(requestedLength(area.height(), state.mediaContainerHeightNormalized), 120.0));
    const QPointF f =
        gridFractions(state.mediaContainerPositionRawValue).value_or(QPointF(0.5, 0.5));
    return {area.left() + f.x() * (area.width() - w), area.top() + f.y() * (area.height() - h), w,
            h};
}

// Fill when the container was made smaller than its area in either direction, because the box then
// dictates the shape. A full-size container also fills if padding and corner radius are
// practically zero, so the media reaches the area's edges; otherwise the window takes the source's
// shape. Padding and radius are compared as stored, not scaled, so the mode does not depend on the
// stage size.
VideoTransformContentMode mainMediaContentMode(const ZelEditorState& state)
{
    const double w = state.mediaContainerWidthNormalized.value_or(1.0);
    const double h = state.mediaContainerHeightNormalized.value_or(1.0);
    if (w < 0.999 || h < 0.999)
        return VideoTransformContentMode::fill;
    if (std::abs(w - 1) <= 0.001 && std::abs(h - 1) <= 0.001 &&
        std::abs(state.paddingAmount) <= 0.5 && std::abs(state.cornerRadius) <= 0.5)
        return VideoTransformContentMode::fill;
    return VideoTransformContentMode::fit;
}

CameraPiPFallbackLayout defaultCameraPiPFallbackLayout(const QSizeF& stageSize)
{
    const double shortSide = std::min(stageSize.width(), stageSize.height());
    // The size is 24% of the short side, held between 132 and 240 pixels: a short side of 1080
    // gives 259.2 and so 240, one of 500 gives 120 and so 132. Size and corner radius are stage
    // pixels already, without the stage factor.
    return {std::max(std::min(0.24 * shortSide, 240.0), 132.0), 40 * stageScaleFactor(stageSize),
            30};
}

// Fills each setting that the look leaves out from the fallback layout, then clamps stored and
// default values alike, so cameraPiPLayout can use them without further range checks.
CameraPiPSettings resolvedCameraPiPSettings(const ZelEditorState& state, const QSizeF& stageSize)
{
    if (stageSize.width() <= 0 || stageSize.height() <= 0)
        return CameraPiPSettings{};
    const CameraPiPFallbackLayout fallback = defaultCameraPiPFallbackLayout(stageSize);
    const double k = stageScaleFactor(stageSize);
    CameraPiPSettings s;
    s.position = enumFromRawValue<PositionGridPlacement>(state.cameraPiPPositionRawValue)
                     .value_or(PositionGridPlacement::bottomLeft);
    s.shape = enumFromRawValue<CameraLayerShape>(state.cameraPiPShapeRawValue)
                  .value_or(CameraLayerShape::square);
    // The default size is the same pixel length in both directions, so each fraction is taken from
    // its own stage side. A 240 pixel camera on 1920×1080 is 0.125 wide and 0.222 high, which is a
    // square.
    s.widthFraction = state.cameraPiPWidthNormalized.value_or(
        clampNumber(fallback.size / std::max(stageSize.width(), 1.0), 0.05, 0.95));
    s.heightFraction = state.cameraPiPHeightNormalized.value_or(
        clampNumber(fallback.size / std::max(stageSize.height(), 1.0), 0.05, 0.95));
    // Fallback lengths are stage pixels but settings are unscaled, so they are divided by k here;
    // cameraPiPLayout multiplies by k again.
    s.padding = state.cameraPiPPaddingAmount.value_or(fallback.inset / k);
    s.inset = state.cameraPiPInsetAmount.value_or(0);
    s.cornerRadius = state.cameraPiPCornerRadiusAmount.value_or(fallback.cornerRadius / k);
    // Inverts the shadow formula of cameraPiPLayout to aim at a 12 pixel radius. For k = 2 the
    // strength is (6 − 3) / 0.62 = 4.84, and 2 × (0.62 × 4.84 + 3) is 12 again. Above k = 4 the
    // strength is clamped to 0 and the radius becomes 3k.
    s.shadowStrength =
        state.cameraPiPShadowStrength.value_or(clampNumber((12 / k - 3) / 0.62, 0, 100));
    s.widthFraction = clampNumber(s.widthFraction, 0.05, 1);
    s.heightFraction = clampNumber(s.heightFraction, 0.05, 1);
    s.padding = clampNumber(s.padding, 0, 120);
    s.inset = clampNumber(s.inset, 0, 120);
    s.cornerRadius = clampNumber(s.cornerRadius, 0, 120);
    s.shadowStrength = clampNumber(s.shadowStrength, 0, 100);
    return s;
}

std::optional<CameraPiPLayout> cameraPiPLayout(const QSizeF& stageSize, const ZelEditorState& state)
{
    // The negated test also turns away NaN sizes.
    if (!(stageSize.width() > 1 && stageSize.height() > 1))
        return std::nullopt;
    const CameraPiPSettings s = resolvedCameraPiPSettings(state, stageSize);
    const double k = stageScaleFactor(stageSize);
    const double sw = stageSize.width();
    const double sh = stageSize.height();
    // At least 48 pixels, even on a stage narrower than that, and otherwise no wider than the
    // stage.
    const double w = std::min(std::max(sw * s.widthFraction, 48.0), std::max(sw, 48.0));
    const double h = std::min(std::max(sh * s.heightFraction, 48.0), std::max(sh, 48.0));
    const double margin = k * (s.padding + s.inset);
    const QPointF f = fractionsOf(s.position);
    // The margin is kept on both sides and the grid fraction shares out the rest. A 240 pixel
    // square on 1920×1080 with margin 40 and fractions (0, 1) lies at x = 40, y = 40 + 760 = 800.
    // The clamp keeps the rect on the stage when margins are too large for the space.
    const double x = clampNumber(margin + f.x() * (sw - 2 * margin - w), 0, std::max(sw - w, 0.0));
    const double y = clampNumber(margin + f.y() * (sh - 2 * margin - h), 0, std::max(sh - h, 0.0));

    CameraPiPLayout layout;
    layout.rect = QRectF(x, y, w, h);
    // A circle ignores the stored radius; half the short side rounds a box that is not square into
    // a pill.
    layout.cornerRadius = s.shape == CameraLayerShape::circle
                              ? std::min(w, h) / 2
                              : std::min(std::max(k * s.cornerRadius, 0.0), std::min(w, h) / 2);
    layout.shadowRadius = std::max(k * (0.62 * s.shadowStrength + 3), 1.0);
    layout.shadowOffsetY = std::max(0.58 * layout.shadowRadius, 1.0);
    layout.scaleAnchor = f;
    return layout;
}

CameraPiPLayout scaledCameraPiPLayout(const CameraPiPLayout& layout, const QSizeF& from,
                                      const QSizeF& to)
{
    if (!(from.width() > 0 && from.height() > 0 && to.width() > 0 && to.height() > 0))
        return layout;
    const double sx = to.width() / from.width();
    const double sy = to.height() / from.height();
    // Radii and shadow use the smaller factor, so a corner radius of at most half the short side
    // stays within that limit after scaling.
    const double s = std::min(sx, sy);
    CameraPiPLayout out = layout;
    out.rect = QRectF(sx * layout.rect.left(), sy * layout.rect.top(), sx * layout.rect.width(),
                      sy * layout.rect.height());
    out.cornerRadius *= s;
    out.shadowRadius *= s;
    out.shadowOffsetY *= s;
    return out;
}

// Scales the preview's layout up when both stages have the same shape, instead of laying out anew,
// because the pixel limits do not grow with the stage. On a 640×360 preview the default camera is
// 132 high, or 37% of the stage; laid out directly at 1920×1080 it would be 240, or 22%. Scaling
// by 3 gives 396 and keeps the preview's proportions.
std::optional<CameraPiPLayout> cameraPiPLayoutForExport(const QSizeF& exportStageSize,
                                                        const ZelEditorState& state,
                                                        std::optional<QSizeF> previewStageSize)
{
    if (!(exportStageSize.width() > 1 && exportStageSize.height() > 1))
        return std::nullopt;
    if (previewStageSize && previewStageSize->width() > 1 && previewStageSize->height() > 1) {
        const double previewAspect = previewStageSize->width() / previewStageSize->height();
        const double exportAspect = exportStageSize.width() / exportStageSize.height();
        // The tolerance absorbs rounding of stage sizes to whole pixels. With clearly different
        // shapes the preview's layout would be distorted, so the export stage is laid out by
        // itself.
        if (std::abs(previewAspect - exportAspect) <= 0.002) {
            if (const auto layout = cameraPiPLayout(*previewStageSize, state))
                return scaledCameraPiPLayout(*layout, *previewStageSize, exportStageSize);
        }
    }
    return cameraPiPLayout(exportStageSize, state);
}

QSizeF previewStageSize(EditorCanvasRatio ratio, const QSizeF& measuredCanvas,
                        const QSizeF& fallback)
{
    if (!(measuredCanvas.width() > 1 && measuredCanvas.height() > 1))
        return fallback;
    const double r = aspectRatio(ratio);
    // The largest stage of the ratio that fits the canvas: a 1000×1000 canvas at 16:9 is limited
    // by its width and gives 1000×562.5.
    const QSizeF size = measuredCanvas.width() / measuredCanvas.height() <= r
                            ? QSizeF(measuredCanvas.width(), measuredCanvas.width() / r)
                            : QSizeF(measuredCanvas.height() * r, measuredCanvas.height());
    if (size.width() > 1 && size.height() > 1)
        return size;
    return fallback;
}

double annotationScaleFactor(const QSizeF& targetStageSize, std::optional<QSizeF> previewMediaSize,
                             std::optional<QSizeF> previewStageSize)
{
    // The media size takes precedence over the stage size when both are known.
    const std::optional<QSizeF> preview = previewMediaSize ? previewMediaSize : previewStageSize;
    if (!preview)
        return 1;
    const double target =
        std::max(std::min(targetStageSize.width(), targetStageSize.height()), 1.0);
    const double source = std::max(std::min(preview->width(), preview->height()), 1.0);
    // Compares short sides: a 1080 target against a 540 preview gives 2. The floor of 0.2 keeps
    // annotations from shrinking away on very small targets.
    return std::max(target / source, 0.2);
}

// Rewrites the container fractions so that the media window keeps its aspect on the new stage. It
// works in percent of the content area, and both areas use the state's current inset and padding.
void migrateMainMediaGeometry(ZelEditorState& state, const QSizeF& previousStageSize,
                              const QSizeF& nextStageSize, const QRectF& previousMediaRect)
{
    const QRectF previousArea = contentArea(previousStageSize, state);
    const QRectF nextArea = contentArea(nextStageSize, state);
    for (const QRectF& r : {previousArea, nextArea, previousMediaRect}) {
        // A degenerate area or rect has no usable aspect; the state is left untouched.
        if (!(r.width() > 1 && r.height() > 1))
            return;
    }
    const double widthPct = 100 * previousMediaRect.width() / previousArea.width();
    const double heightPct = 100 * previousMediaRect.height() / previousArea.height();
    const double mediaAspect = previousMediaRect.width() / previousMediaRect.height();
    const double previousAspect = previousArea.width() / previousArea.height();
    const double nextAspect = nextArea.width() / nextArea.height();

    double w = 0;
    double h = 0;
    // The side that took the larger share of the old area leads, and the other follows from the
    // aspect. A 1600×900 window filling its area, moved to a 900×1600 area, keeps w = 100 and gets
    // h = 100 × 0.5625 / 1.778 = 31.6, about 506 pixels.
    if (mediaAspect >= previousAspect) {
        w = clampNumber(widthPct, 5, 100);
        const double product = w * nextAspect / mediaAspect;
        // `product` is the other side's percentage. If it leaves 5…100, the leading side is
        // recomputed so that the other lands on the limit, since clamping that one alone would
        // change the aspect.
        if (product > 100)
            w = 100 * mediaAspect / nextAspect;
        else if (product < 5)
            w = 5 * mediaAspect / nextAspect;
        w = clampNumber(w, 5, 100);
        h = clampNumber(w * nextAspect / mediaAspect, 5, 100);
    } else {
        h = clampNumber(heightPct, 5, 100);
        const double product = h * mediaAspect / nextAspect;
        // A 900×900 window in a 1600×900 area has h = 100; in a 900×1600 area the width would need
        // 178%, so h becomes 56.25 and w 100, again 900×900.
        if (product > 100)
            h = 100 * nextAspect / mediaAspect;
        else if (product < 5)
            h = 5 * nextAspect / mediaAspect;
        h = clampNumber(h, 5, 100);
        w = clampNumber(h * mediaAspect / nextAspect, 5, 100);
    }
    state.mediaContainerWidthNormalized = w / 100;
    state.mediaContainerHeightNormalized = h / 100;
}

// Keeps canvas-anchored text at the same pixel distance from the stage's bottom edge. The stored
// fraction is converted from the old height to the new one, so this must run once per stage
// change: a second run with the same sizes would convert it again.
void migrateCanvasAnchoredTextAnnotations(ZelEditorState& state, const QSizeF& previousStageSize,
                                          const QSizeF& nextStageSize,
                                          std::optional<QRectF> previousMediaRect,
                                          const CanvasTextMigrationServices& services)
{
    if (previousStageSize.height() <= 1 || nextStageSize.height() <= 1)
        return;
    const QSizeF mediaSize = previousMediaRect ? previousMediaRect->size() : previousStageSize;
    // Annotations of an unknown tool, and every non-text one, stay exactly as stored.
    for (ZelAnnotation& annotation : state.annotations) {
        if (!enumFromRawValue<EditorTool>(QStringView(annotation.toolRawValue)))
            continue;
        ZelAnnotationGeometry::Text* text = annotation.geometry.asText();
        if (!text)
            continue;
        const auto stored =
            enumFromRawValue<TextBottomMarginAnchor>(annotation.textBottomMarginAnchorRawValue);
        const bool caption = isCaption(annotation);
        // Without a stored anchor, captions and other text each follow their own default from the
        // services.
        const TextBottomMarginAnchor anchor =
            stored.value_or(caption ? services.defaultCaptionBottomMarginAnchor
                                    : services.defaultTextBottomMarginAnchor);
        if (anchor != TextBottomMarginAnchor::canvas)
            continue;

        double a = 0;
        if (annotation.textBottomAnchorNormalized) {
            a = clampNumber(*annotation.textBottomAnchorNormalized, 0, 1);
        } else {
            // Derives the margin below the box from its centre: y = 0.9 with a 54 pixel box on a
            // 1080 stage gives 1 − 0.9 − 0.025 = 0.075. Without a measuring callback the height
            // counts as 0, and the margin runs from the centre.
            const double boxHeight =
                services.textBoxHeight ? services.textBoxHeight(annotation, mediaSize) : 0.0;
            a = clampNumber(1 - text->point.y -
                                0.5 * boxHeight / std::max(previousStageSize.height(), 1.0),
                            0, 1);
        }
        // A margin of 0.1 on a 1080 high stage is 108 pixels, which is 0.05625 of 1920. When the
        // new stage is too low for the distance, the clamp stops at 1.
        annotation.textBottomAnchorNormalized =
            clampNumber(a * previousStageSize.height() / nextStageSize.height(), 0, 1);
        if (services.centersTextHorizontallyOnCanvas &&
            services.centersTextHorizontallyOnCanvas(annotation))
            text->point.x = 0.5;
    }
}

} // namespace frambolt
