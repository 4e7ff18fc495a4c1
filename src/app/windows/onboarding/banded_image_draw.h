#pragma once

// Draws full-size pictures of onboarding layers at the painter's origin in bands of fewer
// than 96 rows: a longer list of spans is handed out to the raster engine's thread pool,
// whose hand-offs cost more than blending the picture itself.
//
// Thread contract: the painter's thread.

#include <QSize>

#include <functional>

class QImage;
class QPainter;

namespace frambolt {

void drawImageInBands(QPainter& painter, const QImage& image);

// Rows top … top + rows − 1 of `image`, sharing its pixels (valid while `image` is, and not
// detached from it).
QImage rowsOf(QImage& image, int top, int rows);
QImage rowsOf(const QImage& image, int top, int rows);

// Draws a picture of `size` that `fill` makes a band at a time: fill(top, rows, band) writes
// the picture's rows top … top + rows − 1 into the first `rows` rows of `band` (ARGB32
// premultiplied, size.width() wide), which is drawn at (0, top) before the next band is made.
// A band stays in the processor's cache between being made and blended, where a whole
// picture would be written out to memory and read back.
void drawBandsAsMade(QPainter& painter, QSize size,
                     const std::function<void(int top, int rows, QImage& band)>& fill);

// The same for a picture whose every pixel `fill` makes opaque, which replaces what the
// painter holds there. When the painter draws straight into an image (a window's backing
// store, a QImage) at a whole-pixel offset and nothing clips the picture, `fill` writes into
// that image's rows themselves and nothing is copied; otherwise its bands are drawn as above.
void drawOpaqueBandsAsMade(QPainter& painter, QSize size,
                           const std::function<void(int top, int rows, QImage& band)>& fill);

} // namespace frambolt
