#pragma once

// Blends one ARGB32 premultiplied picture over another of the same size with a composition
// mode, leaving exactly the pixels that QPainter::drawImage(0, 0, source) with that mode and
// opacity leaves on a raster image, through the same integer arithmetic. The raster engine
// blends Screen and Overlay one pixel at a time; here the AVX2 level blends eight pixels a
// step in 16-bit lanes with the same arithmetic, for layers that blend several pictures per
// frame. Both paths give the painter's bytes for premultiplied pixels.
//
// Thread contract: pure functions, callable from any thread.

#include "core/cpu_level.h"

#include <QImage>

namespace frambolt {

enum class ImageBlendMode { Screen, Overlay };

// `source` blended into `target` at `opacity` (0 … 1). Both ARGB32 premultiplied and of one
// size; otherwise nothing is drawn and false is returned.
bool blendImage(QImage& target, const QImage& source, ImageBlendMode mode, double opacity = 1);

// target = top over (middle over bottom), SourceOver twice, leaving exactly the pixels that
// drawing `bottom` with Source and the other two with drawImage leaves on a raster image. All
// four ARGB32 premultiplied and of one size; otherwise nothing is drawn and false is returned.
// `target` may be `bottom`.
bool stackOver(QImage& target, const QImage& bottom, const QImage& middle, const QImage& top);

// The path blends take at this process's level (AVX2 or plain).
CpuLevel imageBlendPath();

} // namespace frambolt
