/*
 * Produces the pointer pictures for the preview tiles and remembers them for the whole process.
 * The overload that takes a kind only resolves the asset, then hands on to the one that works out
 * the sizes, consults the map and draws on a miss. The mutex is taken once for the look-up and
 * once more for the store, so slow drawing does not hold up other threads.
 */
#include "editor/ui/inspector/screen/cursor_preview_image.h"

#include "editor/model/screen/screen_cursor_rules.h"
#include "render/cursor/mouse_cursor_render_service.h"

#include <QGuiApplication>
#include <QScreen>

#include <map>
#include <mutex>
#include <tuple>

namespace frambolt {

namespace {

using PreviewKey = std::tuple<QString, QString, int, int>; // identity, variant, pixels

// A function-local static is created on first use, and the language makes that creation
// thread-safe.
std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::map<PreviewKey, QImage>& cache() // guarded by cacheMutex()
{
    static std::map<PreviewKey, QImage> images;
    return images;
}

} // namespace

std::optional<CursorPreviewImage>
cursorPreviewImage(const CursorAsset& asset, RecordingCursorStyle style, double backingScale)
{
    const QString styleRaw = rawValue(style);
    const QSizeF logical = asset.renderLogicalSize.value_or(asset.logicalSize);
    const screen_cursor::PreviewSize size = screen_cursor::previewSize(logical, backingScale);
    // The pixel size is part of the key, so one pointer can have separate entries for screens of
    // density 1 and 2. The shown size is left out because each call computes it afresh, also on a
    // hit.
    const PreviewKey key{
        asset.identity,
        MouseCursorRenderService::cacheVariant(styleRaw, asset.shouldPreserveSourceColors),
        size.pixels.width(), size.pixels.height()};
    {
        const std::lock_guard lock(cacheMutex());
        // The QImage copy shares its pixels, so little work is done under the lock.
        if (const auto found = cache().find(key); found != cache().end())
            return CursorPreviewImage{found->second, size.shown, true};
    }
    // Drawn outside the lock; two threads may draw the same key, the later store wins.
    std::optional<QImage> drawn = MouseCursorRenderService::drawCursorImage(
        asset, styleRaw, size.pixels.width(), size.pixels.height());
    // A failed drawing is not stored, so the next call for the same key tries again.
    if (!drawn || drawn->isNull())
        return std::nullopt;
    {
        const std::lock_guard lock(cacheMutex());
        cache()[key] = *drawn;
    }
    return CursorPreviewImage{*drawn, size.shown, false};
}

std::optional<CursorPreviewImage> cursorPreviewImage(RecordingCursorStyle style,
                                                     MouseTraceCursorKind kind,
                                                     const std::optional<QUrl>& customImage,
                                                     double backingScale)
{
    const auto asset = MouseCursorRenderService::cursorAsset(rawValue(style), kind, customImage);
    if (!asset)
        return std::nullopt;
    return cursorPreviewImage(*asset, style, backingScale);
}

double cursorPreviewBackingScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return std::max(screen ? screen->devicePixelRatio() : 2.0, 1.0);
}

} // namespace frambolt
