/*
 * Finds the usable pictures in the style folders and picks the one a project should have. Paths
 * are compared in standardized form throughout, so two spellings of one path count as the same
 * style. The list is read from disk on each call.
 */
#include "editor/publish/cover/cover_styles.h"

#include "project/file_system.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>

namespace frambolt {

bool isBundledCoverStyleImage(const QUrl& url)
{
    const QFileInfo info(url.toLocalFile());
    if (!url.isLocalFile() || !info.exists() || !info.isFile())
        return false;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(info.absoluteFilePath(), QMimeDatabase::MatchContent);
    if (type.name().startsWith(QLatin1String("image/")))
        return true;
    // The content did not name an image type, so the image readers have the last word.
    QImageReader reader(info.absoluteFilePath());
    return reader.canRead();
}

std::vector<QUrl> bundledCoverStyleURLs(const QList<QUrl>& folders)
{
    std::vector<QUrl> styles;
    QSet<QString> seen;
    for (const QUrl& folder : folders) {
        const QDir dir(folder.toLocalFile());
        if (!folder.isLocalFile() || !dir.exists())
            continue;
        for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::NoSort)) {
            const QUrl url =
                FileSystem::standardizedFileURL(QUrl::fromLocalFile(entry.absoluteFilePath()));
            const QString path = url.toLocalFile();
            // The cheap lookup comes first, so a path already listed is not opened again.
            if (seen.contains(path) || !isBundledCoverStyleImage(url))
                continue;
            seen.insert(path);
            styles.push_back(url);
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as characters: "style10" comes before "style2".
    collator.setNumericMode(false);
    std::ranges::stable_sort(styles, [&](const QUrl& a, const QUrl& b) {
        return collator.compare(QFileInfo(a.toLocalFile()).fileName(),
                                QFileInfo(b.toLocalFile()).fileName()) < 0;
    });
    return styles;
}

std::optional<QUrl> preferredCoverStyleURL(const std::vector<QUrl>& styles,
                                           const std::optional<QUrl>& current)
{
    if (styles.empty())
        return std::nullopt;
    if (current) {
        const QUrl wanted = FileSystem::standardizedFileURL(*current);
        for (const QUrl& style : styles) {
            // Returns the list's own URL, so the result is always an element of the list.
            if (FileSystem::standardizedFileURL(style) == wanted)
                return style;
        }
    }
    return styles.front();
}

} // namespace frambolt
