/*
 * Turns the size presets of the main media and the camera into concrete numbers for a stage, and
 * works backwards from a look's numbers to the preset it shows. Small tables hold each preset's
 * percent and amounts; when the aspect ratio is kept, the percent drives one side and a fitting
 * routine derives the other. Matching recomputes a preset's metrics by the same path and compares
 * them with the current values within tolerances, so a change to a table or a fit moves both the
 * numbers and the recognition. State is passed in, and applyCameraLayerPreset alone writes to it.
 */
#include "render/layout/layout_preset_metrics.h"

#include "render/frame/stage_geometry.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kMetricPercentTolerance = 1;
// Camera sizes are fractions of the stage, so this is the same one-percent slack as the tolerance
// above, in the other unit.
constexpr double kMetricFractionTolerance = 0.01;
constexpr double kMetricAmountTolerance = 0.5;
// Absorbs binary rounding at the boundary: 0.31 - 0.30 comes out slightly above 0.01 and would
// otherwise miss a tolerance of 0.01.
constexpr double kMetricEpsilon = 1e-9;

bool metricWithin(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance + kMetricEpsilon; // a difference equal to it still matches
}

// percent is the driving side when the aspect ratio is kept, otherwise the width with a height of
// 100.
struct MainMediaPresetTable {
    double percent;
    double padding;
    double cornerRadius;
    double inset;
};

MainMediaPresetTable presetTableValues(MainMediaPreset preset)
{
    switch (preset) {
    case MainMediaPreset::defaultPreset: return {100, 40, 30, 50};
    case MainMediaPreset::twoThirds: return {67, 40, 20, 0};
    case MainMediaPreset::half: return {57, 40, 20, 0};
    case MainMediaPreset::full: return {100, 0, 0, 0};
    }
    return {100, 40, 30, 50};
}

// Has no inset, unlike the main media table: camera presets neither compare nor write one.
struct CameraPresetTable {
    double percent;
    double padding;
    double cornerRadius;
};

// cameraLayerPresetMetrics returns before this lookup for the default preset, so the row after the
// switch is a fallback with the same numbers as oneThird.
CameraPresetTable presetTableValues(CameraLayerPreset preset)
{
    switch (preset) {
    case CameraLayerPreset::oneThird: return {30, 40, 30};
    case CameraLayerPreset::half: return {39, 40, 30};
    case CameraLayerPreset::full: return {100, 0, 0};
    case CameraLayerPreset::defaultPreset: break;
    }
    return {30, 40, 30};
}

struct MediaLayoutArea {
    double aspect = 0; // width ÷ height of the layout area; 0 when there is none
    double source = 0; // width ÷ height of the media; 0 when unusable
};

// The margin is taken off both ends of both sides, so it changes the aspect as well as the size: a
// 1920 × 1080 stage with a margin of 90 leaves 1740 × 900, about 1.93 instead of 1.78. A margin
// that uses up a side leaves aspect at 0, which the callers test before dividing.
MediaLayoutArea mediaLayoutArea(const ZelEditorState& state, const LayoutPresetEnvironment& env)
{
    const double margin = scaledInset(env.stageSize, state) + scaledPadding(env.stageSize, state);
    const double width = env.stageSize.width() - 2 * margin;
    const double height = env.stageSize.height() - 2 * margin;
    MediaLayoutArea area;
    if (width > 0 && height > 0)
        area.aspect = width / height;
    const QSizeF source = env.sourceSize;
    // Media without a positive size is treated as 16:9, so 0 is left for a quotient that is not
    // finite or has underflowed.
    area.source =
        source.width() > 0 && source.height() > 0 ? source.width() / source.height() : 16.0 / 9.0;
    if (!std::isfinite(area.source) || area.source <= 0)
        area.source = 0;
    return area;
}

CameraPiPSettings resolvedPiP(const ZelEditorState& state, const QSizeF& stageSize)
{
    return resolvedCameraPiPSettings(state, stageSize);
}

bool metricsMatch(const CameraPiPSettings& current, const CameraLayerPresetMetrics& expected)
{
    return metricWithin(current.widthFraction, expected.widthNormalized,
                        kMetricFractionTolerance) &&
           metricWithin(current.heightFraction, expected.heightNormalized,
                        kMetricFractionTolerance) &&
           metricWithin(current.padding, expected.paddingAmount, kMetricAmountTolerance) &&
           metricWithin(current.cornerRadius, expected.cornerRadiusAmount, kMetricAmountTolerance);
}

} // namespace

