#include "editor/media_gallery/media_gallery_scanner.h"

#include "project/file_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace frambolt {

std::expected<MediaGalleryScanResult, MediaGalleryScanError>
scanMediaGalleryFolder(const QString& root)
{
    QElapsedTimer clock;
    clock.start();
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir() || !rootInfo.isReadable() || !QDir(root).isReadable())
        return std::unexpected(MediaGalleryScanError::unreadableFolder);

    // Hidden entries (names starting with a dot) are neither listed nor entered; links are
    // neither listed nor followed.
    QFileInfoList files;
    std::vector<QString> folders{QDir::cleanPath(rootInfo.absoluteFilePath())};
    while (!folders.empty()) {
        const QString folder = folders.back();
        folders.pop_back();
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.fileName().startsWith(QLatin1Char('.')) || entry.isSymLink())
                continue;
            if (entry.isDir())
                folders.push_back(entry.absoluteFilePath());
            else
                files.append(entry);
        }
    }
    MediaGalleryScanResult result;
    result.enumerationMilliseconds = clock.elapsed();

    result.items.reserve(size_t(files.size()));
    for (const QFileInfo& file : files) {
        if (!file.isFile())
            continue;
        const QUrl url = FileSystem::standardizedFileURL(QUrl::fromLocalFile(file.filePath()));
        const auto kind = MediaGalleryRules::assetKind(url);
        if (!kind)
            continue;
        MediaGalleryItem item;
        item.url = url;
        item.kind = *kind;
        if (const QDateTime born = file.birthTime(); born.isValid())
            item.importedDate = born;
        if (const QDateTime modified = file.lastModified(); modified.isValid())
            item.contentModificationDate = modified;
        item.fileSize = std::max<qint64>(file.size(), 0);
        result.items.push_back(std::move(item));
    }
    std::sort(result.items.begin(), result.items.end(), MediaGalleryRules::listsBefore);
    result.fileNames.reserve(result.items.size());
    for (const MediaGalleryItem& item : result.items)
        result.fileNames.push_back(item.url.fileName());
    result.totalMilliseconds = clock.elapsed();
    return result;
}

MediaGalleryScanner::MediaGalleryScanner(QObject* parent)
    : QObject(parent), m_mailbox(OwnerMailbox::create(this))
{
}

MediaGalleryScanner::~MediaGalleryScanner()
{
    m_mailbox->close();
}

bool MediaGalleryScanner::isBusy() const
{
    return m_running || m_pending.has_value();
}

void MediaGalleryScanner::request(const QString& root)
{
    if (m_running) {
        m_pending = root;
        return;
    }
    start(root);
}

void MediaGalleryScanner::start(const QString& root)
{
    m_running = true;
    const std::shared_ptr<OwnerMailbox> mailbox = m_mailbox;
    QThreadPool::globalInstance()->start([this, mailbox, root] {
        auto result = scanMediaGalleryFolder(root);
        mailbox->post([this, result = std::move(result)] {
            m_running = false;
            if (m_pending) {
                // A newer request is waiting: this walk's result is already stale.
                const QString next = *std::exchange(m_pending, std::nullopt);
                start(next);
                return;
            }
            emit finished(result);
        });
    });
}

} // namespace frambolt
