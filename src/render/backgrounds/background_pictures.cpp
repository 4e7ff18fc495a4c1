/*
 * Turns wallpaper names and uploaded URLs into decoded pictures, and whole requests into finished
 * stage backgrounds. Each picture request is first reduced to a path of an existing file and then
 * goes through cachedOrLoaded, which answers from the cache or decodes. stageBackground sits on
 * top: it hands this object to staticStageBackground as the picture source, so drawing a
 * background comes back into the picture methods and takes m_mutex. It therefore gives up
 * m_stageMutex while it draws.
 */
#include "render/backgrounds/background_pictures.h"

#include "project/file_system.h"
#include "render/backgrounds/frame_background.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

#include <algorithm>

namespace frambolt {

namespace {

// The order of the roots decides: a picture in an earlier root hides one of the same name in a
// later root. A folder with the wanted name does not count.
std::optional<QString> firstExisting(const QStringList& roots, const QString& relative)
{
    for (const QString& root : roots) {
        const QString path = QDir(root).filePath(relative);
        if (QFileInfo(path).isFile())
            return QDir::cleanPath(path);
    }
    return std::nullopt;
}

} // namespace

BackgroundPictures::BackgroundPictures(QStringList resourceFolders)
    : m_resourceFolders(std::move(resourceFolders))
{
}

std::optional<QString> BackgroundPictures::bundledWallpaperPath(const QString& resourceName) const
{
    // An empty name would otherwise look for "wallpapers/.jpg"; a name with a slash, such as
    // "a/b", gives no path.
    if (resourceName.isEmpty() || resourceName.contains(QLatin1Char('/')))
        return std::nullopt;
    return firstExisting(m_resourceFolders,
                         QStringLiteral("wallpapers/") + resourceName + QStringLiteral(".jpg"));
}

std::optional<QString> BackgroundPictures::defaultWallpaperPath() const
{
    return bundledWallpaperPath(QStringLiteral("EditorWallpaper"));
}

QImage BackgroundPictures::wallpaperImage(const WallpaperPreset& preset)
{
    // Gradient wallpapers and the "system" entry end here with a null image, which makes
    // drawWallpaper go on to a gradient.
    if (!preset.imageResourceName)
        return {};
    const auto path = bundledWallpaperPath(*preset.imageResourceName);
    return path ? cachedOrLoaded(*path) : QImage();
}

QImage BackgroundPictures::defaultWallpaperImage()
{
    const auto path = defaultWallpaperPath();
    return path ? cachedOrLoaded(*path) : QImage();
}

QImage BackgroundPictures::uploadedImage(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QString path = FileSystem::standardizedFileURL(url).toLocalFile();
    // Checked on every call, before the cache is asked, so an uploaded picture whose file has gone
    // gives null even while its decoded copy is still kept.
    if (!QFileInfo(path).isFile())
        return {};
    return cachedOrLoaded(path);
}

QImage BackgroundPictures::cachedOrLoaded(const QString& path)
{
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if (it->first == path) {
                // splice moves the list node without copying it, so the entry just used becomes
                // the last one to be dropped.
                m_cache.splice(m_cache.begin(), m_cache, it);
                return m_cache.front().second;
            }
        }
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file, so that a photo taken sideways comes out
    // upright.
    reader.setAutoTransform(true);
    // A picture of more than kMaximumPixels is read scaled down to about that many while it
    // decodes (what a 4K stage shows of it, blurred or not), so a huge picture neither fails
    // the reader's allocation limit nor holds more than 4 bytes × kMaximumPixels.
    const QSize stored = reader.size();
    // Multiplied as double because the product of two large int sides could overflow.
    const double pixels = double(stored.width()) * stored.height();
    if (stored.isValid() && pixels > kMaximumPixels &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // The square root spreads the reduction over both sides and keeps the proportions: 8192 ×
        // 8192 is four times the limit, so the scale is 0.5 and the picture is read at 4096 ×
        // 4096.
        const double scale = std::sqrt(kMaximumPixels / pixels);
        reader.setScaledSize(QSize(std::max(1, int(stored.width() * scale)),
                                   std::max(1, int(stored.height() * scale))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::lock_guard lock(m_mutex);
    m_cache.emplace_front(path, image);
    if (m_cache.size() > kCacheCount)
        m_cache.pop_back();
    return image;
}

QImage BackgroundPictures::stageBackground(const FrameRequest& request)
{
    const auto same = [&request](const StageBackground& kept) {
        return sameStaticBackground(kept.key, request);
    };
    std::unique_lock lock(m_stageMutex);
    while (true) {
        // Searched afresh after each wake-up: the wake may have been for another background, or
        // the wanted one may already have been trimmed, in which case this caller draws it itself.
        const auto kept = std::ranges::find_if(m_stages, same);
        if (kept == m_stages.end())
            break;
        if (kept->drawn) {
            m_stages.splice(m_stages.begin(), m_stages, kept);
            return m_stages.front().image;
        }
        m_stageDrawn.wait(lock); // another thread is drawing it
    }
    // Marked as being drawn, so that others wait for this drawing instead of repeating it.
    m_stages.push_front({staticBackgroundRequest(request), QImage(), false});
    lock.unlock();
    QImage image = staticStageBackground(request, *this);
    lock.lock();
    // The mark is still there, since trimming spares entries that are not drawn, and it is the
    // only one for this key, since callers with an equal request wait instead of adding another.
    const auto drawing = std::ranges::find_if(
        m_stages, [&](const StageBackground& kept) { return same(kept) && !kept.drawn; });
    drawing->image = image;
    drawing->drawn = true;
    m_stages.splice(m_stages.begin(), m_stages, drawing);
    // Only drawn ones are let go: a mark belongs to a drawing under way.
    for (auto it = m_stages.end(); m_stages.size() > kStageCount && it != m_stages.begin();) {
        // Walks from the least recently used end; erase returns the entry after the removed one,
        // so the next step back reaches the one before it.
        --it;
        if (it->drawn)
            it = m_stages.erase(it);
    }
    // Waiters for different backgrounds share this one condition, so all must wake and look for
    // their own.
    m_stageDrawn.notify_all();
    // The local image is returned because the entry may just have been trimmed, as happens when
    // two other drawings are under way.
    return image;
}

} // namespace frambolt
