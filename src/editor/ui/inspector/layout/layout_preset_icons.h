#pragma once

// The small drawings that stand for the presentation and position presets in their strips.
// Colours come from one base, white at 95 % when the segment is selected and 72 % otherwise:
// the outline at 26 % of it, the main media at 54 %, the camera at the full base.
//
// Thread contract: main thread only (QPainter on a widget).

#include "render/layout/layout_presets.h"

#include <QRectF>
#include <QSizeF>

class QPainter;

namespace frambolt {

// 22 × 18 for the two vertical presets, 42 × 18 for the others.
QSizeF presentationPresetIconSize(GeneralPresentationPreset preset);
void drawPresentationPresetIcon(QPainter& painter, const QRectF& frame,
                                GeneralPresentationPreset preset, bool selected);
// Drawn for the canvas ratio: the media and camera sit where the preset puts them.
void drawPositionPresetIcon(QPainter& painter, const QRectF& frame, GeneralPositionPreset preset,
                            bool selected, EditorCanvasRatio ratio);

} // namespace frambolt