QSizeF referenceStageSize(const QSizeF& liveStage, EditorCanvasRatio ratio)
{
    if (liveStage.width() > 1 && liveStage.height() > 1)
        return liveStage;
    return referenceCanvasSize(ratio);
}

EditorCanvasRatio resolvedCanvasRatio(const ZelEditorState& state, EditorCanvasRatio fallback)
{
    return enumFromRawValue<EditorCanvasRatio>(QStringView(state.canvasRatioRawValue))
        .value_or(fallback);
}

PercentPair mainMediaAspectRatioPairPreservingHeight(double heightPercent,
                                                     const ZelEditorState& state,
                                                     const LayoutPresetEnvironment& env)
{
    double h = std::clamp(heightPercent, 5.0, 100.0);
    const MediaLayoutArea area = mediaLayoutArea(state, env);
    // The working width is passed through as it is; the 5…100 clamp applies to the asked height
    // alone here.
    if (area.aspect <= 0 || area.source <= 0)
        return {env.mediaWidthPercent, h};
    // Percents are of sides with different lengths, hence the division by the area's aspect. With
    // media at 2.0 in an area at 1.0, a height of 80 needs a width of 160; the height drops to 1 /
    // 2 × 100 = 50 and the width becomes 100.
    const double w = h * area.source / area.aspect;
    if (w > 100)
        h = area.aspect / area.source * 100;
    else if (w < 5)
        h = area.aspect / area.source * 5;
    // If the two aspects differ by more than a factor of 20, no pair fits 5…100 on both sides; the
    // clamps then win and the aspect is no longer exact.
    h = std::clamp(h, 5.0, 100.0);
    return {std::clamp(h * area.source / area.aspect, 5.0, 100.0), h};
}

PercentPair mainMediaAspectRatioPairPreservingWidth(double widthPercent,
                                                    const ZelEditorState& state,
                                                    const LayoutPresetEnvironment& env)
{
    double w = std::clamp(widthPercent, 5.0, 100.0);
    const MediaLayoutArea area = mediaLayoutArea(state, env);
    if (area.aspect <= 0 || area.source <= 0)
        return {w, env.mediaHeightPercent};
    // The mirror of the height version: 4:3 media in a 16:9 area at width 100 needs a height of
    // 133.3, so the width drops to 75 and the height lands on 100.
    const double h = w * area.aspect / area.source;
    if (h > 100)
        w = area.source / area.aspect * 100;
    else if (h < 5)
        w = area.source / area.aspect * 5;
    w = std::clamp(w, 5.0, 100.0);
    return {w, std::clamp(w * area.aspect / area.source, 5.0, 100.0)};
}

MainMediaPresetMetrics mainMediaPresetMetrics(MainMediaPreset preset, const ZelEditorState& state,
                                              const LayoutPresetEnvironment& env)
{
    const MainMediaPresetTable table = presetTableValues(preset);
    MainMediaPresetMetrics metrics{table.percent, 100, table.padding, table.cornerRadius};
    if (state.mediaContainerKeepsAspectRatio.value_or(false)) {
        // The fit measures the layout area through the state, so the preset's padding has to be in
        // place before it runs. A copy keeps the caller's look untouched.
        ZelEditorState copy = state;
        copy.paddingAmount = table.padding;
        const PercentPair pair =
            layoutSizeFollowsWidth(resolvedCanvasRatio(state, env.canvasRatio))
                ? mainMediaAspectRatioPairPreservingWidth(table.percent, copy, env)
                : mainMediaAspectRatioPairPreservingHeight(table.percent, copy, env);
        metrics.width = pair.width;
        metrics.height = pair.height;
    }
    return metrics;
}

double mainMediaPresetInset(MainMediaPreset preset)
{
    return presetTableValues(preset).inset;
}

