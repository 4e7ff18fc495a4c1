#pragma once

// The pixel size of a video export: the canvas ratio fitted into the resolution's long and
// short side (portrait ratios turn the bounds), both sides whole even numbers.
//
// Thread contract: pure functions, callable from any thread.

#include "export/options/editor_export_options.h"
#include "render/editor_options.h"

#include <QSize>

namespace frambolt {

// Each side to the nearest whole number (halves away from zero), at least 2, an odd one
// lowered by one: the sizes every encoder of ours accepts.
QSize evenExportSize(double width, double height);

// 720p 16:9 → 1280 × 720, 4:3 → 960 × 720, 9:16 → 720 × 1280; 4K 1:1 → 2160 × 2160.
QSize videoExportStageSize(EditorCanvasRatio ratio, EditorExportResolution resolution);

} // namespace frambolt
