/*
 * Takes an update from its release entry to a checked tree beside the installation.
 * UpdateInstaller::stage starts the download, passes the body to a pool thread and brings the
 * outcome back to the installer's thread, where the busy flag is cleared before the callback runs.
 * The pool thread runs stageDownloadedArchive, which verifies the bytes, writes and unpacks them
 * in a new staging folder, moves the tree up one level and checks it. The swap itself is not done
 * here.
 */
#include "cloud/updates/update_installer.h"

#include "cloud/updates/update_archive.h"
#include "cloud/updates/update_installation.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

namespace frambolt {

UpdateInstaller::StageResult stageDownloadedArchive(const FramboltAppRelease& release,
                                                    const QByteArray& archive,
                                                    const QString& target,
                                                    const std::vector<ReleasePublicKey>& keys)
{
    // Checked on the bytes in memory before anything is created, so a mismatch leaves nothing on
    // disk to clear up.
    if (const auto verified = verifyReleaseArchive(release, archive, keys); !verified)
        return std::unexpected(verified.error());
    const auto staging = createStagingFolder(target);
    if (!staging)
        return std::unexpected(UpdateServiceError(UpdateServiceError::Kind::processFailed,
                                                  QStringLiteral("Frambolt could not prepare the "
                                                                 "update: %1")
                                                      .arg(staging.error())));
    // Once the staging folder exists, every failure has to return through this, or the folder
    // would stay behind beside the installation.
    const auto fail = [&](UpdateServiceError error) {
        QDir(*staging).removeRecursively();
        return std::unexpected(std::move(error));
    };
    // The archive waits in a private folder of its own, so the staging folder holds only
    // the unpacked tree and the helper finds that tree directly beside the target.
    const QString archiveFolder = QDir(*staging).filePath(QStringLiteral(".download"));
    QDir().mkdir(archiveFolder);
    const QString archivePath = QDir(archiveFolder).filePath(QStringLiteral("update.tar.gz"));
    {
        // write may only fill a buffer, so flush is what brings out an error such as a full disk.
        // The block closes the file before it is unpacked by its path.
        QFile file(archivePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() ||
            !file.flush())
            return fail(UpdateServiceError(UpdateServiceError::Kind::downloadFailed));
    }
    const QString unpackInto = QDir(*staging).filePath(QStringLiteral("tree"));
    QDir().mkdir(unpackInto);
    const auto unpacked = unpackReleaseArchive(archivePath, unpackInto);
    // Done before the result is looked at, as the archive is not needed after either outcome.
    QDir(archiveFolder).removeRecursively();
    if (!unpacked)
        return fail(unpacked.error());
    // staging/tree/<folder> becomes staging/<folder>.
    const QString tree = QDir(*staging).filePath(QFileInfo(*unpacked).fileName());
    // A top-level folder that is itself called "tree" would collide with the folder it was
    // unpacked into, so it is refused.
    if (QFileInfo::exists(tree) || !QDir().rename(*unpacked, tree))
        return fail(UpdateServiceError(UpdateServiceError::Kind::extractedAppMissing));
    // rmdir removes only an empty folder, which this one is once its single entry has moved up.
    QDir().rmdir(unpackInto);
    if (!installedTreeMatchesRelease(tree, release) ||
        !QFileInfo(QDir(tree).filePath(QStringLiteral("bin/frambolt"))).isExecutable())
        return fail(UpdateServiceError(UpdateServiceError::Kind::extractedAppMissing));
    return tree;
}

UpdateInstaller::UpdateInstaller(HttpClient& http, std::vector<ReleasePublicKey> trustedKeys,
                                 QObject* parent)
    : QObject(parent), m_http(http), m_trustedKeys(std::move(trustedKeys))
{
}

bool UpdateInstaller::stage(const FramboltAppRelease& release, const QString& target,
                            std::function<void(StageResult)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A refused call returns false without calling `done`; callers must not wait for it.
    if (m_busy)
        return false;
    // Here `done` runs before stage returns, and the busy flag has not been set.
    if (release.downloadURL.scheme() != QLatin1String("https")) {
        done(std::unexpected(UpdateServiceError(UpdateServiceError::Kind::downloadFailed)));
        return true;
    }
    m_busy = true;
    HttpRequest request;
    request.url = release.downloadURL;
    m_http.send(request, [self = QPointer(this), release, target,
                          done = std::move(done)](HttpResult result) mutable {
        // The installer may be destroyed during the download. The result is then dropped and
        // `done` is not called.
        if (!self)
            return;
        if (!result || !result->isSuccess()) {
            self->m_busy = false;
            done(std::unexpected(UpdateServiceError(UpdateServiceError::Kind::downloadFailed)));
            return;
        }
        // The task owns the release, the target, the body and a copy of the keys, so the worker
        // reads none of the installer's members.
        startOnPool(*QThreadPool::globalInstance(), [self, release, target, done = std::move(done),
                                                     keys = self->m_trustedKeys,
                                                     body = std::move(result->body)]() mutable {
            StageResult staged = stageDownloadedArchive(release, body, target, keys);
            invokeOnThreadOf(self.data(),
                             [self, staged = std::move(staged), done = std::move(done)]() mutable {
                                 // Cleared first, so that `done` may start another staging
                                 // straight away.
                                 self->m_busy = false;
                                 done(std::move(staged));
                             });
        });
    });
    return true;
}

} // namespace frambolt
