#pragma once

// Draws a full-size picture of an onboarding layer at the painter's origin in bands of fewer
// than 96 rows: a longer list of spans is handed out to the raster engine's thread pool,
// whose hand-offs cost more than blending the picture itself.
//
// Thread contract: the painter's thread.

class QImage;
class QPainter;

namespace frambolt {

void drawImageInBands(QPainter& painter, const QImage& image);

} // namespace frambolt
