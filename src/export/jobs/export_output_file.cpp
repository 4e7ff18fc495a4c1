/*
 * Runs an exporter on a hidden partial file and then gives the result its public name.
 * exportAtFreeName checks the folder, sweeps leftovers, registers its own partial in a
 * process-wide set, runs the exporter and renames. That set, guarded by one mutex, lets the sweep
 * of one export spare the partials that other exports of this process are still writing.
 */
#include "export/jobs/export_output_file.h"

#include "core/disk_space.h"
#include "export/reporting/export_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <mutex>
#include <optional>

namespace frambolt {

namespace {

const QString kPartialPrefix = QStringLiteral(".frambolt-partial-");

std::mutex& activeMutex()
{
    static std::mutex mutex;
    return mutex;
}

QSet<QString>& activePartials() // guarded by activeMutex()
{
    static QSet<QString> partials;
    return partials;
}

// Registering and looking up both go through this, so a relative and an absolute path to one file
// give the same key. Symbolic links are not resolved, and the file need not exist yet.
QString canonicalKey(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Keeps a partial registered for as long as the object lives, so every return from
// exportAtFreeName, or an exception, takes it out again. Copying is barred because a copy's
// destructor would unregister a file still being written.
class ActivePartial {
public:
    explicit ActivePartial(QString path) : m_path(canonicalKey(path))
    {
        std::lock_guard lock(activeMutex());
        activePartials().insert(m_path);
    }
    ~ActivePartial()
    {
        std::lock_guard lock(activeMutex());
        activePartials().remove(m_path);
    }
    ActivePartial(const ActivePartial&) = delete;
    ActivePartial& operator=(const ActivePartial&) = delete;

private:
    QString m_path;
};

} // namespace

QString freeExportOutputPath(const QString& desired)
{
    const QFileInfo info(desired);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Only the last extension is split off: take.one.mp4 has the stem take.one, so the next
    // candidate is take.one-2.mp4.
    const QString stem = info.completeBaseName();
    QString candidate = desired;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = info.dir().filePath(stem + QLatin1Char('-') + QString::number(n) + suffix);
    return candidate;
}

QString partialExportPath(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    return info.dir().filePath(kPartialPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                               QLatin1Char('.') + info.suffix());
}

int removeStalePartialExports(const QString& folder)
{
    const QDir dir(folder);
    int removed = 0;
    // Held for the whole sweep, so no partial can be registered between the check and the removal.
    // The mutex is not recursive: creating an ActivePartial inside this loop would deadlock.
    std::lock_guard lock(activeMutex());
    for (const QString& name :
         dir.entryList({kPartialPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        const QString path = dir.filePath(name);
        if (!activePartials().contains(canonicalKey(path)) && QFile::remove(path))
            ++removed;
    }
    return removed;
}

namespace {

// The folder of `desired` removed while the export ran: whatever the exporter made of it, that
// is what the user is told.
std::optional<FeatureError> goneFolderError(const QString& desired)
{
    if (exportFolderExists(desired))
        return std::nullopt;
    return exportError(ExportErrorCode::outputFolderGone,
                       missingFolderMessage(QFileInfo(desired).absolutePath()));
}

} // namespace

bool exportFolderExists(const QString& path)
{
    // A new QFileInfo is made on each call, so the answer is not a cached one. A plain file at the
    // folder's path counts as no folder.
    return QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

std::expected<QString, FeatureError>
exportAtFreeName(const QString& desired,
                 const std::function<std::expected<void, FeatureError>(const QString&)>& exporter)
{
    if (auto gone = goneFolderError(desired))
        return std::unexpected(*gone);
    removeStalePartialExports(QFileInfo(desired).absolutePath());
    const QString partial = partialExportPath(desired);
    // Registered before the exporter can create the file; otherwise another export starting in the
    // same folder could sweep it away.
    const ActivePartial active(partial);
    if (auto done = exporter(partial); !done) {
        QFile::remove(partial);
        return std::unexpected(goneFolderError(desired).value_or(done.error()));
    }
    // Renaming never replaces a file, so a name taken meanwhile moves on to the next.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = freeExportOutputPath(desired);
        if (QFile::rename(partial, target))
            return target;
        // With the partial gone no other name can succeed, so the remaining attempts are skipped.
        if (!QFileInfo::exists(partial))
            break;
    }
    QFile::remove(partial);
    if (auto gone = goneFolderError(desired))
        return std::unexpected(*gone);
    return std::unexpected(exportError(
        ExportErrorCode::destinationNotWritable,
        QStringLiteral("Unable to save the export as %1.").arg(QFileInfo(desired).fileName())));
}

} // namespace frambolt
