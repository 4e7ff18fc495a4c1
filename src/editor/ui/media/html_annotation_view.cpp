/*
 * Draws a ready-made picture of an HTML document, found in a cache by document, size and scale. A
 * new document, a new size or a new cache sends a request; painting only looks up, and draws
 * nothing on a miss. When a picture is done, snapshotReady() repaints and the lookup is tried
 * again. Request and lookup must therefore pass the same three values.
 */
#include "editor/ui/media/html_annotation_view.h"

#include "core/main_thread_check.h"
#include "render/text/html_annotation_snapshot.h"
#include "render/text/html_snapshot_cache.h"

#include <QPainter>
#include <QUuid>

namespace frambolt {

HTMLAnnotationView::HTMLAnnotationView(SnapshotCache cache, QWidget* parent)
    : QWidget(parent), m_cache(std::move(cache))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HTMLAnnotationView::setSnapshotCache(SnapshotCache cache)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_cache = std::move(cache);
    // The new cache may not know the document already loaded, so it is asked for at once.
    requestSnapshot();
    update();
}

void HTMLAnnotationView::setHtml(const QString& html)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QString document = normalizedHTMLAnnotationDocument(html);
    // The normalised texts are compared, so differently written HTML that normalises to the same
    // document triggers no new load.
    if (document == m_lastLoadedDocument)
        return;
    m_lastLoadedDocument = std::move(document);
    ++m_loadCount;
    requestSnapshot();
    update();
}

void HTMLAnnotationView::snapshotReady()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    update();
}

double HTMLAnnotationView::scale() const
{
    return std::max(devicePixelRatioF(), 1.0);
}

void HTMLAnnotationView::requestSnapshot()
{
    // A view without a real size yet asks for nothing; resizeEvent() sends the request once it has
    // one.
    if (m_cache.request && !m_lastLoadedDocument.isEmpty() && width() > 1 && height() > 1)
        m_cache.request(m_lastLoadedDocument, size(), scale());
}

void HTMLAnnotationView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    requestSnapshot();
}

void HTMLAnnotationView::paintEvent(QPaintEvent*)
{
    if (!m_cache.lookup || m_lastLoadedDocument.isEmpty())
        return;
    const std::optional<QImage> picture = m_cache.lookup(m_lastLoadedDocument, size(), scale());
    if (!picture || picture->isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect()), *picture);
}

void useSharedSnapshotCache(HTMLAnnotationView& view, std::shared_ptr<HTMLSnapshotCache> cache)
{
    // Connected before the cache is handed over, since that already sends a request. The view as
    // receiver ends the connection when it is destroyed.
    QObject::connect(cache.get(), &HTMLSnapshotCache::snapshotReady, &view,
                     &HTMLAnnotationView::snapshotReady);
    // The view is one box: its renders follow one another, the latest document winning.
    view.setSnapshotCache(
        {[cache](const QString& document, QSizeF size, double scale) {
             return cache->lookup(document, size, scale);
         },
         [cache, box = QUuid::createUuid()](const QString& document, QSizeF size, double scale) {
             // The ID is made once with this closure, so all of the view's requests share it,
             // while another view gets its own.
             cache->request(box, document, size, scale);
         }});
}

} // namespace frambolt
