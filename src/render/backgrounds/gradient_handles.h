#pragma once

// The editable geometry of a gradient background in the inspector's small preview: where the
// two handles of the shown style sit, which handle a press picks, and how a pointer location
// moves one. Locations and sizes are the preview's points; stored geometry is normalised
// (0 at the left and top edge, 1 at the right and bottom edge). Also the colour swatches the
// colour mode offers.
//
// Thread contract: pure functions, callable from any thread.

#include "render/backgrounds/background_presets.h"
#include "render/backgrounds/stage_background.h"
#include "render/editor_options.h"

#include <QPointF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace frambolt {

struct GradientHandlePosition {
    GradientControlHandle handle;
    QPointF point;

    bool operator==(const GradientHandlePosition&) const = default;
};

// A normalised point in `size`: each coordinate clamped to 0…1 (NaN becomes 0), then scaled
// by the side, taken as at least 1.
QPointF pointFromNormalized(QPointF normalized, QSizeF size);

// The first handle of each style edits the primary colour; the second the secondary one.
bool isStartGradientHandle(GradientControlHandle handle);

// The style's two handles, start first. The angular rotation handle lies at
// max(0.22 × the shorter side, 24) points from the centre along the rotation, unclamped.
std::vector<GradientHandlePosition> gradientHandles(const GradientRenderControls& controls,
                                                    EditorGradientStyle style, QSizeF size);

// The handle nearest to `location`; a tie goes to the start handle.
std::optional<GradientControlHandle> nearestGradientHandle(const GradientRenderControls& controls,
                                                           EditorGradientStyle style,
                                                           QPointF location, QSizeF size);

// Moves one handle to `location`, kept 8 points inside the preview (a preview with a side of
// 0.001 point or less puts it at the centre). The radial centre carries the radius handle
// along by the same offset (clamped to 0…1 only); the rotation handle sets the angle from the
// raw location, in −180…180 degrees, 0 pointing right, clockwise positive.
void updateGradientHandle(GradientRenderControls& controls, GradientControlHandle handle,
                          QPointF location, QSizeF size);

// The 16 colour swatches in display order: black, nine greys k/255, white, five dark tints;
// all opaque.
const std::vector<RGBAColorData>& colorPresets();

} // namespace frambolt
