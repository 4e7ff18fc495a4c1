/*
 * Turns the files chosen for a release into assets ready to upload, and reads versions back from
 * file names, installed trees and archives. Both prepare functions end in asIs, which hashes and
 * measures the file; for an installed tree, archiveTree first packs it into a fresh temporary
 * folder. That folder passes to the caller through cleanupFolder on success and is removed here on
 * failure. Nothing is kept between calls, and failures come back as values.
 */
#include "cloud/release/release_assets.h"

#include "core/sha256.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <memory>

namespace frambolt {

namespace {

using Kind = UpdateServiceError::Kind;

bool isTarGz(const QString& path)
{
    return path.endsWith(QStringLiteral(".tar.gz"), Qt::CaseInsensitive);
}

UpdateServiceError archiveFailure(const QString& why)
{
    return UpdateServiceError{Kind::processFailed,
                              QStringLiteral("Frambolt could not archive the release: ") + why};
}

// Writes the tree under `root` into `archivePath` below the top folder `top`: folders and
// regular files with their permission bits, nothing else.
std::expected<void, UpdateServiceError> archiveTree(const QString& root, const QString& top,
                                                    const QString& archivePath)
{
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                         &archive_write_free);
    archive_write_add_filter_gzip(writer.get());
    archive_write_set_format_pax_restricted(writer.get());
    if (archive_write_open_filename(writer.get(), QFile::encodeName(archivePath).constData()) !=
        ARCHIVE_OK)
        return std::unexpected(archiveFailure(QStringLiteral("the archive could not be created.")));

    // The empty path stands for the root itself and becomes the top folder's entry. Sorting puts
    // it first and each folder before its contents, since a prefix sorts before anything longer,
    // and makes the order independent of the directory listing.
    QStringList paths{QString()};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    paths.sort();
    for (const QString& relative : paths) {
        const QFileInfo info(relative.isEmpty() ? root : QDir(root).filePath(relative));
        // The link test is needed because isDir and isFile follow links and would accept one. A
        // single such entry fails the whole archive; it is not skipped.
        if (info.isSymLink() || !(info.isDir() || info.isFile()))
            return std::unexpected(
                archiveFailure(relative + QStringLiteral(" is not a plain file.")));
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(
            archive_entry_new(), &archive_entry_free);
        const QByteArray name =
            (relative.isEmpty() ? top + QLatin1Char('/')
                                : top + QLatin1Char('/') + relative +
                                      (info.isDir() ? QStringLiteral("/") : QString()))
                .toUtf8();
        archive_entry_set_pathname(entry.get(), name.constData());
        // Modes are reduced to two: folders and files their owner may execute get 0755, other
        // files 0644, so a file with mode 0600 is stored as 0644.
        const bool executable = info.permissions() & QFileDevice::ExeOwner;
        archive_entry_set_perm(entry.get(), info.isDir() || executable ? 0755 : 0644);
        archive_entry_set_filetype(entry.get(), info.isDir() ? AE_IFDIR : AE_IFREG);
        archive_entry_set_size(entry.get(), info.isDir() ? 0 : info.size());
        archive_entry_set_mtime(entry.get(), info.lastModified().toSecsSinceEpoch(), 0);
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK)
            return std::unexpected(archiveFailure(relative));
        if (info.isDir())
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return std::unexpected(archiveFailure(relative + QStringLiteral(" is unreadable.")));
        // Pieces of 1 MiB keep memory use independent of the file's size. An empty piece before
        // the end means a failed read; without that test the loop might not end.
        while (!file.atEnd()) {
            const QByteArray piece = file.read(1 << 20);
            if (piece.isEmpty() ||
                archive_write_data(writer.get(), piece.constData(), size_t(piece.size())) < 0)
                return std::unexpected(archiveFailure(relative));
        }
    }
    // Closing writes what is still buffered and the end of the archive, so a full disk may show
    // only here. The deleter would close it too, but its result is lost.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return std::unexpected(archiveFailure(QStringLiteral("the archive could not be written.")));
    return {};
}

