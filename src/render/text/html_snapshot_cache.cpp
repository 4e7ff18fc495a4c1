#include "render/text/html_snapshot_cache.h"

#include "render/text/html_annotation_snapshot.h"
#include "core/thread_hand_off.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Each render runs a browser: two at once keep a second annotation from waiting behind the
// first without crowding the machine.
constexpr int kConcurrentRenders = 2;

} // namespace

HTMLSnapshotCache::HTMLSnapshotCache(Renderer renderer, QObject* parent)
    : QObject(parent), m_renderer(std::move(renderer))
{
    m_pool.setMaxThreadCount(kConcurrentRenders);
}

HTMLSnapshotCache::~HTMLSnapshotCache()
{
    m_pool.waitForDone();
}

HTMLSnapshotCache::Key HTMLSnapshotCache::keyOf(const QString& document, QSizeF size, double scale)
{
    return {QStringLiteral("%1x%2@%3")
                .arg(std::llround(size.width() * 100))
                .arg(std::llround(size.height() * 100))
                .arg(std::llround(std::max(scale, 1.0) * 100)),
            document};
}

std::optional<QImage> HTMLSnapshotCache::lookup(const QString& html, QSizeF size,
                                                double scale) const
{
    const Key key = keyOf(normalizedHTMLAnnotationDocument(html), size, scale);
    const std::lock_guard lock(m_mutex);
    const auto found = m_done.find(key);
    return found == m_done.end() ? std::nullopt : found->second;
}

void HTMLSnapshotCache::request(const QString& html, QSizeF size, double scale)
{
    const QString document = normalizedHTMLAnnotationDocument(html);
    const Key key = keyOf(document, size, scale);
    {
        const std::lock_guard lock(m_mutex);
        if (m_done.contains(key) || m_rendering.contains(key))
            return;
        m_rendering.emplace(key, true);
        ++m_rendersStarted;
    }
    startOnPool(m_pool, [this, key, document, size, scale] {
        std::optional<QImage> picture =
            m_renderer ? m_renderer(document, size, scale) : std::nullopt;
        const bool drawn = picture && !picture->isNull();
        {
            const std::lock_guard lock(m_mutex);
            m_rendering.erase(key);
            m_done.insert_or_assign(key, drawn ? std::move(picture) : std::nullopt);
        }
        if (drawn)
            QMetaObject::invokeMethod(this, &HTMLSnapshotCache::snapshotReady,
                                      Qt::QueuedConnection);
    });
}

int HTMLSnapshotCache::rendersStarted() const
{
    const std::lock_guard lock(m_mutex);
    return m_rendersStarted;
}

HTMLSnapshotProvider htmlSnapshotProvider(std::shared_ptr<HTMLSnapshotCache> cache)
{
    return [cache = std::move(cache)](const QString& html, const QSizeF& size, double scale) {
        if (auto picture = cache->lookup(html, size, scale))
            return picture;
        cache->request(html, size, scale);
        return std::optional<QImage>();
    };
}

} // namespace frambolt
