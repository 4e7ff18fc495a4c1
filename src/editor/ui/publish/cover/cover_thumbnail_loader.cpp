/*
 * Decodes a thumbnail on the global thread pool and calls back in the owner's thread, unless the
 * owner is deleted first, since it owns the watcher and is the connection's context.
 */
#include "editor/ui/publish/cover/cover_thumbnail_loader.h"
#include "core/thread_hand_off.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

namespace frambolt {

void loadCoverThumbnail(QObject* owner, const QString& path, QSize size, bool fill,
                        std::function<void(const QImage& image)> done)
{
    auto* watcher = new QFutureWatcher<QImage>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, done = std::move(done)] {
                         done(watcher->result());
                         watcher->deleteLater();
                     });
    watcher->setFuture(runOnPool(*QThreadPool::globalInstance(), [path, size, fill] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize natural = reader.size();
        // Scales to twice the requested size: a 1000 × 500 image fitted to 154 × 88 is read at 308
        // × 154.
        if (natural.isValid() && !natural.isEmpty())
            reader.setScaledSize(natural.scaled(size * 2, fill ? Qt::KeepAspectRatioByExpanding
                                                               : Qt::KeepAspectRatio));
        // A failed read gives a null image, which is still passed to the callback.
        return reader.read();
    }));
}

} // namespace frambolt
