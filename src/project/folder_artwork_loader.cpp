/*
 * Turns artwork folders into decoded images, taking the first candidate folder that yields a
 * picture. For one folder it filters the entries by extension, sorts them by name and only then
 * decodes, so the images come back in name order. Failures are not reported: they just shorten or
 * empty the result.
 */
#include "project/folder_artwork_loader.h"

#include "project/frambolt_media_folder.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>

#include <algorithm>

namespace frambolt {

const QSet<QString>& FolderArtworkLoader::supportedExtensions()
{
    static const QSet<QString> set = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tif"),
        QStringLiteral("tiff"), QStringLiteral("gif"),  QStringLiteral("webp")};
    return set;
}

std::vector<QImage> FolderArtworkLoader::loadImages(const std::vector<QUrl>& candidateDirectories)
{
    // A folder that exists but holds nothing decodable is passed over like a missing one, and
    // results from different folders are never mixed.
    for (const QUrl& directory : candidateDirectories) {
        auto images = loadImages(directory);
        if (!images.empty())
            return images;
    }
    return {};
}

std::vector<QImage> FolderArtworkLoader::loadImages(const QUrl& directory)
{
    const QDir folder(directory.isLocalFile() ? directory.toLocalFile() : directory.path());
    if (!folder.exists())
        return {};
    std::vector<QFileInfo> entries;
    for (const QFileInfo& info :
         folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)) {
        // Lowered because the set holds lower-case entries: "Cover.PNG" matches "png".
        const QString extension = FramboltMediaFolders::pathExtension(info.fileName()).toLower();
        if (info.isFile() && supportedExtensions().contains(extension))
            entries.push_back(info);
    }

    // The C locale has no collation rules (and no numeric mode); name order then follows
    // US English, the order a file manager shows for such a session.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Case is ignored, so "A.png" and "a.png" may compare equal; the stable sort then keeps them
    // in listing order.
    std::stable_sort(entries.begin(), entries.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });

    std::vector<QImage> images;
    for (const QFileInfo& info : entries) {
        QImageReader reader(info.filePath());
        // Must be set before read(), which then applies the orientation stored in the file, such
        // as a photo's rotation.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (!image.isNull())
            images.push_back(std::move(image));
    }
    return images;
}

} // namespace frambolt
