/*
 * Fits a width-to-height ratio into the bounds of a resolution by filling one side and deriving
 * the other, then makes both sides even.
 */
#include "export/formats/export_stage_size.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

QSize evenExportSize(double width, double height)
{
    const auto side = [](double value) {
        const int rounded = std::max(2, int(std::lround(value)));
        return rounded - rounded % 2;
    };
    return QSize(side(width), side(height));
}

QSize videoExportStageSize(EditorCanvasRatio ratio, EditorExportResolution resolution)
{
    double longSide = 3840;
    double shortSide = 2160;
    switch (resolution) {
    case EditorExportResolution::p720: longSide = 1280, shortSide = 720; break;
    case EditorExportResolution::p1080: longSide = 1920, shortSide = 1080; break;
    case EditorExportResolution::p4k: break;
    }
    // A portrait ratio not listed here would be fitted into landscape bounds.
    const bool portrait =
        ratio == EditorCanvasRatio::ratio3x4 || ratio == EditorCanvasRatio::ratio9x16;
    const double maxWidth = portrait ? shortSide : longSide;
    const double maxHeight = portrait ? longSide : shortSide;
    const double aspect = aspectRatio(ratio);
    // A ratio narrower than the bounds is limited by height, otherwise by width. At 720p, 3:4 has
    // bounds of 720 × 1280; 0.75 is above 0.5625, so width limits and the result is 720 × 960.
    if (aspect < maxWidth / maxHeight)
        return evenExportSize(aspect * maxHeight, maxHeight);
    return evenExportSize(maxWidth, maxWidth / aspect);
}

} // namespace frambolt
