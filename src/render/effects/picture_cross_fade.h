#pragma once

// The cross-fade of two opaque pictures of one size as one premultiplied picture, a band of
// rows at a time: `from` at opacity 1 − p drawn first and `to` at opacity p over it leave
// `to`·p + `from`·(1 − p)² and let p·(1 − p) of what lay beneath show, which is this picture
// drawn over it. Channel by channel in one loop instead of two translucent passes, with a
// plain and an AVX2 path that give the same bytes.
//
// Thread contract: pure functions, callable from any thread.

#include "core/cpu_level.h"

class QImage;

namespace frambolt {

// Rows top … top + rows − 1 of the cross-fade of `from` and `to` at p (0 … 1) into the first
// `rows` rows of `out`. All three ARGB32 premultiplied and as wide; `from` and `to` of one
// size holding those rows, `out` at least `rows` rows high. At p = 0 the rows are `from`'s,
// at p = 1 `to`'s.
void crossFadeRows(const QImage& from, const QImage& to, double p, int top, int rows, QImage& out);

// The path crossFadeRows takes at this process's level (AVX2 or plain).
CpuLevel pictureCrossFadePath();

} // namespace frambolt