// Hashing comes first and doubles as the test for reading: a file that cannot be read is reported
// as missing. The cleanup folder stays empty here; prepareReleaseArchive sets it for an archive it
// made.
std::expected<PreparedReleaseAsset, UpdateServiceError> asIs(const QString& path)
{
    const auto digest = fileSha256(path);
    if (!digest)
        return std::unexpected(UpdateServiceError{Kind::releaseAssetMissing});
    const QFileInfo info(path);
    return PreparedReleaseAsset{
        info.absoluteFilePath(), info.fileName(), releaseFileSize(path), *digest, {}};
}

} // namespace

std::optional<FramboltAppVersion> releaseVersionFromArtifactName(const QString& fileName)
{
    const QString prefix = QStringLiteral("Frambolt-");
    if (!fileName.startsWith(prefix))
        return std::nullopt;
    const QString rest = fileName.mid(prefix.size());
    // For "1.4.2-b37-linux-x86_64.tar.gz" the marker is 5, the digits run from 7 up to end 9, and
    // "37" is parsed. Taking the last "-b" lets a version contain one itself: "1.0-beta-b3" splits
    // into "1.0-beta" and 3.
    const qsizetype marker = rest.lastIndexOf(QStringLiteral("-b"));
    if (marker < 0)
        return std::nullopt;
    const QString version = rest.left(marker).trimmed();
    qsizetype end = marker + 2;
    // isDigit also accepts digits of other scripts; the bound keeps the run to ASCII.
    while (end < rest.size() && rest.at(end).isDigit() && rest.at(end).unicode() < 0x80)
        ++end;
    const auto build = parseDecimalInteger(QStringView(rest).mid(marker + 2, end - marker - 2));
    if (version.isEmpty() || !build || *build <= 0 || end == marker + 2)
        return std::nullopt;
    return FramboltAppVersion{version, *build};
}

std::optional<FramboltAppVersion> installedTreeVersion(const QString& root)
{
    QFile file(QDir(root).filePath(QStringLiteral("VERSION")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Simplifying drops the line end and folds runs of white space, so "1.4.2 37" with a newline
    // gives exactly two parts. The read stops at 256 bytes however large the file is.
    const QStringList parts =
        QString::fromUtf8(file.read(256)).simplified().split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    const auto build = parseDecimalInteger(parts[1]);
    if (!build || parts[0].isEmpty())
        return std::nullopt;
    return FramboltAppVersion{parts[0], *build};
}

std::optional<FramboltAppVersion> archivedTreeVersion(const QString& archivePath)
{
    const std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                        &archive_read_free);
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(),
                                   1 << 16) != ARCHIVE_OK)
        return std::nullopt;
    archive_entry* entry = nullptr;
    // The first regular VERSION file one folder deep decides: if its text is malformed the result
    // is none, with no further search. Any header result but ARCHIVE_OK, be it the end, an error
    // or a warning, ends the loop.
    while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
        const QString path = QString::fromUtf8(archive_entry_pathname(entry));
        const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // "Frambolt-1.4.2-b37/VERSION" has two parts and matches;
        // "Frambolt-1.4.2-b37/bin/frambolt" has three. The size limit must come before the buffer
        // below, which is allocated from the size the archive states.
        if (parts.size() != 2 || parts[1] != QLatin1String("VERSION") ||
            archive_entry_filetype(entry) != AE_IFREG || archive_entry_size(entry) > 256)
            continue;
        QByteArray text(qsizetype(archive_entry_size(entry)), '\0');
        if (archive_read_data(reader.get(), text.data(), size_t(text.size())) != text.size())
            return std::nullopt;
        const QStringList fields = QString::fromUtf8(text).simplified().split(QLatin1Char(' '));
        const auto build = fields.size() == 2 ? parseDecimalInteger(fields[1]) : std::nullopt;
        if (!build)
            return std::nullopt;
        return FramboltAppVersion{fields[0], *build};
    }
    return std::nullopt;
}

