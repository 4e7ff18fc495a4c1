#pragma once

// The drawer's look: sizes in points drawn as pixels, the kinds' colours.

#include "editor/ui/editor_palette.h"
#include "project/media_gallery_rules.h"

#include <QColor>
#include <QFont>

namespace frambolt::media_gallery_style {

// A system font of `points` (a point of the layout is a pixel on screen).
inline QFont font(double points, QFont::Weight weight = QFont::Normal)
{
    QFont f;
    f.setPointSizeF(points * 0.75);
    f.setWeight(weight);
    return f;
}

inline QColor cyan(double opacity)
{
    return editor_palette::rgb(0.196, 0.678, 0.902, opacity);
}
inline QColor orange(double opacity)
{
    return editor_palette::rgb(1.0, 0.584, 0.0, opacity);
}
inline QColor green(double opacity)
{
    return editor_palette::rgb(0.204, 0.78, 0.349, opacity);
}
inline QColor purple(double opacity)
{
    return editor_palette::rgb(0.686, 0.322, 0.871, opacity);
}
inline QColor yellow(double opacity)
{
    return editor_palette::rgb(1.0, 0.8, 0.0, opacity);
}
inline QColor red(double opacity)
{
    return editor_palette::rgb(1.0, 0.231, 0.188, opacity);
}

// The placeholder's colour of a kind at its own opacity, times `factor`.
inline QColor kindColor(MediaGalleryAssetKind kind, double factor = 1)
{
    switch (kind) {
    case MediaGalleryAssetKind::image: return cyan(0.88 * factor);
    case MediaGalleryAssetKind::video: return orange(0.9 * factor);
    case MediaGalleryAssetKind::sound: return green(0.86 * factor);
    case MediaGalleryAssetKind::json: return purple(0.86 * factor);
    }
    return editor_palette::white(factor);
}

// The kind's symbol in the sheets ("photo", "film", "speaker.wave.2", "curlybraces").
inline QString kindSymbol(MediaGalleryAssetKind kind)
{
    switch (kind) {
    case MediaGalleryAssetKind::image: return QStringLiteral("photo");
    case MediaGalleryAssetKind::video: return QStringLiteral("film");
    case MediaGalleryAssetKind::sound: return QStringLiteral("speaker.wave.2");
    case MediaGalleryAssetKind::json: return QStringLiteral("curlybraces");
    }
    return {};
}

} // namespace frambolt::media_gallery_style
