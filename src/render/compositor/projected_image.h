#pragma once

// Draws a picture through a projective transform (a tilted, perspective window) onto an
// image, faster than the general path of the raster engine: the inverse mapping runs
// incrementally along each row, the picture is sampled bilinearly with its edge pixels
// repeated (eight pixels at a time where the processor allows), and the shape's coverage
// comes from a mask drawn once per shape. Solid shapes such as a border can be laid from
// such a mask too.
//
// Thread contract: pure functions, callable from any thread.

#include "core/cpu_level.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QTransform>

namespace frambolt {

// The antialiased coverage of `shape` (target coordinates) cut to `clip`: an Alpha8 image
// placed at `topLeft`.
struct CoverageMask {
    QImage mask;
    QPoint topLeft;
};
CoverageMask coverageMask(const QPainterPath& shape, const QRect& clip);

// Lays `colour` over `target` (ARGB32 premultiplied) where `coverage` covers it.
void fillCoverage(QImage& target, const CoverageMask& coverage, const QColor& colour);

// Lays `picture` (ARGB32 premultiplied) with its top left at `topLeft` onto `target` (ARGB32
// premultiplied), source-over, where `coverage` covers it. `opaque` says every pixel of the
// picture is opaque: fully covered runs are then copied row by row.
void layImage(QImage& target, const QImage& picture, QPoint topLeft, const CoverageMask& coverage,
              bool opaque);

// Draws `picture` (ARGB32 premultiplied) mapped by `pictureToTarget` onto `target` (ARGB32
// premultiplied), source-over, where `coverage` covers it. Returns false without drawing
// when the transform cannot be inverted.
bool drawProjectedImage(QImage& target, const QImage& picture, const QTransform& pictureToTarget,
                        const CoverageMask& coverage);

// Lays `samples` (what drawProjectedImage drew onto a transparent image: the picture's samples
// already weighed by their coverage) with its top left at `topLeft` onto `target`: the same
// pixels as drawing the picture there afresh.
void layProjectedSamples(QImage& target, const QImage& samples, QPoint topLeft);

// The path drawProjectedImage samples rows and works out span ends with at this process's
// level (AVX-512, AVX2 or plain).
CpuLevel projectedImagePath();

} // namespace frambolt
