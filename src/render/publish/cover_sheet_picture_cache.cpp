/*
 * Turns a list of files into pictures scaled for their sheet tiles, working in two passes under
 * one lock. The first pass finds out which files decode and at what size, since the number of
 * readable ones decides how large the tiles are. The second looks up or makes the scaled picture
 * for each readable file. Two lists persist between calls, one of source sizes and one of scaled
 * images, both matched by file version.
 */
#include "render/publish/cover_sheet_picture_cache.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <optional>

namespace frambolt {

namespace {

QImage readPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

CoverSheetPictureCache::CoverSheetPictureCache(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1))
{
}

CoverSheetPictureCache::FileKey CoverSheetPictureCache::keyOf(const QString& path)
{
    const QFileInfo info(path);
    // The size of -1 marks a path that is no file; pictures then skips decoding it and remembers
    // nothing about it.
    if (!info.isFile())
        return {path, {}, -1};
    return {path, info.lastModified(), info.size()};
}

// A hit moves to the front, which makes it the last to be evicted. The pointer holds only until
// store drops that entry, and the caller must hold m_mutex.
const CoverSheetPictureCache::Entry* CoverSheetPictureCache::find(const FileKey& file,
                                                                  QSize drawnSize)
{
    const auto it = std::ranges::find_if(
        m_entries, [&](const Entry& e) { return e.file == file && e.drawnSize == drawnSize; });
    if (it == m_entries.end())
        return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, it);
    return &m_entries.front();
}

void CoverSheetPictureCache::store(Entry entry)
{
    // Compares the path alone, not the whole key, so a changed file replaces its outdated picture
    // of this size.
    std::erase_if(m_entries, [&](const Entry& e) {
        return e.file.path == entry.file.path && e.drawnSize == entry.drawnSize;
    });
    m_entries.push_front(std::move(entry));
    while (m_entries.size() > m_capacity)
        m_entries.pop_back();
}

std::vector<CoverSheetPicture>
CoverSheetPictureCache::pictures(const std::vector<std::pair<QString, QString>>& files)
{
    std::lock_guard lock(m_mutex);
    struct Slot {
        FileKey key;
        std::optional<QSize> sourceSize; // none: unreadable
        QImage decoded;                  // read in this call, if it had to be
    };
    std::vector<Slot> found;
    found.reserve(files.size());
    // Which files decode, and at what size: remembered per file version, read otherwise.
    for (const auto& [path, title] : files) {
        Slot slot{keyOf(path), std::nullopt, {}};
        if (slot.key.bytes >= 0) {
            const auto known =
                std::ranges::find(m_sourceSizes, slot.key, &std::pair<FileKey, QSize>::first);
            if (known != m_sourceSizes.end()) {
                // An empty remembered size means this version failed to decode, so the file is not
                // tried again until its key changes.
                if (!known->second.isEmpty())
                    slot.sourceSize = known->second;
            } else {
                slot.decoded = readPicture(path);
                if (!slot.decoded.isNull())
                    slot.sourceSize = slot.decoded.size();
                std::erase_if(m_sourceSizes, [&](const auto& s) { return s.first.path == path; });
                m_sourceSizes.emplace_front(slot.key, slot.sourceSize ? *slot.sourceSize : QSize());
                // Hits do not reorder this list, so the earliest recorded size goes first; with a
                // capacity of 12 it holds 48.
                if (m_sourceSizes.size() > 4 * m_capacity)
                    m_sourceSizes.pop_back();
            }
        }
        found.push_back(std::move(slot));
    }

    const int count =
        int(std::ranges::count_if(found, [](const Slot& s) { return s.sourceSize.has_value(); }));
    std::vector<CoverSheetPicture> out;
    out.reserve(files.size());
    int index = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Slot& slot = found[i];
        CoverSheetPicture picture{{}, files[i].second};
        if (!slot.sourceSize) {
            out.push_back(std::move(picture));
            continue;
        }
        if (count == 1) {
            // The sheet of one picture is the picture itself.
            picture.image = slot.decoded.isNull() ? readPicture(slot.key.path) : slot.decoded;
        } else {
            // Only files with a known size advance index: if the second of three is unreadable,
            // the third is laid out as index 1 of 2. A 1920 × 1080 picture in a sheet of two has
            // 739 × 820 to fit into and is drawn at 739 × 416.
            const QSize drawn = coverSheetPictureSize(*slot.sourceSize, index, count);
            if (const Entry* hit = find(slot.key, drawn)) {
                picture.image = hit->image;
            } else {
                const QImage source =
                    slot.decoded.isNull() ? readPicture(slot.key.path) : slot.decoded;
                if (!source.isNull()) {
                    // The aspect ratio is already settled in drawn; ignoring it here gives exactly
                    // that whole-pixel size, which lets the sheet copy the picture unscaled.
                    picture.image =
                        source.scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    store({slot.key, drawn, picture.image});
                }
            }
        }
        ++index;
        out.push_back(std::move(picture));
    }
    return out;
}

} // namespace frambolt
