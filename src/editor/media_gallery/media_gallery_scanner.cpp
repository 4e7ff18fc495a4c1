#include "editor/media_gallery/media_gallery_scanner.h"

#include "project/media_gallery_rules.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace frambolt {

namespace {

// A statx time to the millisecond, as QFileInfo gives it, but in UTC: the same instant (dates
// compare and show by instant), without a time-zone lookup per file, which costs more than
// the rest of the walk.
QDateTime fileTime(const struct statx_timestamp& time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000,
                                          Qt::UTC);
}

// Lists `folder` (clean and absolute, without a trailing slash): its library files land in
// `items`, its sub-folders in `folders`. Entries are judged from one statx each, never
// following a link; a folder that cannot be read is passed over. The root may be a link
// (a library folder moved elsewhere); the folders below it never are.
void listFolder(const QString& folder, bool isRoot, std::vector<QString>& folders,
                std::vector<MediaGalleryItem>& items)
{
    const int folderFd =
        ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral("/") : folder).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
    if (folderFd < 0)
        return;
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        // Hidden entries (names starting with a dot, "." and ".." among them) are neither
        // listed nor entered; links are neither listed nor followed.
        if (entry->d_name[0] == '.' || entry->d_type == DT_LNK)
            continue;
        if (entry->d_type != DT_REG && entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue; // devices, pipes and sockets are not media
        const QString name = QFile::decodeName(entry->d_name);
        std::optional<MediaGalleryAssetKind> kind;
        if (entry->d_type != DT_DIR) {
            kind = MediaGalleryRules::assetKindOfName(name);
            if (!kind && entry->d_type == DT_REG)
                continue; // not a kind the library takes: no need to look closer
        }
        struct statx facts {};
        if (::statx(folderFd, entry->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                    STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &facts) != 0)
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (S_ISDIR(facts.stx_mode)) {
            folders.push_back(path);
            continue;
        }
        if (!S_ISREG(facts.stx_mode) || !kind)
            continue;
        MediaGalleryItem item;
        item.url = QUrl::fromLocalFile(path);
        item.kind = *kind;
        if (facts.stx_mask & STATX_BTIME)
            item.importedDate = fileTime(facts.stx_btime);
        if (facts.stx_mask & STATX_MTIME)
            item.contentModificationDate = fileTime(facts.stx_mtime);
        item.fileSize = std::max<qint64>(qint64(facts.stx_size), 0);
        items.push_back(std::move(item));
    }
    ::closedir(dir); // closes folderFd
}

} // namespace

std::expected<MediaGalleryScanResult, MediaGalleryScanError>
scanMediaGalleryFolder(const QString& root)
{
    QElapsedTimer clock;
    clock.start();
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir() || !rootInfo.isReadable() || !QDir(root).isReadable())
        return std::unexpected(MediaGalleryScanError::unreadableFolder);

    // The paths are built from the clean absolute root and plain entry names, so each is
    // already in the standardized form the items' ids take.
    MediaGalleryScanResult result;
    const QString rootPath = QDir::cleanPath(rootInfo.absoluteFilePath());
    std::vector<QString> folders;
    listFolder(rootPath == QLatin1String("/") ? QString() : rootPath, true, folders, result.items);
    while (!folders.empty()) {
        const QString folder = std::move(folders.back());
        folders.pop_back();
        listFolder(folder, false, folders, result.items);
    }
    result.enumerationMilliseconds = clock.elapsed();

    MediaGalleryRules::sortForListing(result.items);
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
    startOnPool(*QThreadPool::globalInstance(), [this, mailbox, root] {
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
