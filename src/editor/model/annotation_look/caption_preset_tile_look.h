#pragma once

// The miniature a caption preset tile draws: its plate, border, text colour and shadow, and
// the weight its title is set in when the preset's family cannot be had.
//
// Thread contract: pure functions, callable from any thread.

#include "render/caption_style.h"

#include <QColor>
#include <QFont>

namespace frambolt {

struct CaptionPresetTileLook {
    double cornerRadius = 10; // the preset's corner radius × 0.6, kept to 10…18
    QColor fill;              // the preset's background, else white at 5 %
    QColor border;            // its visible stroke at 90 %, else white at 8 % or 12 %
    double borderWidth = 1;   // stroke width × 0.42 within 1…2.2, else 1
    QColor text;
    double shadowOpacity = 0.05; // black: min(shadow ÷ 180 + 0.05, 0.4)
    double shadowRadius = 0;     // 2 with any shadow
    bool operator==(const CaptionPresetTileLook&) const = default;
};

CaptionPresetTileLook captionStylePresetTileLook(const CaptionStyleSettings& style);

// The title's size: 10.5 points when the preset names a family (even an empty one), else 11.
double captionStylePresetPreviewPointSize(const CaptionStyleSettings& style);
// A −1…1 weight as one of bold, demi-bold, medium, light or normal (at least bold → bold; at
// least semibold → demi-bold; at least medium → medium; at most light → light).
QFont::Weight captionStylePresetPreviewFontWeight(double fontWeight);

} // namespace frambolt
