/*
 * Turns a caption style into the measures and colours of a small preview tile, and picks the size
 * and weight of its title. The functions share no state and can be called in any order.
 */
#include "editor/model/annotation_look/caption_preset_tile_look.h"

#include <algorithm>

namespace frambolt {

namespace {

QColor whiteAt(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

} // namespace

CaptionPresetTileLook captionStylePresetTileLook(const CaptionStyleSettings& style)
{
    CaptionPresetTileLook look;
    // A radius of 20 gives 12; 10 gives 6, raised to 10, and 40 gives 24, cut to 18.
    look.cornerRadius = std::clamp(style.cornerRadius * 0.6, 10.0, 18.0);
    const bool hasBackground = style.backgroundColor.alpha > 0.001;
    look.fill = hasBackground ? style.backgroundColor.qColor() : whiteAt(0.05);
    const bool strokeVisible = style.strokeWidth > 0.001 && style.strokeColor.alpha > 0.001;
    if (strokeVisible) {
        QColor border = style.strokeColor.qColor();
        border.setAlphaF(float(border.alphaF() * 0.9));
        look.border = border;
        // A stroke of 4 gives 1.68; 1 gives 0.42, raised to 1, and 6 gives 2.52, cut to 2.2.
        look.borderWidth = std::max(std::min(style.strokeWidth * 0.42, 2.2), 1.0);
    } else {
        look.border = whiteAt(hasBackground ? 0.08 : 0.12);
        look.borderWidth = 1;
    }
    look.text = style.textColor.qColor();
    // A strength of 18 gives 0.15; from 63 upwards the cap holds.
    look.shadowOpacity = std::min(style.shadowStrength / 180 + 0.05, 0.4);
    look.shadowRadius = style.shadowStrength > 0 ? 2 : 0;
    return look;
}

double captionStylePresetPreviewPointSize(const CaptionStyleSettings& style)
{
    return style.fontName ? 10.5 : 11;
}

QFont::Weight captionStylePresetPreviewFontWeight(double fontWeight)
{
    // The weights of the inspector's bold, semibold, medium and light options.
    if (fontWeight >= 0.4)
        return QFont::Bold;
    if (fontWeight >= 0.3)
        return QFont::DemiBold;
    if (fontWeight >= 0.23)
        return QFont::Medium;
    if (fontWeight <= -0.4)
        return QFont::Light;
    return QFont::Normal;
}

} // namespace frambolt
