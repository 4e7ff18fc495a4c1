/*
 * Maps gradient geometry between the normalized form held in GradientRenderControls and points of
 * a preview, and supplies a table of swatch colours. gradientHandles turns the geometry of one
 * style into two points, nearestGradientHandle picks between those same points, and
 * updateGradientHandle writes a pointer location back into the controls. A drag therefore needs
 * the same size in all three calls, or the handle picked and the handle moved would sit in
 * different places. The controls belong to the caller; nothing about a drag is remembered here.
 */
#include "render/backgrounds/gradient_handles.h"

#include "core/finite_number.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace frambolt {

namespace {

// How far inside the preview a dragged handle stays, in points.
constexpr double kHandleInset = 8;

} // namespace

// For example (0.25, 2) in a 200 × 100 preview gives (50, 100): the 2 is clamped to 1 before
// scaling.
QPointF pointFromNormalized(QPointF normalized, QSizeF size)
{
    return {clampedToUnit(normalized.x()) * std::max(size.width(), 1.0),
            clampedToUnit(normalized.y()) * std::max(size.height(), 1.0)};
}

bool isStartGradientHandle(GradientControlHandle handle)
{
    switch (handle) {
    case GradientControlHandle::linearStart:
    case GradientControlHandle::radialCenter:
    case GradientControlHandle::angularCenter: return true;
    default: return false;
    }
}

std::vector<GradientHandlePosition> gradientHandles(const GradientRenderControls& controls,
                                                    EditorGradientStyle style, QSizeF size)
{
    using H = GradientControlHandle;
    switch (style) {
    case EditorGradientStyle::linear:
        return {{H::linearStart, pointFromNormalized(controls.linearStart, size)},
                {H::linearEnd, pointFromNormalized(controls.linearEnd, size)}};
    case EditorGradientStyle::radial:
        return {{H::radialCenter, pointFromNormalized(controls.radialCenter, size)},
                {H::radialRadius, pointFromNormalized(controls.radialRadiusHandle, size)}};
    case EditorGradientStyle::angular: {
        const QPointF centre = pointFromNormalized(controls.angularCenter, size);
        const double theta = controls.angularRotationDegrees * std::numbers::pi / 180;
        // The floor keeps the rotation handle apart from the centre handle in small previews: 200
        // × 100 gives 22, raised to 24, while 300 × 200 gives 44.
        const double radius = std::max(0.22 * std::min(size.width(), size.height()), 24.0);
        return {{H::angularCenter, centre},
                {H::angularRotation,
                 centre + QPointF(radius * std::cos(theta), radius * std::sin(theta))}};
    }
    }
    // A style value outside the three cases ends here with no handles, which nearestGradientHandle
    // reports as nullopt.
    return {};
}

std::optional<GradientControlHandle> nearestGradientHandle(const GradientRenderControls& controls,
                                                           EditorGradientStyle style,
                                                           QPointF location, QSizeF size)
{
    std::vector<GradientHandlePosition> handles = gradientHandles(controls, style, size);
    if (handles.empty())
        return std::nullopt;
    const auto distance = [&](const GradientHandlePosition& h) {
        return std::hypot(h.point.x() - location.x(), h.point.y() - location.y());
    };
    // Handles come start first and the sort is stable, so equal distances keep the start handle in
    // front.
    std::stable_sort(handles.begin(), handles.end(),
                     [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
    return handles.front().handle;
}

void updateGradientHandle(GradientRenderControls& controls, GradientControlHandle handle,
                          QPointF location, QSizeF size)
{
    // This centre stands when the size is too small to divide by.
    QPointF n(0.5, 0.5);
    if (size.width() > 0.001 && size.height() > 0.001) {
        const double insetX = kHandleInset / size.width();
        const double insetY = kHandleInset / size.height();
        // In a 200 point wide preview the inset is 0.04, so a pointer at x = -5 gives 0.04. Below
        // 16 points the lower limit exceeds the upper one, which std::clamp does not allow; this
        // nesting lets the upper limit win, so a width of 10 gives 0.2.
        n = {std::min(std::max(location.x() / size.width(), insetX), 1 - insetX),
             std::min(std::max(location.y() / size.height(), insetY), 1 - insetY)};
    }
    using H = GradientControlHandle;
    switch (handle) {
    case H::linearStart: controls.linearStart = n; break;
    case H::linearEnd: controls.linearEnd = n; break;
    case H::radialRadius: controls.radialRadiusHandle = n; break;
    case H::angularCenter: controls.angularCenter = n; break;
    case H::radialCenter: {
        // The offset has to be taken before the centre is overwritten. Moving the centre from x =
        // 0.5 to 0.7 shifts a radius handle at 0.9 to 1.1, which is clamped to 1, so the radius
        // shrinks there.
        const QPointF offset = n - controls.radialCenter;
        controls.radialCenter = n;
        const QPointF moved = controls.radialRadiusHandle + offset;
        controls.radialRadiusHandle = {clampedToUnit(moved.x()), clampedToUnit(moved.y())};
        break;
    }
    case H::angularRotation: {
        // Measured from the centre as drawn, so the angle agrees with gradientHandles. Only the
        // direction counts: a pointer straight below the centre gives 90 degrees at whatever
        // distance, because y grows downwards.
        const QPointF centre = pointFromNormalized(controls.angularCenter, size);
        controls.angularRotationDegrees =
            std::atan2(location.y() - centre.y(), location.x() - centre.x()) * 180 /
            std::numbers::pi;
        break;
    }
    }
}

const std::vector<RGBAColorData>& colorPresets()
{
    // Built once on first use, which C++ makes thread-safe; the returned reference stays valid for
    // later calls.
    static const std::vector<RGBAColorData> presets = [] {
        std::vector<RGBAColorData> colors{{0, 0, 0, 1}};
        for (const int k : {26, 51, 77, 102, 128, 153, 179, 204, 230})
            colors.push_back({k / 255.0, k / 255.0, k / 255.0, 1});
        colors.push_back({1, 1, 1, 1});
        colors.push_back({0.08, 0.12, 0.18, 1});
        colors.push_back({0.11, 0.19, 0.30, 1});
        colors.push_back({0.16, 0.12, 0.24, 1});
        colors.push_back({0.13, 0.19, 0.16, 1});
        colors.push_back({0.28, 0.17, 0.12, 1});
        return colors;
    }();
    return presets;
}

} // namespace frambolt