// Size, padding, inset and corner radius must all agree. With the aspect kept, two presets can end
// up the same size: if the area is twice as wide in aspect as the media, widths of 67 and 57 are
// both cut to 50 × 100. twoThirds and half share their other values too, so the earlier one in
// allCases is returned.
std::optional<MainMediaPreset> matchedMainMediaPreset(const ZelEditorState& state,
                                                      const LayoutPresetEnvironment& env)
{
    // Stored sizes are fractions and presets are percents. Each side falls back to the working
    // value on its own, so a look may store just one of them.
    const double width = state.mediaContainerWidthNormalized
                             ? *state.mediaContainerWidthNormalized * 100
                             : env.mediaWidthPercent;
    const double height = state.mediaContainerHeightNormalized
                              ? *state.mediaContainerHeightNormalized * 100
                              : env.mediaHeightPercent;
    for (const MainMediaPreset preset : allCases<MainMediaPreset>()) {
        const MainMediaPresetMetrics metrics = mainMediaPresetMetrics(preset, state, env);
        if (metricWithin(width, metrics.width, kMetricPercentTolerance) &&
            metricWithin(height, metrics.height, kMetricPercentTolerance) &&
            metricWithin(state.paddingAmount, metrics.padding, kMetricAmountTolerance) &&
            metricWithin(state.insetAmount, mainMediaPresetInset(preset), kMetricAmountTolerance) &&
            metricWithin(state.cornerRadius, metrics.cornerRadius, kMetricAmountTolerance))
            return preset;
    }
    return std::nullopt;
}

CameraLayerPresetMetrics cameraLayerPresetMetrics(CameraLayerPreset preset, const QSizeF& stageSize,
                                                  const ZelEditorState& state,
                                                  EditorCanvasRatio fallbackRatio)
{
    const CameraPiPSettings current = resolvedPiP(state, stageSize);
    // Echoes the camera's current settings, so comparing this result with them matches whatever
    // they are. Callers that test for or apply the default handle it separately.
    if (preset == CameraLayerPreset::defaultPreset)
        return {current.widthFraction, current.heightFraction, current.padding,
                current.cornerRadius};
    const CameraPresetTable table = presetTableValues(preset);
    if (!state.cameraPiPKeepsAspectRatio.value_or(false))
        return {table.percent / 100, 1, table.padding, table.cornerRadius};
    const double t = std::min(table.percent, 100.0);
    const bool byWidth = layoutSizeFollowsWidth(resolvedCanvasRatio(state, fallbackRatio));
    // A square at 30 percent on a 1920 × 1080 stage gives 0.30 × 0.533, which is 576 points each
    // way. At 100 percent the height would need 177.8, so the width falls to 56.25 and the height
    // to 100. The current other side matters just when the stage has no size.
    const PercentPair fitted =
        cameraShapeFit(cameraShapeAspect(cameraShape(state)), stageSize, byWidth, t,
                       (byWidth ? current.heightFraction : current.widthFraction) * 100);
    return {fitted.width / 100, fitted.height / 100, table.padding, table.cornerRadius};
}

bool cameraLayerPresetMatches(CameraLayerPreset preset, const ZelEditorState& state,
                              const QSizeF& stageSize, CameraLayerShape shape,
                              EditorCanvasRatio fallbackRatio)
{
    // Taken from the unmodified look, before the candidate receives the asked shape.
    const CameraPiPSettings current = resolvedPiP(state, stageSize);
    ZelEditorState candidate = state;
    candidate.cameraPiPShapeRawValue = storedCameraShape(shape);
    if (preset == CameraLayerPreset::defaultPreset) {
        // With the four values absent, resolving the candidate yields the defaults for this stage
        // and shape, which are then the expected numbers.
        candidate.cameraPiPWidthNormalized.reset();
        candidate.cameraPiPHeightNormalized.reset();
        candidate.cameraPiPPaddingAmount.reset();
        candidate.cameraPiPCornerRadiusAmount.reset();
        const CameraPiPSettings expected = resolvedPiP(candidate, stageSize);
        return metricsMatch(current, {expected.widthFraction, expected.heightFraction,
                                      expected.padding, expected.cornerRadius});
    }
    // Without this, a look that does not keep its aspect would be compared with the unfitted
    // metrics, where the height is the full stage.
    candidate.cameraPiPKeepsAspectRatio = true;
    return metricsMatch(current,
                        cameraLayerPresetMetrics(preset, stageSize, candidate, fallbackRatio));
}

