/*
 * Paints the preset icons as an outline with a media shape and a smaller or equal camera shape
 * inside. Sizes are fractions of the frame passed in, mixed with a few fixed offsets and radii, so
 * the proportions are tuned to the small icon sizes and do not scale exactly. Both drawing
 * functions save the painter first and restore it last, because the helpers overwrite its pen and
 * brush.
 */
#include "editor/ui/inspector/layout/layout_preset_icons.h"

#include "editor/ui/editor_palette.h"

#include <QPainter>

#include <algorithm>

namespace frambolt {

namespace {

struct PresetIconColours {
    QColor outline;
    QColor media;
    QColor camera;
};

PresetIconColours presetIconColours(bool selected)
{
    // Selected gives about 0.25, 0.51 and 0.95 for outline, media and camera; unselected gives
    // about 0.19, 0.39 and 0.72.
    const double base = selected ? 0.95 : 0.72;
    return {editor_palette::white(base * 0.26), editor_palette::white(base * 0.54),
            editor_palette::white(base)};
}

void fillPresetShape(QPainter& painter, const QRectF& rect, double radius, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(rect, radius, radius);
}

void drawPresetOutline(QPainter& painter, const QRectF& frame, const QColor& colour)
{
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-wide pen straddles its path, so the half-unit inset keeps the whole stroke inside the
    // frame.
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

QRectF presetCentredRect(const QPointF& centre, double width, double height)
{
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

} // namespace

QSizeF presentationPresetIconSize(GeneralPresentationPreset preset)
{
    const bool vertical = preset == GeneralPresentationPreset::oneThirdTwoThirdsSplitVertical ||
                          preset == GeneralPresentationPreset::halfSplitVertical;
    return {vertical ? 22.0 : 42.0, 18.0};
}

void drawPresentationPresetIcon(QPainter& painter, const QRectF& frame,
                                GeneralPresentationPreset preset, bool selected)
{
    const PresetIconColours colours = presetIconColours(selected);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawPresetOutline(painter, frame, colours.outline);
    const double w = frame.width();
    const double h = frame.height();
    // For a 42 × 18 frame the content is 35.52 × 11.52 and the gap 2.52; for 22 × 18 it is 15.52 ×
    // 11.52 with a gap of 1.32.
    const double contentWidth = w - 0.36 * h; // O
    const double contentHeight = 0.64 * h;    // N
    const double gap = 0.06 * w;
    const QPointF centre = frame.center();
    // Camera left, media right, centred as one group. The shares add up to 0.92, which leaves room
    // for the gap: at 42 × 18, 0.28 and 0.64 give 9.95 + 2.52 + 22.73 = 35.20 of the 35.52
    // available.
    const auto row = [&](double cameraShare, double mediaShare) {
        const double cameraW = cameraShare * contentWidth;
        const double mediaW = mediaShare * contentWidth;
        const double left = centre.x() - (cameraW + gap + mediaW) / 2;
        const double top = centre.y() - contentHeight / 2;
        fillPresetShape(painter, {left, top, cameraW, contentHeight}, 3, colours.camera);
        fillPresetShape(painter, {left + cameraW + gap, top, mediaW, contentHeight}, 3,
                        colours.media);
    };
    // The same split turned on its side, camera on top. At 22 × 18, 0.28 and 0.6 take 3.23 + 1.32
    // + 6.91 = 11.46 of 11.52, while two halves take 11.92, a little over the content height but
    // well inside the frame.
    const auto column = [&](double cameraShare, double mediaShare) {
        const double width = 0.78 * contentWidth;
        const double cameraH = cameraShare * contentHeight;
        const double mediaH = mediaShare * contentHeight;
        const double top = centre.y() - (cameraH + gap + mediaH) / 2;
        const double left = centre.x() - width / 2;
        fillPresetShape(painter, {left, top, width, cameraH}, 3, colours.camera);
        fillPresetShape(painter, {left, top + cameraH + gap, width, mediaH}, 3, colours.media);
    };
    switch (preset) {
    case GeneralPresentationPreset::defaultPreset: {
        fillPresetShape(painter, presetCentredRect(centre, 0.56 * w, 0.72 * contentHeight + 4), 3,
                        colours.media);
        // At 42 × 18 the side is min(6.68, 7.14) = 6.68. The camera's centre lies 15.14 left of
        // the middle, so its right edge at -11.80 just clears the media's left edge at -11.76.
        const double side = std::min(0.58 * contentHeight, 0.17 * w);
        fillPresetShape(painter,
                        presetCentredRect(centre + QPointF(-(8 + 0.17 * w), 0.15 * h), side, side),
                        2.4, colours.camera);
        break;
    }
    case GeneralPresentationPreset::oneThirdTwoThirdsSplit: row(0.28, 0.64); break;
    case GeneralPresentationPreset::halfSplit: row(0.46, 0.46); break;
    case GeneralPresentationPreset::oneThirdTwoThirdsSplitVertical: column(0.28, 0.6); break;
    case GeneralPresentationPreset::halfSplitVertical: column(0.46, 0.46); break;
    }
    painter.restore();
}

void drawPositionPresetIcon(QPainter& painter, const QRectF& frame, GeneralPositionPreset preset,
                            bool selected, EditorCanvasRatio ratio)
{
    const PresetIconColours colours = presetIconColours(selected);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawPresetOutline(painter, frame, colours.outline);
    const QRectF inner = frame.adjusted(3, 3, -3, -3);
    const PresetPlacements cells = adjustedPositions(preset, ratio);
    const double mediaW = 0.34 * frame.width();
    const double mediaH = 0.48 * frame.height();
    // The track holds the media's centre, not its edges: shrinking the inner area by half the
    // media size keeps the shape inside it. At 42 × 18 the inner area is 36 × 12, the media 14.28
    // × 8.64 and the track 21.72 × 3.36.
    const QRectF mediaTrack = inner.adjusted(mediaW / 2, mediaH / 2, -mediaW / 2, -mediaH / 2);
    fillPresetShape(painter, presetCentredRect(point(cells.main, mediaTrack), mediaW, mediaH), 2.6,
                    colours.media);
    // The inset of 3 is half the 6 × 6 camera, for the same reason; a change to one needs the
    // other.
    const QRectF cameraTrack = inner.adjusted(3, 3, -3, -3);
    fillPresetShape(painter, presetCentredRect(point(cells.camera, cameraTrack), 6, 6), 2.1,
                    colours.camera);
    painter.restore();
}

} // namespace frambolt
