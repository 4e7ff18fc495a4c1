/*
 * Renders HTML and keeps the results, sharing one record of finished and running keys between live
 * drawers and exports. A request finds its key known, replaces what waits behind its box's running
 * render, or starts a render on the pool; when that ends, the worker stores the result and starts
 * the waiting one if it is still needed. Exports render on their own thread but mark their key as
 * running in the same set, so neither side starts a key the other is rendering. The mutex guards
 * this bookkeeping and is released while the renderer runs.
 */
#include "render/text/html_snapshot_cache.h"

#include "render/text/html_annotation_snapshot.h"
#include "core/thread_hand_off.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Each render runs a browser: two at once keep a second box from waiting behind the first
// without crowding the machine.
constexpr int kConcurrentRenders = 2;

} // namespace

HTMLSnapshotCache::HTMLSnapshotCache(Renderer renderer, QObject* parent, std::size_t byteLimit)
    : QObject(parent), m_renderer(std::move(renderer)), m_done(0, byteLimit)
{
    // Limits the pool alone; waitForPicture() draws on its caller's thread and comes on top.
    m_pool.setMaxThreadCount(kConcurrentRenders);
}

HTMLSnapshotCache::~HTMLSnapshotCache()
{
    // The pool's tasks use `this`, so the members must outlive them.
    m_pool.waitForDone();
}

HTMLSnapshotCache::Render HTMLSnapshotCache::renderOf(const QString& html, QSizeF size,
                                                      double scale)
{
    Render render;
    render.document = normalizedHTMLAnnotationDocument(html);
    render.size = size;
    render.scale = scale;
    // The key holds the whole normalised document, not a hash, so different pages can't be
    // mistaken for each other, and a fragment with extra spaces around it shares the entry. Scales
    // below 1 share the key of scale 1.
    render.key = {QStringLiteral("%1x%2@%3")
                      .arg(std::llround(size.width() * 100))
                      .arg(std::llround(size.height() * 100))
                      .arg(std::llround(std::max(scale, 1.0) * 100)),
                  render.document};
    return render;
}

std::optional<QImage> HTMLSnapshotCache::lookup(const QString& html, QSizeF size,
                                                double scale) const
{
    const Key key = renderOf(html, size, scale).key;
    const std::lock_guard lock(m_mutex);
    // An absent key and one whose render gave nothing both come out as nothing here; request()
    // tells them apart.
    return m_done.object(key).value_or(std::nullopt);
}

void HTMLSnapshotCache::request(const QUuid& box, const QString& html, QSizeF size, double scale)
{
    Render render = renderOf(html, size, scale);
    const std::lock_guard lock(m_mutex);
    const auto running = m_boxes.find(box);
    // Tests that an entry exists, not that it holds a picture, so a failed render counts as done.
    if (m_done.object(render.key) || m_rendering.contains(render.key)) {
        // The latest request has (or will have) its picture: nothing waits behind the render.
        if (running != m_boxes.end())
            running->second.reset();
        return;
    }
    if (running != m_boxes.end()) {
        // With A rendering, requests for B and then C leave C waiting; one for A again would clear
        // it above.
        running->second = std::move(render);
        return;
    }
    startLocked(box, std::move(render));
}

void HTMLSnapshotCache::startLocked(const QUuid& box, Render render)
{
    m_rendering.insert(render.key);
    // An entry without a follow-up marks the box as busy.
    m_boxes[box].reset();
    ++m_rendersStarted;
    startOnPool(m_pool, [this, box, render = std::move(render)] {
        std::optional<QImage> picture =
            m_renderer ? m_renderer(render.document, render.size, render.scale) : std::nullopt;
        bool drawn = false;
        {
            const std::lock_guard lock(m_mutex);
            drawn = storeLocked(render.key, std::move(picture));
            const auto entry = m_boxes.find(box);
            std::optional<Render> next =
                entry == m_boxes.end() ? std::nullopt : std::move(entry->second);
            if (entry != m_boxes.end())
                m_boxes.erase(entry);
            // Another box or an export may have taken up the waiting key meanwhile. The box's old
            // entry is erased before this, because startLocked() makes a new one.
            if (next && !m_done.object(next->key) && !m_rendering.contains(next->key))
                startLocked(box, std::move(*next));
        }
        if (drawn)
            QMetaObject::invokeMethod(this, &HTMLSnapshotCache::snapshotReady,
                                      Qt::QueuedConnection);
    });
}

bool HTMLSnapshotCache::storeLocked(const Key& key, std::optional<QImage> picture)
{
    const bool drawn = picture && !picture->isNull();
    m_rendering.erase(key);
    // A 1000-character document with a 400 × 200 picture at 4 bytes per pixel costs 2000 + 320000
    // bytes; a failure costs its document alone.
    const std::size_t bytes = std::size_t(key.second.size()) * sizeof(QChar) +
                              (drawn ? std::size_t(picture->sizeInBytes()) : 0);
    m_done.setObject(key, drawn ? std::move(picture) : std::nullopt, bytes);
    // Wakes all waiters, since each may be waiting for a different key.
    m_rendered.notify_all();
    return drawn;
}

std::optional<QImage> HTMLSnapshotCache::waitForPicture(const QString& html, QSizeF size,
                                                        double scale)
{
    Render render = renderOf(html, size, scale);
    {
        std::unique_lock lock(m_mutex);
        // A render that ran when this call came is as recent as one started now.
        const bool waited = m_rendering.contains(render.key);
        m_rendered.wait(lock, [&] { return !m_rendering.contains(render.key); });
        // A kept picture is returned at once, but a failure just when this call waited for it; an
        // older failure is tried again below.
        if (const auto found = m_done.object(render.key); found && (*found || waited))
            return *found;
        m_rendering.insert(render.key);
        ++m_rendersStarted;
    }
    std::optional<QImage> picture =
        m_renderer ? m_renderer(render.document, render.size, render.scale) : std::nullopt;
    bool drawn = false;
    {
        const std::lock_guard lock(m_mutex);
        drawn = storeLocked(render.key, picture);
    }
    if (!drawn)
        return std::nullopt;
    QMetaObject::invokeMethod(this, &HTMLSnapshotCache::snapshotReady, Qt::QueuedConnection);
    return picture;
}

int HTMLSnapshotCache::rendersStarted() const
{
    const std::lock_guard lock(m_mutex);
    return m_rendersStarted;
}

QString HTMLSnapshotCache::failureReason() const
{
    const QString reason = m_failureReason ? m_failureReason() : QString();
    return reason.isEmpty() ? QStringLiteral("the HTML renderer gave no picture") : reason;
}

HTMLSnapshotProvider htmlSnapshotProvider(std::shared_ptr<HTMLSnapshotCache> cache)
{
    // After a failed render each redraw asks again, and request() returns at once as long as the
    // failure is kept.
    return [cache = std::move(cache)](const QUuid& box, const QString& html, const QSizeF& size,
                                      double scale) {
        if (auto picture = cache->lookup(html, size, scale))
            return picture;
        cache->request(box, html, size, scale);
        return std::optional<QImage>();
    };
}

} // namespace frambolt
