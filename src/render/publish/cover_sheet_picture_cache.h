#pragma once

// The pictures of a cover reference sheet read from their files and scaled once to the size
// the sheet draws them at, kept by file (path, modification time and byte size) and drawn
// size, so a later sheet of the same pictures neither decodes nor scales them again.
//
// Thread contract: any thread; one cache may be shared between threads (calls are
// serialised inside). Reading and scaling block: call it where the sheet is drawn, on a
// worker.

#include "render/publish/cover_reference_sheet.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <list>
#include <mutex>
#include <utility>
#include <vector>

namespace frambolt {

class CoverSheetPictureCache {
public:
    // `capacity`: how many scaled pictures are kept, the least recently used going first.
    explicit CoverSheetPictureCache(std::size_t capacity = 12);

    // The pictures of (path, title), ready for coverReferenceSheetImage: each readable one
    // (EXIF orientation applied) at the size its tile draws it at; an unreadable one null,
    // which the sheet leaves out. With exactly one readable picture it comes at its own size,
    // as the sheet is then that picture itself.
    std::vector<CoverSheetPicture> pictures(const std::vector<std::pair<QString, QString>>& files);

private:
    struct FileKey {
        QString path;
        QDateTime modified;
        qint64 bytes = -1;
        bool operator==(const FileKey&) const = default;
    };
    struct Entry {
        FileKey file;
        QSize drawnSize; // empty: the entry only says the file does not decode
        QImage image;
    };

    static FileKey keyOf(const QString& path);
    const Entry* find(const FileKey& file, QSize drawnSize);
    void store(Entry entry);

    std::size_t m_capacity;
    std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    // The source sizes of decodable files, and the files that do not decode.
    std::list<std::pair<FileKey, QSize>> m_sourceSizes;
};

} // namespace frambolt
