/*
 * Keeps the starred paths in QSettings, with no copy of the set held in memory. A change reads the
 * set with ids(), works out the new one and passes it to write(), which stores it sorted, syncs
 * and emits changed. The signal is sent inside that call, so directly connected listeners have
 * already run when the change returns.
 */
#include "editor/media_gallery/media_gallery_favorites.h"

#include "core/main_thread_check.h"
#include "project/file_system.h"

#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace frambolt {

MediaGalleryFavorites& MediaGalleryFavorites::shared()
{
    static MediaGalleryFavorites* store = new MediaGalleryFavorites; // lives for the process
    return *store;
}

QSet<QString> MediaGalleryFavorites::ids() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QSettings settings;
    settings.sync(); // another process may have written since
    const QVariant stored = settings.value(QLatin1String(kSettingsKey));
    QSet<QString> out;
    // Anything but a list of strings reads as no favourites.
    if (stored.typeId() == QMetaType::QStringList || stored.typeId() == QMetaType::QVariantList) {
        for (const QVariant& value : stored.toList()) {
            // One entry that is not a string discards the whole list, including the ids already
            // collected.
            if (value.typeId() != QMetaType::QString)
                return {};
            out.insert(value.toString());
        }
    } else if (stored.typeId() == QMetaType::QString) {
        out.insert(stored.toString()); // an INI list of one reads back as a string
    }
    return out;
}

void MediaGalleryFavorites::write(const QSet<QString>& ids)
{
    QStringList sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end()); // plain ordering, not the locale's
    QSettings settings;
    settings.setValue(QLatin1String(kSettingsKey), sorted);
    settings.sync();
    emit changed(ids);
}

void MediaGalleryFavorites::setFavorite(const QString& id, bool favorite)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Stored ids are standardized paths, so the given one takes that form before the lookup;
    // otherwise another spelling of the same path would count as a different file.
    const QString key = FileSystem::standardizedFilePath(id);
    QSet<QString> current = ids();
    if (favorite == current.contains(key))
        return;
    if (favorite)
        current.insert(key);
    else
        current.remove(key);
    write(current);
}

void MediaGalleryFavorites::remove(const QSet<QString>& removed)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QSet<QString> current = ids();
    current.subtract(removed);
    write(current);
}

void MediaGalleryFavorites::prune(const QSet<QString>& validIDs)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QSet<QString> current = ids();
    QSet<QString> kept = current;
    kept.intersect(validIDs);
    if (kept != current)
        write(kept);
}

void MediaGalleryFavorites::relocate(const std::map<QString, QUrl>& moves)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QSet<QString> current = ids();
    QSet<QString> remapped;
    // Each id is looked up once, so moves do not chain: with a to b and b to c, a star on a ends
    // on b and a star on b ends on c. Two ids that reach the same path merge into one.
    for (const QString& id : current) {
        const auto found = moves.find(id);
        remapped.insert(found == moves.end()
                            ? id
                            : FileSystem::standardizedFileURL(found->second).toLocalFile());
    }
    if (remapped != current)
        write(remapped);
}

} // namespace frambolt
