#pragma once

// Where a stage background's pictures come from: the shipped wallpapers and uploaded
// pictures, decoded. BackgroundPictures is the one the application uses; the drawing of a
// background reads its pictures through this and nothing else.
//
// Thread contract: as the implementation says (BackgroundPictures: any thread).

#include "render/backgrounds/background_presets.h"

#include <QImage>
#include <QUrl>

namespace frambolt {

class BackgroundPictureSource {
public:
    // Null when the preset has no picture or the file is missing or unreadable (misses are
    // not remembered, so a later call tries again).
    virtual QImage wallpaperImage(const WallpaperPreset& preset) = 0;
    virtual QImage defaultWallpaperImage() = 0;
    // An uploaded background picture; null when the URL is not a readable local picture.
    virtual QImage uploadedImage(const QUrl& url) = 0;

protected:
    ~BackgroundPictureSource() = default;
};

} // namespace frambolt
