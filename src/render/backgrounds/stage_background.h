#pragma once

// Drawing and rules of the stage background shared by the live preview and export: the mode
// of a stored look, the blur scaled to the stage, gradients, grid placement, the still of a
// looping background video and the dimming layer.
//
// Coordinates are pixels with the origin at the top left; normalized gradient geometry maps
// 0 to the rectangle's left/top and 1 to its right/bottom, as the editor shows it.
//
// Thread contract: pure functions, callable from any thread.

#include "project/zel_editor_state.h"
#include "render/editor_options.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <utility>

namespace frambolt {

// The mode of a stored look; a raw value that is none of the five is a wallpaper.
EditorBackgroundMode backgroundMode(const ZelEditorState& state);
// The gradient style of a stored look; an unknown raw value is linear.
EditorGradientStyle gradientStyle(const ZelEditorState& state);

// The stored blur (points at a stage whose short side is 1080; negative counts as 0) scaled
// to `stageSize` by short side / 1080 clamped to 0.2…3.
double scaledBackgroundBlur(QSizeF stageSize, const ZelEditorState& state);

struct GradientRenderControls {
    QPointF linearStart;
    QPointF linearEnd;
    QPointF radialCenter;
    QPointF radialRadiusHandle; // a point: the radius is its distance from the centre
    QPointF angularCenter;
    double angularRotationDegrees = 0;

    bool operator==(const GradientRenderControls&) const = default;
};

// The stored geometry, each normalized value clamped to 0…1 (NaN becomes 0).
GradientRenderControls gradientRenderControls(const ZelEditorState& state);

// The fallback pair used when no gradient preset gives colours.
std::pair<QColor, QColor> defaultGradientEndpointColors();
// (first, last) of the preset's colours (the default pair when there are none), each replaced
// by the stored primary/secondary colour when set (components clamped to 0…1).
std::pair<QColor, QColor> gradientEndpointColors(const ZelEditorState& state,
                                                 const QList<QColor>& presetColors);

// Fills `rect` with a gradient of `colors` (colour j of n at j / max(n − 1, 1)); black when
// there are no colours. Linear endpoints less than 1 px apart move the end 1 px right; a
// radial radius is at least 1; the angular style closes the sweep with the first colour.
void drawGradientBackground(QPainter& painter, const QRectF& rect, const QList<QColor>& colors,
                            EditorGradientStyle style, const GradientRenderControls& controls);
// A conic sweep about `centerNormalized` (clamped to 0…1) starting `rotationDegrees`
// clockwise from the right, the colour list closed with its first colour.
void drawConicGradient(QPainter& painter, const QRectF& rect, const QList<QColor>& colors,
                       QPointF centerNormalized, double rotationDegrees);
// The wallpaper of last resort: (0.18, 0.42, 0.53) to (0.06, 0.12, 0.20), top left to bottom
// right.
void drawDefaultWallpaperGradient(QPainter& painter, const QRectF& rect);

// The 20 % black layer over every stage background.
void drawStageDim(QPainter& painter, const QRectF& stageRect);

// The time in a looping background video of `videoDuration` seconds for a clip-local time:
// the time limited to 0…clipDuration, modulo the video's length.
double backgroundVideoFrameTime(double clipLocalTime, double clipDuration, double videoDuration);

// A video frame scaled to cover `stageSize`, centred, blurred by `blurRadius` when it is
// above 0.5, cropped to the stage. Null for an empty frame.
QImage backgroundVideoStill(const QImage& frame, QSizeF stageSize, double blurRadius);

} // namespace frambolt
