#pragma once

// The editor's snapshots of HTML annotations: pictures of normalised documents at a size in
// points and a scale, rendered off the GUI thread and shared by everything that shows HTML
// live (the preview's canvas and the HTML view). A key (document, size, scale) is rendered
// once; a render that gives nothing is not repeated, and its drawers keep their text
// fallback. snapshotReady() says that a picture arrived, so drawers can draw again.
//
// Thread contract: lookup(), request() and the provider may be called from any thread;
// snapshotReady() is emitted on the thread the cache lives on. The destructor waits for the
// renders in flight.

#include "render/text/annotation_painter.h"

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace frambolt {

class HTMLSnapshotCache : public QObject {
    Q_OBJECT
public:
    // Renders a normalised document; runs on the cache's own threads and may block.
    using Renderer =
        std::function<std::optional<QImage>(const QString& document, QSizeF size, double scale)>;

    explicit HTMLSnapshotCache(Renderer renderer, QObject* parent = nullptr);
    ~HTMLSnapshotCache() override;

    // The picture of `html` (a fragment or a document, normalised here); never blocks.
    std::optional<QImage> lookup(const QString& html, QSizeF size, double scale) const;
    // Starts rendering unless the key is rendered, failed or being rendered.
    void request(const QString& html, QSizeF size, double scale);
    // Renders started since construction.
    int rendersStarted() const;

    // What keeps the renders from giving pictures on this machine in a user's words (a helper
    // program not installed), told where an HTML box is edited; none: nothing known. Set once,
    // before the cache is shared.
    using MissingHelperNotice = std::function<std::optional<QString>()>;
    void setMissingHelperNotice(MissingHelperNotice notice) { m_notice = std::move(notice); }
    std::optional<QString> missingHelperNotice() const
    {
        return m_notice ? m_notice() : std::nullopt;
    }

signals:
    void snapshotReady();

private:
    using Key = std::pair<QString, QString>; // size and scale, document
    static Key keyOf(const QString& document, QSizeF size, double scale);

    Renderer m_renderer;
    MissingHelperNotice m_notice;
    mutable std::mutex m_mutex;
    std::map<Key, std::optional<QImage>> m_done; // guarded; none: the render gave nothing
    std::map<Key, bool> m_rendering;             // guarded
    int m_rendersStarted = 0;                    // guarded
    QThreadPool m_pool;
};

// lookup(), and request() when there is no picture yet: for the annotation painter, which
// draws its fallback meanwhile. The provider keeps the cache alive.
HTMLSnapshotProvider htmlSnapshotProvider(std::shared_ptr<HTMLSnapshotCache> cache);

} // namespace frambolt
