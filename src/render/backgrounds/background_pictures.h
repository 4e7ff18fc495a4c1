#pragma once

// The pictures that stage backgrounds draw: the shipped wallpapers, looked up only in the
// resource folders the application hands in (never in the directory the process was started
// from), and the pictures users upload as backgrounds. Decoded pictures are kept for reuse, and
// so are the last static stage backgrounds drawn from them, so that compositors on several
// threads (an export's render workers) draw a background once between them.
//
// Thread contract: every member may be called from any thread; the caches are guarded by
// m_mutex and m_stageMutex, neither of which is held while a file is decoded or a background
// drawn.

#include "render/backgrounds/background_picture_source.h"
#include "render/backgrounds/background_presets.h"
#include "render/frame/frame_request.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace frambolt {

class BackgroundPictures final : public BackgroundPictureSource {
public:
    // `resourceFolders`: the application's resource roots in search order; wallpapers lie in
    // their "wallpapers" folder.
    explicit BackgroundPictures(QStringList resourceFolders);

    const QStringList& resourceFolders() const { return m_resourceFolders; }

    // "<root>/wallpapers/<name>.jpg" of the first root that has it.
    std::optional<QString> bundledWallpaperPath(const QString& resourceName) const;
    // The picture of the "system" wallpaper: the shipped "EditorWallpaper.jpg".
    std::optional<QString> defaultWallpaperPath() const;

    QImage wallpaperImage(const WallpaperPreset& preset) override;
    QImage defaultWallpaperImage() override;
    QImage uploadedImage(const QUrl& url) override;

    // The static stage background of `request` (staticStageBackground with these pictures),
    // drawn by the first caller that needs it and shared with every later one; a caller that
    // asks while another draws the same background waits for that drawing.
    QImage stageBackground(const FrameRequest& request);

private:
    QImage cachedOrLoaded(const QString& path);

    const QStringList m_resourceFolders;
    std::mutex m_mutex;
    // Most recently used first; at most kCacheCount entries. Guarded by m_mutex.
    std::list<std::pair<QString, QImage>> m_cache;
    static constexpr std::size_t kCacheCount = 24;
    // The most pixels a picture is kept at (64 MiB of pixels); a larger one is read scaled down.
    static constexpr double kMaximumPixels = 4096.0 * 4096.0;

    struct StageBackground {
        FrameRequest key; // what decides the background only (sameStaticBackground)
        QImage image;
        bool drawn = false; // false while a caller draws it
    };
    std::mutex m_stageMutex;
    std::condition_variable m_stageDrawn;
    // Most recently used first; at most kStageCount drawn ones. Guarded by m_stageMutex.
    std::list<StageBackground> m_stages;
    static constexpr std::size_t kStageCount = 2;
};

} // namespace frambolt
