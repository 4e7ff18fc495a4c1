#pragma once

// The pictures of the cursor preview tiles: a kind's pointer in a style (or the user's picture
// in the Custom style) drawn by the cursor render service at 1.5 × its size and at the
// screen's pixel density, kept in a process-wide cache keyed by the picture's identity, the
// style's colour variant and the pixel size, so a pane drawn again draws no pointer again.
//
// Thread contract: any thread; the cache is guarded by one mutex held only for look-ups and
// stores, never while drawing.

#include "capture/capture_options.h"
#include "core/cursor_asset.h"

#include <QImage>
#include <QSizeF>
#include <QUrl>

#include <optional>

namespace frambolt {

struct CursorPreviewImage {
    QImage image; // pixel size = shown size × backing scale (rounded, at least 6 × 6)
    QSizeF shown; // points on the tile
    bool fromCache = false;
};

// The picture of `asset` drawn in `style` at `backingScale` (at least 1); none when the
// render service draws nothing.
std::optional<CursorPreviewImage>
cursorPreviewImage(const CursorAsset& asset, RecordingCursorStyle style, double backingScale);
// The tile's picture of a kind: the style's asset with `customImage` (used in Custom only).
std::optional<CursorPreviewImage> cursorPreviewImage(RecordingCursorStyle style,
                                                     MouseTraceCursorKind kind,
                                                     const std::optional<QUrl>& customImage,
                                                     double backingScale);
// The main screen's pixel density, 2 without a screen, at least 1.
double cursorPreviewBackingScale();

} // namespace frambolt
