/*
 * Checks a downloaded archive against its release, unpacks an archive into a folder, and compares
 * an installed tree with a release. The public functions do not call one another: unpacking does
 * not look at checksum or signature, so a caller has to verify the archive first. Unpacking
 * streams entry by entry from a libarchive reader to a disk writer and gives up at the first entry
 * it does not accept.
 */
#include "cloud/updates/update_archive.h"

#include "core/sha256.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace frambolt {

namespace {

UpdateServiceError unverified()
{
    return UpdateServiceError(UpdateServiceError::Kind::verificationFailed);
}

UpdateServiceError noApp()
{
    return UpdateServiceError(UpdateServiceError::Kind::extractedAppMissing);
}

// Refuses empty and absolute paths and any ".." part: "app/../x" fails, while "app/a..b" passes
// because whole parts are compared.
bool isSafeEntryPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// Removes the contents but keeps the folder itself.
void emptyFolder(const QString& path)
{
    QDir dir(path);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString child = dir.filePath(name);
        const QFileInfo info(child);
        // A link to a folder is removed as a link; recursing into it would delete files outside
        // this folder.
        if (info.isDir() && !info.isSymLink())
            QDir(child).removeRecursively();
        else
            QFile::remove(child);
    }
}

} // namespace

std::expected<void, UpdateServiceError>
verifyReleaseArchive(const FramboltAppRelease& release, const QByteArray& archive,
                     const std::vector<ReleasePublicKey>& trustedKeys)
{
    // The size is compared first because it costs nothing next to hashing the archive.
    if (!release.fileSizeBytes || !release.sha256 || *release.fileSizeBytes != archive.size())
        return std::unexpected(unverified());
    if (Sha256::hexDigestOf(archive) != release.sha256->toLower())
        return std::unexpected(unverified());
    // The signature covers the checksum and size stated in the release, not the archive's bytes.
    // The two tests above tie the bytes to those values, so all three are needed.
    if (!isReleaseSignatureValid(release, trustedKeys))
        return std::unexpected(unverified());
    return {};
}

std::expected<QString, UpdateServiceError> unpackReleaseArchive(const QString& archivePath,
                                                                const QString& destination)
{
    const std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                        &archive_read_free);
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_disk_new(),
                                                                         &archive_write_free);
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    // Permissions (the executable bits) are kept; owners and ACLs are not. Every entry's
    // path is checked below (relative, no "..") and then rewritten to an absolute path under
    // the destination, so the writer refuses ".." and writing through a link, while absolute
    // paths in the archive itself never reach it.
    archive_write_disk_set_options(
        writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                          ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_NO_OVERWRITE);
    const QByteArray path = QFile::encodeName(archivePath);
    // Nothing has been written yet, so the destination is left as it was.
    if (archive_read_open_filename(reader.get(), path.constData(), 64 * 1024) != ARCHIVE_OK)
        return std::unexpected(noApp());

    const QString base = QDir(destination).absolutePath() + QLatin1Char('/');
    QStringList topLevel;
    // Clears the whole destination, including what lay there before the call, so the folder must
    // be reserved for this unpacking.
    const auto fail = [&] {
        emptyFolder(destination);
        return std::unexpected(noApp());
    };
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // Warnings count as failures too, not just fatal errors.
        if (status != ARCHIVE_OK)
            return fail();
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry)
                                                   ? archive_entry_pathname_utf8(entry)
                                                   : archive_entry_pathname(entry));
        const mode_t type = archive_entry_filetype(entry);
        // A tar hard link can carry the type of a regular file, so the type test alone would not
        // stop it.
        if (!isSafeEntryPath(name) || (type != AE_IFREG && type != AE_IFDIR) ||
            archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            return fail();
        QString relative = name;
        // "./app/bin" becomes "app/bin"; an entry for the archive's root, "./" or ".", leaves no
        // name and is skipped below.
        while (relative.startsWith(QLatin1String("./")))
            relative = relative.mid(2);
        const QString first = relative.section(QLatin1Char('/'), 0, 0, QString::SectionSkipEmpty);
        if (first.isEmpty() || first == QLatin1String("."))
            continue;
        if (!topLevel.contains(first))
            topLevel << first;
        const QByteArray target = QFile::encodeName(base + relative);
        archive_entry_set_pathname(entry, target.constData());
        // Drops write access for group and others as well as the setuid, setgid and sticky bits:
        // 0777 becomes 0755 and 0664 becomes 0644.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            return fail();
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (read == ARCHIVE_EOF)
                break;
            // The offset is passed on so that the gaps of a sparse file stay in place.
            if (read != ARCHIVE_OK ||
                archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
                return fail();
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            return fail();
    }
    // Closing applies the folder permissions the writer has put off, so its result counts. There
    // must be exactly one top-level name and it must be a folder: an empty archive, a lone file,
    // or "app" beside "README" all fail.
    if (archive_write_close(writer.get()) != ARCHIVE_OK || topLevel.size() != 1 ||
        !QFileInfo(base + topLevel.first()).isDir())
        return fail();
    return base + topLevel.first();
}

// Expects VERSION to hold version and build, as in "1.2.0 7"; whitespace around it is ignored. A
// missing file counts as no match, and the size limit keeps a large file from being read.
bool installedTreeMatchesRelease(const QString& root, const FramboltAppRelease& release)
{
    QFile file(QDir(root).filePath(QStringLiteral("VERSION")));
    if (!file.open(QIODevice::ReadOnly) || file.size() > 256)
        return false;
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    return text == QStringLiteral("%1 %2").arg(release.version).arg(release.buildNumber);
}

} // namespace frambolt
