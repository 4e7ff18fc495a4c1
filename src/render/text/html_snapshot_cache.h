#pragma once

// The snapshots of HTML annotations: pictures of normalised documents at a size in points and
// a scale, shared by everything that shows HTML (the preview's canvas, the HTML view, exports).
// A key (document, size, scale) is rendered once while its picture is kept: the least
// recently used pictures go once they hold more than the cache's byte limit.
//
// Live drawers ask with request(): the render runs off their thread, and a render that gives
// nothing is not repeated (the drawers keep their text fallback). Each box (an annotation)
// has at most one render at a time: a request made while its box's render runs waits, and a
// later request of the same box replaces it, so a burst of edits renders the first and the
// latest code, never the ones between. snapshotReady() says that a picture arrived, so
// drawers can draw again.
//
// An export asks with waitForPicture(), which draws on the calling thread (or waits for the
// render of the same key already running) and returns the picture or nothing.
//
// Thread contract: every function may be called from any thread; snapshotReady() is emitted on
// the thread the cache lives on. The destructor waits for the renders in flight.

#include "core/lru_cache.h"
#include "render/text/annotation_painter.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QThreadPool>
#include <QUuid>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace frambolt {

class HTMLSnapshotCache : public QObject {
    Q_OBJECT
public:
    // Renders a normalised document; runs on the cache's own threads or an export's, and may
    // block.
    using Renderer =
        std::function<std::optional<QImage>(const QString& document, QSizeF size, double scale)>;

    // Every edit of a box's code brings a new picture: 256 MiB hold a few hundred boxes.
    static constexpr std::size_t kDefaultByteLimit = std::size_t(256) << 20;

    explicit HTMLSnapshotCache(Renderer renderer, QObject* parent = nullptr,
                               std::size_t byteLimit = kDefaultByteLimit);
    ~HTMLSnapshotCache() override;

    // The picture of `html` (a fragment or a document, normalised here); never blocks.
    std::optional<QImage> lookup(const QString& html, QSizeF size, double scale) const;
    // Starts rendering `box`'s `html` unless the key is rendered, failed or being rendered;
    // while the box's previous render runs, this becomes the box's next one instead.
    void request(const QUuid& box, const QString& html, QSizeF size, double scale);
    // The picture of `html`, rendered on this thread when nothing has it yet (and again when
    // an earlier render of the key gave nothing), or what the render of the key running when
    // called gives, waited for; nothing when the render gives nothing. Blocks for a render.
    std::optional<QImage> waitForPicture(const QString& html, QSizeF size, double scale);
    // Renders started since construction, by request() and waitForPicture().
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
    // Why the last render gave nothing, in a user's words (told where an export draws a box
    // as plain text). Set once, before the cache is shared.
    using FailureReason = std::function<QString()>;
    void setFailureReason(FailureReason reason) { m_failureReason = std::move(reason); }
    QString failureReason() const;

signals:
    void snapshotReady();

private:
    using Key = std::pair<QString, QString>; // size and scale, document
    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            return qHash(key.first) ^ (qHash(key.second) * 31);
        }
    };
    struct Render {
        Key key;
        QString document;
        QSizeF size;
        double scale = 1;
    };
    static Render renderOf(const QString& html, QSizeF size, double scale);
    // Starts `render` for `box` on the pool; m_mutex held.
    void startLocked(const QUuid& box, Render render);
    // Stores what a render gave; m_mutex held. True when it gave a picture.
    bool storeLocked(const Key& key, std::optional<QImage> picture);

    Renderer m_renderer;
    MissingHelperNotice m_notice;
    FailureReason m_failureReason;
    mutable std::mutex m_mutex;
    std::condition_variable m_rendered; // a render ended (m_rendering shrank)
    // What renders gave, costing their pictures' and documents' bytes; none: the render gave
    // nothing (a lookup counts as a use). Used with m_mutex held (it has a lock of its own,
    // always taken after m_mutex).
    mutable LruCache<Key, std::optional<QImage>, KeyHash> m_done;
    std::set<Key> m_rendering; // guarded
    // The boxes whose render runs on the pool, with the request that follows it. Guarded.
    std::map<QUuid, std::optional<Render>> m_boxes;
    int m_rendersStarted = 0; // guarded
    QThreadPool m_pool;
};

// lookup(), and request() for the box when there is no picture yet: for the live preview's
// annotation painter, which draws its fallback meanwhile. The provider keeps the cache alive.
HTMLSnapshotProvider htmlSnapshotProvider(std::shared_ptr<HTMLSnapshotCache> cache);

} // namespace frambolt
