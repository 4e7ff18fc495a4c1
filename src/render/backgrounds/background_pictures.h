#pragma once

// The pictures that stage backgrounds draw: the shipped wallpapers, looked up only in the
// resource folders the application hands in (never in the directory the process was started
// from), and the pictures users upload as backgrounds. Decoded pictures are kept for reuse.
//
// Thread contract: every member may be called from any thread; the caches are guarded by
// m_mutex, which is never held while a file is decoded.

#include "render/backgrounds/background_presets.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace frambolt {

class BackgroundPictures {
public:
    // `resourceFolders`: the application's resource roots in search order; wallpapers lie in
    // their "wallpapers" folder.
    explicit BackgroundPictures(QStringList resourceFolders);

    const QStringList& resourceFolders() const { return m_resourceFolders; }

    // "<root>/wallpapers/<name>.jpg" of the first root that has it.
    std::optional<QString> bundledWallpaperPath(const QString& resourceName) const;
    // The picture of the "system" wallpaper: the shipped "EditorWallpaper.jpg".
    std::optional<QString> defaultWallpaperPath() const;

    // Null when the preset has no picture or the file is missing or unreadable (misses are
    // not remembered, so a later call tries again).
    QImage wallpaperImage(const WallpaperPreset& preset);
    QImage defaultWallpaperImage();
    // An uploaded background picture; null when the URL is not a readable local picture.
    QImage uploadedImage(const QUrl& url);

private:
    QImage cachedOrLoaded(const QString& path);

    const QStringList m_resourceFolders;
    std::mutex m_mutex;
    // Most recently used first; at most kCacheCount entries. Guarded by m_mutex.
    std::list<std::pair<QString, QImage>> m_cache;
    static constexpr std::size_t kCacheCount = 24;
};

} // namespace frambolt