std::int64_t releaseFileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? std::int64_t(info.size()) : 0;
}

// An empty file gives the hash of no data, not none; an empty piece before the end is a failed
// read.
std::optional<QString> fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Sha256 hash;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(1 << 20);
        if (piece.isEmpty())
            return std::nullopt;
        hash.addData(piece);
    }
    return hash.hexDigest();
}

QString releaseArchiveFileName(const QString& version, std::int64_t build)
{
    return QStringLiteral("Frambolt-%1-b%2-linux-x86_64.tar.gz").arg(version).arg(build);
}

// The build follows a plain "-", as in "Frambolt-1.4.2-37-amd64.deb", so
// releaseVersionFromArtifactName finds no "-b" in it and gives none.
QString releasePackageFileName(const QString& version, std::int64_t build)
{
    return QStringLiteral("Frambolt-%1-%2-amd64.deb").arg(version).arg(build);
}

std::expected<PreparedReleaseAsset, UpdateServiceError>
prepareReleaseArchive(const QString& chosenPath, const QString& version, std::int64_t build)
{
    const QFileInfo chosen(QDir::cleanPath(chosenPath));
    if (!chosen.exists())
        return std::unexpected(UpdateServiceError{Kind::releaseAssetMissing});
    if (chosen.isFile() && isTarGz(chosen.fileName()))
        return asIs(chosen.absoluteFilePath());
    const QDir tree(chosen.absoluteFilePath());
    if (!chosen.isDir() || !QFileInfo(tree.filePath(QStringLiteral("VERSION"))).isFile() ||
        !QFileInfo(tree.filePath(QStringLiteral("bin/frambolt"))).isFile())
        return std::unexpected(UpdateServiceError{Kind::unsupportedAssetType});

    // The random part keeps two preparations of the same version apart, while the archive inside
    // keeps its regular name.
    const QString folder =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("FramboltReleaseAsset-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (!QDir().mkpath(folder))
        return std::unexpected(archiveFailure(QStringLiteral("no temporary folder.")));
    const QString name = releaseArchiveFileName(version, build);
    const QString path = QDir(folder).filePath(name);
    const QString top = QStringLiteral("Frambolt-%1-b%2").arg(version).arg(build);
    // Until cleanupFolder is set the caller does not know of the folder, so both failure branches
    // must remove it themselves.
    if (auto written = archiveTree(chosen.absoluteFilePath(), top, path); !written) {
        QDir(folder).removeRecursively();
        return std::unexpected(written.error());
    }
    auto prepared = asIs(path);
    if (!prepared) {
        QDir(folder).removeRecursively();
        return prepared;
    }
    prepared->cleanupFolder = folder;
    return prepared;
}

std::expected<PreparedReleaseAsset, UpdateServiceError>
prepareReleasePackage(const QString& path, const QString& version, std::int64_t build)
{
    const QFileInfo info(QDir::cleanPath(path));
    if (!info.isFile())
        return std::unexpected(UpdateServiceError{Kind::releaseAssetMissing});
    if (info.suffix().toLower() != QLatin1String("deb"))
        return std::unexpected(UpdateServiceError{Kind::unsupportedAssetType});
    auto prepared = asIs(info.absoluteFilePath());
    // Only the recorded name changes; the file on disk keeps its own, so it must be opened through
    // filePath.
    if (prepared)
        prepared->fileName = releasePackageFileName(version, build);
    return prepared;
}

std::optional<QString> matchingReleasePackage(const QString& archivePath,
                                              const FramboltAppVersion& version)
{
    // This local name differs from releasePackageFileName: lower-case, with underscores around the
    // version and build, as in "frambolt_1.4.2-37_amd64.deb".
    const QString candidate = QFileInfo(archivePath)
                                  .dir()
                                  .filePath(QStringLiteral("frambolt_%1-%2_amd64.deb")
                                                .arg(version.shortVersion)
                                                .arg(version.buildNumber));
    if (QFileInfo(candidate).isFile())
        return candidate;
    return std::nullopt;
}

} // namespace frambolt
