#pragma once

// The media library's favourites: the standardized paths of the starred files, kept in the
// settings under "Frambolt.MediaGalleryFavorites" as a sorted list and shared by every editor
// window of the process. Each change re-reads the stored list first and changes only the
// entries it names, so a star set in one window is never lost to another window's write;
// every window hears `changed` and shows the new set.
//
// Thread contract: main thread only.

#include <QObject>
#include <QSet>
#include <QString>

#include <map>

class QUrl;

namespace frambolt {

class MediaGalleryFavorites : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSettingsKey = "Frambolt.MediaGalleryFavorites";

    // The process's store.
    static MediaGalleryFavorites& shared();

    // The stored set (read afresh).
    QSet<QString> ids() const;
    // Adds or removes one id; writes when the stored set changes.
    void setFavorite(const QString& id, bool favorite);
    // Removes `ids` (deleted files); writes even when none was a favourite.
    void remove(const QSet<QString>& ids);
    // Keeps only the favourites in `validIDs`; writes nothing when all are.
    void prune(const QSet<QString>& validIDs);
    // Moved files keep their stars under their new paths (old path → new URL).
    void relocate(const std::map<QString, QUrl>& moves);

signals:
    void changed(const QSet<QString>& ids);

private:
    MediaGalleryFavorites() = default;
    void write(const QSet<QString>& ids);
};

} // namespace frambolt