std::optional<CameraLayerPreset> matchedCameraLayerPreset(const ZelEditorState& state,
                                                          const QSizeF& stageSize,
                                                          EditorCanvasRatio fallbackRatio)
{
    // One stored value is enough to rule out the default, even if it equals what would have been
    // resolved anyway.
    if (!state.cameraPiPWidthNormalized && !state.cameraPiPHeightNormalized &&
        !state.cameraPiPPaddingAmount && !state.cameraPiPCornerRadiusAmount)
        return CameraLayerPreset::defaultPreset;
    const CameraPiPSettings current = resolvedPiP(state, stageSize);
    // The default is left out because its metrics are the current settings and would match every
    // time.
    for (const CameraLayerPreset preset :
         {CameraLayerPreset::oneThird, CameraLayerPreset::half, CameraLayerPreset::full})
        if (metricsMatch(current,
                         cameraLayerPresetMetrics(preset, stageSize, state, fallbackRatio)))
            return preset;
    return std::nullopt;
}

void applyCameraLayerPreset(ZelEditorState& state, CameraLayerPreset preset,
                            const QSizeF& stageSize, EditorCanvasRatio fallbackRatio)
{
    if (preset == CameraLayerPreset::defaultPreset) {
        // Clearing, rather than writing the resolved numbers, is what lets
        // matchedCameraLayerPreset recognise the default later.
        state.cameraPiPWidthNormalized.reset();
        state.cameraPiPHeightNormalized.reset();
        state.cameraPiPPaddingAmount.reset();
        state.cameraPiPCornerRadiusAmount.reset();
        return;
    }
    // Computed in full before the first write, since the calculation reads the same fields of the
    // state.
    const CameraLayerPresetMetrics metrics =
        cameraLayerPresetMetrics(preset, stageSize, state, fallbackRatio);
    state.cameraPiPWidthNormalized = metrics.widthNormalized;
    state.cameraPiPHeightNormalized = metrics.heightNormalized;
    state.cameraPiPPaddingAmount = metrics.paddingAmount;
    state.cameraPiPCornerRadiusAmount = metrics.cornerRadiusAmount;
}

double cameraShapeAspect(CameraLayerShape shape)
{
    switch (shape) {
    case CameraLayerShape::portrait: return 0.75;
    case CameraLayerShape::landscape: return 4.0 / 3.0;
    case CameraLayerShape::square:
    case CameraLayerShape::circle: return 1;
    }
    return 1;
}

bool layoutSizeFollowsWidth(EditorCanvasRatio ratio)
{
    return ratio == EditorCanvasRatio::ratio16x9 || ratio == EditorCanvasRatio::ratio4x3;
}

PercentPair cameraShapeFit(double shapeAspect, const QSizeF& stageSize, bool widthDrives,
                           double drivingPercent, double otherPercent)
{
    const double stageW = stageSize.width();
    const double stageH = stageSize.height();
    // Written as a negated comparison so that a NaN side is caught as well as zero and negative
    // ones.
    if (!(stageW > 0) || !(stageH > 0))
        return widthDrives ? PercentPair{drivingPercent, otherPercent}
                           : PercentPair{otherPercent, drivingPercent};
    const double s = stageW / stageH;
    // The other dimension's percent that one percent of the driver needs, and back.
    const double k = widthDrives ? s / shapeAspect : shapeAspect / s;
    double p = drivingPercent;
    // On a 16:9 stage a width-driven square has k = 1.78: a driver of 100 would need 177.8 and is
    // cut to 56.25, so the other side is exactly 100. The clamps after it hold the range even for
    // stages so stretched that the shape cannot be kept.
    if (p * k > 100)
        p = 100 / k;
    else if (p * k < 5)
        p = 5 / k;
    p = std::clamp(p, 5.0, 100.0);
    const double other = std::clamp(p * k, 5.0, 100.0);
    return widthDrives ? PercentPair{p, other} : PercentPair{other, p};
}

std::optional<QString> storedCameraShape(CameraLayerShape shape)
{
    if (shape == CameraLayerShape::square)
        return std::nullopt;
    return rawValue(shape);
}

// An absent or unreadable value gives square, so the empty form written by storedCameraShape reads
// back as the same shape.
CameraLayerShape cameraShape(const ZelEditorState& state)
{
    return enumFromRawValue<CameraLayerShape>(state.cameraPiPShapeRawValue)
        .value_or(CameraLayerShape::square);
}

} // namespace frambolt
