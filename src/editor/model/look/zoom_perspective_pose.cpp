/*
 * Looks up the fixed rotations, perspective and menu title of a preset. Left and right variants
 * mirror each other: X rotation and perspective agree while Y and Z change sign, so an edit to one
 * side needs its counterpart on the other.
 */
#include "editor/model/look/zoom_perspective_pose.h"

namespace frambolt {

ZoomPerspectivePose zoomPerspectivePose(ZoomPerspectivePreset preset)
{
    switch (preset) {
    // The braces fill the pose by position: X, Y, Z, then perspective. These numbers equal the
    // struct's defaults, so the fallback return after the switch is the flat pose too.
    case ZoomPerspectivePreset::flat: return {0, 0, 0, 0.5};
    case ZoomPerspectivePreset::subtleLeft: return {-4, 10, -1.5, 0.32};
    case ZoomPerspectivePreset::subtleRight: return {-4, -10, 1.5, 0.32};
    case ZoomPerspectivePreset::floatUp: return {10, 0, 0, 0.26};
    case ZoomPerspectivePreset::heroLeft: return {-10, 18, -2.5, 0.52};
    case ZoomPerspectivePreset::heroRight: return {-10, -18, 2.5, 0.52};
    case ZoomPerspectivePreset::isoLeft: return {45, 20, -30, 0.4};
    case ZoomPerspectivePreset::isoRight: return {45, -20, 30, 0.4};
    }
    return {};
}

QString title(ZoomPerspectivePreset preset)
{
    switch (preset) {
    case ZoomPerspectivePreset::flat: return QStringLiteral("Flat");
    case ZoomPerspectivePreset::subtleLeft: return QStringLiteral("Subtle Left");
    case ZoomPerspectivePreset::subtleRight: return QStringLiteral("Subtle Right");
    case ZoomPerspectivePreset::floatUp: return QStringLiteral("Float Up");
    case ZoomPerspectivePreset::heroLeft: return QStringLiteral("Hero Left");
    case ZoomPerspectivePreset::heroRight: return QStringLiteral("Hero Right");
    case ZoomPerspectivePreset::isoLeft: return QStringLiteral("Iso Left");
    case ZoomPerspectivePreset::isoRight: return QStringLiteral("Iso Right");
    }
    return {};
}

} // namespace frambolt
