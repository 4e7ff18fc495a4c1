/*
 * Builds the callable that gives an HTML box its rendered picture, or nothing when its page could
 * not be rendered. Copies of the callable share one record of failed pages and of boxes already
 * reported, so the render threads agree on both.
 */
#include "export/annotations/export_html_snapshots.h"

#include "render/text/html_annotation_snapshot.h"
#include "render/text/html_snapshot_cache.h"

#include <QUuid>

#include <mutex>
#include <set>

namespace frambolt {

namespace {

struct ExportHTMLFallbacks {
    std::mutex mutex;
    std::set<QString> failedPages; // snapshot keys; guarded
    std::set<QUuid> toldBoxes;     // guarded
};

} // namespace

HTMLSnapshotProvider exportHTMLSnapshotProvider(std::shared_ptr<HTMLSnapshotCache> cache,
                                                std::function<void(const QString&)> notice)
{
    auto fallbacks = std::make_shared<ExportHTMLFallbacks>();
    return [cache = std::move(cache), notice = std::move(notice),
            fallbacks](const QUuid& box, const QString& html, const QSizeF& size,
                       double scale) -> std::optional<QImage> {
        const QString key = htmlSnapshotCacheKey(html, size, scale);
        {
            const std::lock_guard lock(fallbacks->mutex);
            if (fallbacks->failedPages.contains(key))
                return std::nullopt;
        }
        // Waits without holding the lock, so a slow page does not block threads that ask for other
        // pages. Two threads may therefore both wait for the same page before either records its
        // failure.
        if (std::optional<QImage> picture = cache->waitForPicture(html, size, scale))
            return picture;
        bool tell = false;
        {
            const std::lock_guard lock(fallbacks->mutex);
            fallbacks->failedPages.insert(key);
            // `second` is true only at the box's first failure: a box that fails again at another
            // scale has a new key but gives no second notice.
            tell = fallbacks->toldBoxes.insert(box).second;
        }
        if (tell && notice)
            notice(QStringLiteral("An HTML box is drawn as plain text in this export: ") +
                   cache->failureReason());
        return std::nullopt;
    };
}

} // namespace frambolt
