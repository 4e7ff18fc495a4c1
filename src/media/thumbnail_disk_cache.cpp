/*
 * Keeps thumbnails as JPEG or PNG files in one folder, named by a hash of the source's key. A
 * caller makes a key with keyForFile, tries load, and on a miss makes the picture and passes it to
 * store under the same key. Each successful store adds to a byte count that decides when the
 * folder is measured and trimmed.
 */
#include "media/thumbnail_disk_cache.h"

#include "core/image_transparency.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace frambolt {

namespace {

const QString kOpaqueSuffix = QStringLiteral(".jpg");
const QString kAlphaSuffix = QStringLiteral(".png");

} // namespace

ThumbnailDiskCache::ThumbnailDiskCache(QString folder, qint64 maximumBytes)
    : m_folder(std::move(folder)), m_maximumBytes(maximumBytes)
{
}

std::optional<ThumbnailDiskCache::Key> ThumbnailDiskCache::keyForFile(const QString& path,
                                                                      int maxPixelSize)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    // Size and time are taken at this moment; a key made before the source changed still names the
    // old entry.
    return Key{info.absoluteFilePath(), info.size(), info.lastModified(), maxPixelSize};
}

// Every field of the key goes into the hash, so the same source at two thumbnail sizes has two
// entries.
QString ThumbnailDiskCache::entryName(const Key& key) const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key.path.toUtf8());
    hash.addData(QByteArray::number(key.size));
    hash.addData(QByteArray::number(key.modified.toMSecsSinceEpoch()));
    hash.addData(QByteArray::number(key.maxPixelSize));
    return QString::fromLatin1(hash.result().toHex());
}

std::optional<QImage> ThumbnailDiskCache::load(const Key& key) const
{
    const QString base = QDir(m_folder).filePath(entryName(key));
    // The name does not tell which format was stored, so both suffixes are tried. A missing or
    // undecodable file is passed over, and if neither works it counts as a miss.
    for (const QString& suffix : {kOpaqueSuffix, kAlphaSuffix}) {
        QImageReader reader(base + suffix);
        if (!reader.canRead())
            continue;
        QImage image = reader.read();
        if (!image.isNull())
            return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return std::nullopt;
}

bool ThumbnailDiskCache::store(const Key& key, const QImage& image)
{
    if (image.isNull() || !QDir().mkpath(m_folder))
        return false;
    // JPEG has no alpha channel, so a picture with transparent pixels must go to PNG.
    const bool alpha = hasTransparentPixels(image);
    const QString path =
        QDir(m_folder).filePath(entryName(key) + (alpha ? kAlphaSuffix : kOpaqueSuffix));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool encoded = alpha
                             ? image.save(&file, "PNG")
                             : image.convertToFormat(QImage::Format_RGB32).save(&file, "JPEG", 88);
    // Without commit() the QSaveFile drops its temporary file, so a failed encode leaves an
    // earlier entry as it was.
    if (!encoded || !file.commit())
        return false;
    {
        // The lock ends with this block: pruneIfNeeded takes the same non-recursive mutex and
        // would deadlock if it were still held.
        std::lock_guard lock(m_mutex);
        m_bytesSincePrune += QFileInfo(path).size();
    }
    pruneIfNeeded();
    return true;
}

void ThumbnailDiskCache::pruneIfNeeded()
{
    std::lock_guard lock(m_mutex);
    // The folder is measured on the first store of a session and then after every tenth of
    // the bound written, so a full cache is never measured picture by picture.
    if (m_pruned && m_bytesSincePrune < m_maximumBytes / 10)
        return;
    m_pruned = true;
    m_bytesSincePrune = 0;
    QFileInfoList entries =
        QDir(m_folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    qint64 total = 0;
    for (const QFileInfo& entry : entries)
        total += entry.size();
    if (total <= m_maximumBytes)
        return;
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    // Down to nine tenths of the bound, so the next few stores do not prune again.
    const qint64 goal = m_maximumBytes - m_maximumBytes / 10;
    for (const QFileInfo& entry : entries) {
        if (total <= goal)
            break;
        // Only files really removed are subtracted; one that cannot be deleted still counts, and
        // the loop moves on to the next oldest.
        if (QFile::remove(entry.absoluteFilePath()))
            total -= entry.size();
    }
}

} // namespace frambolt
