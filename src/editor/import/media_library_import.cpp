#include "editor/import/media_library_import.h"

#include "core/atomic_file.h"
#include "core/in_order_preparation.h"
#include "core/rename_without_replacing.h"
#include "media/decodable_media.h"
#include "media/media_probe.h"
#include "media/video_packet_statistics.h"
#include "project/file_system.h"
#include "project/frambolt_media_folder.h"
#include "project/mouse_trace_zoom_service.h"
#include "core/thread_hand_off.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frambolt {

namespace {

// The least time between two counts shown while importing.
constexpr std::chrono::milliseconds kImportProgressInterval{50};

QString systemSentence(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a file of the kind promises to hold; none for the kinds that hold no media.
std::optional<PromisedMedia> promisedMedia(MediaGalleryAssetKind kind)
{
    switch (kind) {
    case MediaGalleryAssetKind::image: return PromisedMedia::picture;
    case MediaGalleryAssetKind::video: return PromisedMedia::video;
    case MediaGalleryAssetKind::sound: return PromisedMedia::sound;
    case MediaGalleryAssetKind::json: return std::nullopt;
    }
    return std::nullopt;
}

// Why the file is refused: it is no regular file, or it does not hold what its name promises
// in a form this build decodes (see checkDecodableMedia). A movie's or sound's check fills the
// media probe's cache that appends read later. `file` is the file, already open.
std::optional<QString> importRefusal(const QString& path, int file, MediaGalleryAssetKind kind)
{
    const auto promised = promisedMedia(kind);
    if (!promised)
        return std::nullopt;
    if (const auto checked = checkDecodableMedia(path, *promised, file); !checked)
        return checked.error().message;
    if (*promised != PromisedMedia::picture)
        MediaProbe::probe(path);
    return std::nullopt;
}

// The library's root and kind folders, found (or made) once per import rather than once per
// file.
class ImportFolders {
public:
    ImportFolders()
    {
        if (const auto root = FileSystem::framboltMediaDirectory())
            m_root = FileSystem::standardizedFileURL(*root).toLocalFile();
    }

    // Whether the standardized `path` lies in the library.
    bool holds(const QString& path) const
    {
        if (!m_root)
            return false;
        return path == *m_root ||
               (path.startsWith(*m_root) && (m_root->endsWith(QLatin1Char('/')) ||
                                             path.at(m_root->size()) == QLatin1Char('/')));
    }

    const std::expected<QUrl, FileSystemError>& folder(MediaGalleryAssetKind kind)
    {
        auto found = m_kinds.find(kind);
        if (found == m_kinds.end())
            found =
                m_kinds
                    .emplace(kind,
                             FileSystem::framboltMediaDirectory(MediaGalleryRules::folder(kind)))
                    .first;
        return found->second;
    }

    // The names in the kind folder, read once per import: choosing a free name then rarely
    // needs more than the one rename that takes it.
    QSet<QString>& takenNames(MediaGalleryAssetKind kind)
    {
        auto found = m_takenNames.find(kind);
        if (found == m_takenNames.end()) {
            QSet<QString> names;
            // Read straight from the folder: the entries' names, nothing looked up per entry.
            if (const auto& folder = this->folder(kind)) {
                if (DIR* listing =
                        ::opendir(QFile::encodeName(folder->toLocalFile()).constData())) {
                    while (const dirent* entry = ::readdir(listing))
                        names.insert(QFile::decodeName(entry->d_name));
                    ::closedir(listing);
                }
            }
            found = m_takenNames.emplace(kind, std::move(names)).first;
        }
        return found->second;
    }

    // The kind folder open for the *at calls, opened once per import; the errno when it
    // cannot be opened.
    std::expected<int, int> descriptor(MediaGalleryAssetKind kind)
    {
        auto found = m_descriptors.find(kind);
        if (found == m_descriptors.end()) {
            std::expected<int, int> opened = std::unexpected(ENOENT);
            if (const auto& folder = this->folder(kind)) {
                const int fd = ::open(QFile::encodeName(folder->toLocalFile()).constData(),
                                      O_PATH | O_DIRECTORY | O_CLOEXEC);
                opened = fd >= 0 ? std::expected<int, int>(fd) : std::unexpected(errno);
            }
            found = m_descriptors.emplace(kind, opened).first;
        }
        return found->second;
    }

    ImportFolders(const ImportFolders&) = delete;
    ImportFolders& operator=(const ImportFolders&) = delete;
    ~ImportFolders()
    {
        for (const auto& [kind, descriptor] : m_descriptors)
            if (descriptor)
                ::close(*descriptor);
    }

private:
    std::optional<QString> m_root;
    std::map<MediaGalleryAssetKind, std::expected<int, int>> m_descriptors;
    std::map<MediaGalleryAssetKind, std::expected<QUrl, FileSystemError>> m_kinds;
    std::map<MediaGalleryAssetKind, QSet<QString>> m_takenNames;
};

// Why `source` was not copied, as the import reports it.
QString copyFailure(const QString& source, const QString& reason)
{
    return FileSystemError{FileSystemError::Code::copyFailed, source, reason}.description();
}

// A descriptor closed when it goes out of scope.
class ImportFileDescriptor {
public:
    explicit ImportFileDescriptor(int fd = -1) : m_fd(fd) {}
    ImportFileDescriptor(ImportFileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    ImportFileDescriptor& operator=(ImportFileDescriptor&&) = delete;
    ~ImportFileDescriptor() { close(); }
    int get() const { return m_fd; }
    // Closes now; the errno of a failed close (a delayed write error), else 0.
    int close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

// Copies what `from` holds into `to` (both open, `to` empty), counting the bytes written into
// `copied`; 0 or the errno. The copy ends at the end of `from` or once the `size` it had when
// opened is copied. The kernel copies (or shares the blocks, where the file system can)
// without a trip through this process; plain reads and writes are the fallback.
int copyFileContents(int from, int to, qint64 size, qint64& copied)
{
    while (copied < size) {
        const ssize_t n = ::copy_file_range(
            from, nullptr, to, nullptr, std::size_t(std::min<qint64>(size - copied, 1 << 30)), 0);
        if (n == 0)
            return 0;
        if (n > 0) {
            copied += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return errno;
        break;
    }
    if (copied >= size)
        return 0;
    std::vector<char> buffer(std::size_t(1) << 20);
    while (copied < size) {
        const ssize_t read =
            ::read(from, buffer.data(),
                   std::size_t(std::min<qint64>(qint64(buffer.size()), size - copied)));
        if (read == 0)
            return 0;
        if (read < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t written = 0; written < read;) {
            const ssize_t n = ::write(to, buffer.data() + written, std::size_t(read - written));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += n;
            copied += n;
        }
    }
    return 0;
}

// A new hidden file in `folder` made by this call alone (never one that was there); its
// name and open descriptor.
std::expected<std::pair<QByteArray, int>, int> createHiddenImportFile(int folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name =
            ".frambolt-import-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::openat(folder, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            return std::pair{name, fd};
        if (errno != EEXIST)
            return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

// A new file in `folder` with no name yet (where the file system offers such files): it
// vanishes with its descriptor unless a name is linked to it, so a stopped copy leaves
// nothing behind. -1 with errno when the file system cannot make one.
int createUnnamedImportFile(int folder)
{
    return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// Gives the unnamed file `fd` the name `name` in `folder`, never over a name that is taken
// (EEXIST then); 0 or the errno.
int linkUnnamedFile(int fd, int folder, const char* name)
{
    // Straight from the descriptor where the kernel lets this process, else through its
    // entry in /proc.
    if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return errno;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), folder, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Copies `from` (open, a regular file of `size` bytes) into the new file `to`; 0 or why not.
std::optional<QString> copyIntoNewFile(int from, qint64 size, int to)
{
    qint64 copied = 0;
    if (const int error = copyFileContents(from, to, size, copied))
        return systemSentence(error);
    if (copied != size)
        return QStringLiteral("Only %1 of %2 bytes were copied.").arg(copied).arg(size);
    // Readable like any file the application saves, not only by its owner.
    ::fchmod(to, 0644);
    return std::nullopt;
}

// The free-name rule's choices, tried in turn by `take` itself, which refuses a taken name
// with EEXIST: no look-up first, and no race with another writer between look and take.
// The name taken, or the errno that stopped the tries.
std::expected<QString, int> takeFreeName(const QString& fileName, QSet<QString>* takenNames,
                                         const std::function<int(const char*)>& take)
{
    for (qint64 attempt = 1;; ++attempt) {
        const QString name = FileSystem::numberedFileName(fileName, attempt);
        if (takenNames && takenNames->contains(name))
            continue;
        const int error = take(QFile::encodeName(name).constData());
        if ((error == 0 || error == EEXIST) && takenNames)
            takenNames->insert(name);
        if (error == 0)
            return name;
        if (error != EEXIST)
            return std::unexpected(error);
    }
}

// A whole copy in a kind folder that has no free name yet: a file with no name at all, which
// vanishes when its descriptor closes, or, where the file system offers no such files, a
// hidden one, removed when this goes unless it was named.
class PendingCopy {
public:
    static PendingCopy unnamed(int folder, ImportFileDescriptor file)
    {
        return PendingCopy(folder, std::move(file), {});
    }
    static PendingCopy hidden(int folder, QByteArray name)
    {
        return PendingCopy(folder, ImportFileDescriptor(), std::move(name));
    }
    PendingCopy(PendingCopy&& other) noexcept
        : m_folder(other.m_folder), m_file(std::move(other.m_file)),
          m_hiddenName(std::exchange(other.m_hiddenName, {}))
    {
    }
    PendingCopy& operator=(PendingCopy&&) = delete;
    ~PendingCopy()
    {
        if (!m_hiddenName.isEmpty())
            ::unlinkat(m_folder, m_hiddenName.constData(), 0);
    }

    // Gives the copy the first name the free-name rule offers for `fileName` that no file in
    // the folder has (see takeFreeName); the name taken, or why none was.
    std::expected<QString, QString> takeName(const QString& fileName, QSet<QString>* takenNames)
    {
        const auto named = takeFreeName(fileName, takenNames, [this](const char* name) {
            if (m_hiddenName.isEmpty())
                return linkUnnamedFile(m_file.get(), m_folder, name);
            const auto renamed = renameWithoutReplacingIn(m_folder, m_hiddenName.constData(), name);
            return renamed ? 0 : renamed.error();
        });
        if (!named)
            return std::unexpected(systemSentence(named.error()));
        if (!m_hiddenName.isEmpty()) {
            m_hiddenName.clear(); // renamed: nothing left to remove
            return *named;
        }
        if (const int error = m_file.close()) {
            ::unlinkat(m_folder, QFile::encodeName(*named).constData(), 0);
            return std::unexpected(systemSentence(error));
        }
        return *named;
    }

private:
    PendingCopy(int folder, ImportFileDescriptor file, QByteArray hiddenName)
        : m_folder(folder), m_file(std::move(file)), m_hiddenName(std::move(hiddenName))
    {
    }

    int m_folder;
    ImportFileDescriptor m_file; // the unnamed file, open until named
    QByteArray m_hiddenName;     // the hidden file, closed once whole
};

// Copies `from` (open, a regular file of `size` bytes) into a new file in `folder` that has
// no free name yet; why not when it fails, leaving nothing behind.
std::expected<PendingCopy, QString> copyIntoPendingFile(int from, qint64 size, int folder)
{
    // The copy has no name until it is whole: the library never shows a half copy.
    if (ImportFileDescriptor to(createUnnamedImportFile(folder)); to.get() >= 0) {
        if (const auto why = copyIntoNewFile(from, size, to.get()))
            return std::unexpected(*why);
        return PendingCopy::unnamed(folder, std::move(to));
    }
    // A file system without unnamed files: a hidden file of its own first, renamed once whole.
    // Made new (never truncated), it is written out with the rest of the file system's work
    // rather than flushed on close as a replaced file would be.
    auto created = createHiddenImportFile(folder);
    if (!created)
        return std::unexpected(systemSentence(created.error()));
    PendingCopy pending = PendingCopy::hidden(folder, created->first);
    ImportFileDescriptor to(created->second);
    if (const auto why = copyIntoNewFile(from, size, to.get()))
        return std::unexpected(*why);
    if (const int error = to.close())
        return std::unexpected(systemSentence(error));
    return pending;
}

// A source file opened without waiting (a pipe or device would block a plain open).
ImportFileDescriptor openSource(const QString& path)
{
    return ImportFileDescriptor(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

// One file of an import as the in-order pass first sees it: already settled (in the library,
// or refused with a message) or to be checked and copied into its kind folder.
struct PlannedImport {
    QUrl source; // standardized
    QString path;
    QString name;
    bool inLibrary = false;
    std::optional<QString> failure; // "<file name>: <why>"
    MediaGalleryAssetKind kind = MediaGalleryAssetKind::image;
    QString folder;     // the kind folder, when the file is to be copied
    int directory = -1; // the kind folder, open; -1 when nothing is to be copied
};

PlannedImport planImport(const QUrl& url, ImportFolders& folders)
{
    PlannedImport plan;
    plan.source = FileSystem::standardizedFileURL(url);
    plan.path = plan.source.toLocalFile();
    plan.name = QFileInfo(plan.path).fileName();
    if (folders.holds(plan.path)) {
        plan.inLibrary = true;
        return plan;
    }
    if (!FramboltMediaFolders::isFolderEntryName(plan.name)) {
        plan.failure =
            plan.name + QStringLiteral(": ") + copyFailure(plan.path, systemSentence(EINVAL));
        return plan;
    }
    const auto kind = MediaGalleryRules::assetKind(plan.source);
    if (!kind) {
        plan.failure = plan.name + QStringLiteral(": Unsupported media type");
        return plan;
    }
    plan.kind = *kind;
    const auto& folder = folders.folder(*kind);
    if (!folder) {
        plan.failure = plan.name + QStringLiteral(": ") + folder.error().description();
        return plan;
    }
    const auto directory = folders.descriptor(*kind);
    if (!directory) {
        plan.failure = plan.name + QStringLiteral(": ") +
                       copyFailure(plan.path, systemSentence(directory.error()));
        return plan;
    }
    plan.folder = folder->toLocalFile();
    plan.directory = *directory;
    return plan;
}

// Checks the planned file and copies it into its kind folder, under no free name yet: the
// part of an import that needs no other file's outcome, so it may run ahead on any thread.
std::expected<PendingCopy, QString> checkAndCopy(const PlannedImport& plan)
{
    // Opened once: checked, read and copied through the one descriptor.
    const ImportFileDescriptor file = openSource(plan.path);
    const int openError = file.get() < 0 ? errno : 0;
    struct stat info {};
    const bool regular = !openError && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode);
    if (const auto refused = importRefusal(plan.path, regular ? file.get() : -1, plan.kind))
        return std::unexpected(*refused);
    if (!regular)
        return std::unexpected(
            plan.name + QStringLiteral(": ") +
            copyFailure(plan.path, systemSentence(openError ? openError : EINVAL)));
    auto pending = copyIntoPendingFile(file.get(), info.st_size, plan.directory);
    if (!pending)
        return std::unexpected(plan.name + QStringLiteral(": ") +
                               copyFailure(plan.path, pending.error()));
    return pending;
}

// How many threads help an import of `copies` files check and copy them: the files are
// small and many, so a few copies at once finish sooner than one after another.
int importHelperCount(int copies)
{
    constexpr int kMostImportHelpers = 3;
    return std::min(std::clamp(QThread::idealThreadCount() - 1, 1, kMostImportHelpers), copies - 1);
}

// The files checked and copied ahead of the one being named: bounds the files held open.
constexpr int kImportLookahead = 32;

} // namespace

std::expected<QString, QString> copyFileToFreeName(const QString& source, const QString& folder,
                                                   const QString& fileName,
                                                   QSet<QString>* takenNames)
{
    const auto failed = [&](int error) {
        return std::unexpected(copyFailure(source, systemSentence(error)));
    };
    const ImportFileDescriptor directory(
        ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        return failed(errno);
    const ImportFileDescriptor from = openSource(source);
    if (from.get() < 0)
        return failed(errno);
    struct stat info {};
    if (::fstat(from.get(), &info) != 0)
        return failed(errno);
    if (!S_ISREG(info.st_mode))
        return failed(EINVAL);
    if (!FramboltMediaFolders::isFolderEntryName(fileName))
        return failed(EINVAL);
    auto pending = copyIntoPendingFile(from.get(), info.st_size, directory.get());
    if (!pending)
        return std::unexpected(copyFailure(source, pending.error()));
    const auto named = pending->takeName(fileName, takenNames);
    if (!named)
        return std::unexpected(copyFailure(source, named.error()));
    return QDir::cleanPath(folder + QLatin1Char('/') + *named);
}

MediaGalleryImportResult copyIntoMediaLibrary(const std::vector<QUrl>& supported,
                                              const std::function<void(int, int)>& progress,
                                              const std::atomic_bool* stop)
{
    MediaGalleryImportResult result;
    ImportFolders folders;
    std::vector<PlannedImport> plans;
    plans.reserve(supported.size());
    int copies = 0;
    for (const QUrl& url : supported) {
        plans.push_back(planImport(url, folders));
        copies += plans.back().directory >= 0 ? 1 : 0;
    }
    // Files are checked and copied ahead on helper threads; each copy is named, and its
    // outcome reported, here in the order given, so free names and messages follow that
    // order. Copies made ahead and never named (the import stopped) leave nothing behind.
    std::vector<std::optional<std::expected<PendingCopy, QString>>> copied(plans.size());
    InOrderPreparation ahead(int(plans.size()), importHelperCount(copies), kImportLookahead,
                             [&plans, &copied](int index) {
                                 const PlannedImport& plan = plans[std::size_t(index)];
                                 if (plan.directory >= 0)
                                     copied[std::size_t(index)].emplace(checkAndCopy(plan));
                             });
    const int total = int(plans.size());
    for (int index = 0; index < total; ++index) {
        if (stop && stop->load())
            break;
        const PlannedImport& plan = plans[std::size_t(index)];
        const auto done = [&] {
            if (progress)
                progress(index + 1, total);
        };
        if (plan.inLibrary) {
            result.importedURLs.push_back(FileSystem::resolveFramboltMediaURL(plan.source));
            ++result.alreadyInLibraryCount;
            done();
            continue;
        }
        if (plan.failure) {
            result.failureMessages.push_back(*plan.failure);
            done();
            continue;
        }
        ahead.waitFor(index);
        auto& pending = *copied[std::size_t(index)];
        if (!pending) {
            result.failureMessages.push_back(pending.error());
            done();
            continue;
        }
        const auto named = pending->takeName(plan.name, &folders.takenNames(plan.kind));
        if (!named) {
            result.failureMessages.push_back(plan.name + QStringLiteral(": ") +
                                             copyFailure(plan.path, named.error()));
            done();
            continue;
        }
        const QUrl destination = FileSystem::standardizedFileURL(
            QUrl::fromLocalFile(QDir::cleanPath(plan.folder + QLatin1Char('/') + *named)));
        if (plan.kind == MediaGalleryAssetKind::video) {
            if (const auto sidecar = MouseTraceZoomService::exactSidecarURL(plan.source)) {
                const auto trace =
                    MouseTraceZoomService::importIntoMediaLibrary(*sidecar, destination, false);
                if (!trace)
                    result.logLines.push_back(
                        QStringLiteral("Failed to import matching mouse trace for ") + *named +
                        QStringLiteral(": ") + trace.error().description());
            }
        }
        if (plan.kind == MediaGalleryAssetKind::video)
            if (const auto statistics = videoPacketStatistics(destination.toLocalFile()))
                if (const auto note = shortenedMovieNote(*named, *statistics)) {
                    result.notes.push_back(*note);
                    result.logLines.push_back(QStringLiteral("Media gallery import: ") + *note);
                }
        result.importedURLs.push_back(destination);
        ++result.importedCount;
        done();
    }
    return result;
}

MediaGalleryStatus mediaGalleryImportStatus(const MediaGalleryImportResult& result)
{
    if (result.importedCount > 0)
        return {
            QStringLiteral("Imported %1 file%2")
                    .arg(result.importedCount)
                    .arg(result.importedCount == 1 ? QString() : QStringLiteral("s")) +
                (result.notes.empty() ? QString() : QStringLiteral(". ") + result.notes.front()),
            false};
    if (!result.failureMessages.empty())
        return {result.failureMessages.front(), true};
    if (result.alreadyInLibraryCount > 0)
        return {QStringLiteral("Already in Media library"), false};
    return {QStringLiteral("No supported files"), true};
}

MediaImportQueue::MediaImportQueue(std::chrono::milliseconds progressDelay, QObject* parent)
    : QObject(parent), m_progressDelay(progressDelay), m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(1); // in order, one window's imports never overtake each other
}

MediaImportQueue::~MediaImportQueue()
{
    m_stopping = true;
    m_pool->waitForDone();
}

void MediaImportQueue::enqueue(std::vector<QUrl> supported,
                               std::function<void(const MediaGalleryImportResult&)> completion)
{
    ++m_pending;
    QElapsedTimer clock;
    clock.start();
    startOnPool(*m_pool, [this, supported = std::move(supported),
                          completion = std::move(completion), clock] {
        const qint64 started = clock.msecsSinceReference();
        // The count is handed to the main thread only once it is to be shown, and then at
        // most at the pace the eye follows: a quick import never wakes the main thread.
        std::optional<qint64> lastShownMs;
        auto result = copyIntoMediaLibrary(
            supported,
            [this, started, &clock, &lastShownMs](int handled, int total) {
                const qint64 elapsed = clock.elapsed();
                if (handled >= total || elapsed < m_progressDelay.count() ||
                    (lastShownMs && elapsed - *lastShownMs < kImportProgressInterval.count()))
                    return;
                lastShownMs = elapsed;
                invokeOnThreadOf(this, [this, handled, total, started] {
                    setProgress(handled, total, started);
                });
            },
            &m_stopping);
        invokeOnThreadOf(this, [this, result = std::move(result), completion] {
            --m_pending;
            if (m_pending == 0 && !m_progressText.isEmpty()) {
                m_progressText.clear();
                emit progressTextChanged();
            }
            if (completion)
                completion(result);
        });
    });
}

void MediaImportQueue::setProgress(int handled, int total, qint64 startedMs)
{
    QElapsedTimer now;
    now.start();
    if (now.msecsSinceReference() - startedMs < m_progressDelay.count() || handled >= total)
        return;
    m_progressText = QStringLiteral("Importing %1 of %2 files…").arg(handled + 1).arg(total);
    emit progressTextChanged();
}

void MediaImportQueue::waitForIdle()
{
    while (m_pending > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace frambolt
