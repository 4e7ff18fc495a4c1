#include "cloud/release/release_publisher.h"

#include "cloud/cloud_log.h"
#include "cloud/release/release_assets.h"
#include "cloud/release/release_signing_key.h"
#include "cloud/updates/release_feed.h"
#include "cloud/updates/release_manifest.h"
#include "core/thread_hand_off.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QUuid>

namespace frambolt {

// What the worker thread hands back: the prepared files and the signed release.
struct PreparedRelease {
    PreparedReleaseAsset archive;
    std::optional<PreparedReleaseAsset> package;
    FramboltAppRelease release;
};

namespace {

using Kind = UpdateServiceError::Kind;

constexpr qsizetype feedReleaseLimit = 12;
const QString releaseObjectPrefix = QStringLiteral("app-releases/");

nlohmann::json equalTo(const char* field, const QString& value)
{
    return {
        {"fieldFilter",
         {{"field", {{"fieldPath", field}}}, {"op", "EQUAL"}, {"value", docvalue::text(value)}}}};
}

nlohmann::json versionQuery(const QString& version)
{
    return {{"from", {{{"collectionId", releaseCollection.toStdString()}}}},
            {"where",
             {{"compositeFilter",
               {{"op", "AND"},
                {"filters",
                 {equalTo("platform", QLatin1String(releasePlatformName)),
                  equalTo("version", version)}}}}}}};
}

nlohmann::json newestReleasesQuery()
{
    // Several builds of one version share a document, so a few more than the feed keeps
    // cover versions whose documents are duplicates.
    return {{"from", {{{"collectionId", releaseCollection.toStdString()}}}},
            {"where", equalTo("platform", QLatin1String(releasePlatformName))},
            {"orderBy", {{{"field", {{"fieldPath", "releaseRank"}}}, {"direction", "DESCENDING"}}}},
            {"limit", feedReleaseLimit * 4}};
}

QString documentPath(const QString& id)
{
    return releaseCollection + QLatin1Char('/') + id;
}

QString documentIDOf(const DocumentSnapshot& snapshot)
{
    return snapshot.path.section(QLatin1Char('/'), -1);
}

std::expected<PreparedRelease, UpdateServiceError>
prepareAndSign(const ReleasePublishRequest& request, const QString& version, std::int64_t build,
               const std::vector<ReleasePublicKey>& trustedKeys)
{
    const auto key = ReleaseSigningKey::fromPem(request.signingKeyPem);
    if (!key)
        return std::unexpected(UpdateServiceError{Kind::signingKeyMissing, key.error()});
    auto archive = prepareReleaseArchive(request.archivePath, version, build);
    if (!archive)
        return std::unexpected(archive.error());
    const auto cleanUp = [&archive] {
        if (!archive->cleanupFolder.isEmpty())
            QDir(archive->cleanupFolder).removeRecursively();
    };
    // An archive of another build would be refused by every installed copy.
    const auto inside = archivedTreeVersion(archive->filePath);
    if (!inside || inside->shortVersion != version || inside->buildNumber != build) {
        cleanUp();
        return std::unexpected(UpdateServiceError{
            Kind::processFailed,
            inside ? QStringLiteral("The archive holds Frambolt v%1 (%2), not v%3 (%4).")
                         .arg(inside->shortVersion)
                         .arg(inside->buildNumber)
                         .arg(version)
                         .arg(build)
                   : QStringLiteral("The archive holds no Frambolt VERSION file.")});
    }
    PreparedRelease prepared{*archive, std::nullopt, {}};
    if (request.packagePath) {
        auto package = prepareReleasePackage(*request.packagePath, version, build);
        if (!package) {
            cleanUp();
            return std::unexpected(package.error());
        }
        prepared.package = *package;
    }
    FramboltAppRelease& release = prepared.release;
    release.version = version;
    release.buildNumber = build;
    release.arch = QStringLiteral("x86_64");
    release.sha256 = archive->sha256;
    release.fileSizeBytes = archive->fileSize;
    if (auto signedRelease = signReleaseForTrustedKeys(release, *key, trustedKeys);
        !signedRelease) {
        cleanUp();
        return std::unexpected(signedRelease.error());
    }
    return prepared;
}

} // namespace

ReleasePublishError ReleasePublishError::of(const UpdateServiceError& error)
{
    return {error, std::nullopt, std::nullopt, error.description()};
}

ReleasePublishError ReleasePublishError::of(const DocumentError& error)
{
    return {std::nullopt, error.code, std::nullopt, error.description()};
}

ReleasePublishError ReleasePublishError::of(const StorageError& error)
{
    ReleasePublishError result{std::nullopt, std::nullopt, std::nullopt, error.description()};
    if (error.kind == StorageError::Kind::server) {
        result.storageStatus = error.status;
        // The storage refuses a caller its rules do not allow with 403.
        if (error.status == 403)
            result.description = QStringLiteral("Permission denied: ") + error.description();
    }
    return result;
}

QString publishedButNotRefreshedWarning(const QString& version, std::int64_t build)
{
    return QStringLiteral("Published v%1 (%2), but the release list could not be refreshed.")
        .arg(version)
        .arg(build);
}

struct ReleasePublisher::Publication {
    ReleasePublishRequest request;
    std::function<void(ReleasePublishResult)> done;
    QString version;
    std::int64_t build = 0;
    std::optional<QString> title;
    QString changelog;
    QString idToken;
    PreparedRelease prepared;
    std::vector<DocumentSnapshot> existing; // this version's documents before the write
    bool isNew = true;
    std::optional<QString> oldArchivePath;
    std::optional<QString> oldPackagePath;
    QString archivePath;
    std::optional<QString> packagePath;

    void removeTemporaryFiles() const
    {
        if (!prepared.archive.cleanupFolder.isEmpty())
            QDir(prepared.archive.cleanupFolder).removeRecursively();
    }
};

ReleasePublisher::ReleasePublisher(Setup setup, QObject* parent)
    : QObject(parent), m_setup(std::move(setup))
{
}

ReleasePublisher::~ReleasePublisher() = default;

QUrl ReleasePublisher::downloadURL(const QString& objectPath) const
{
    return publicStorageDownloadURL(m_setup.downloadOrigin, m_setup.bucket, objectPath)
        .value_or(QUrl());
}

void ReleasePublisher::publish(ReleasePublishRequest request,
                               std::function<void(ReleasePublishResult)> done)
{
    const auto fail = [&done](UpdateServiceError error) {
        done(std::unexpected(ReleasePublishError::of(error)));
    };
    if (m_busy)
        return fail(UpdateServiceError{Kind::publishInProgress});
    if (!m_setup.documents.hasStore() || !m_setup.storage.hasStorage() || m_setup.bucket.isEmpty())
        return fail(UpdateServiceError{Kind::firebaseUnavailable});
    const auto version = normalizedReleaseVersion(request.version);
    if (!version)
        return fail(version.error());
    const auto build = parsedReleaseBuildNumber(request.buildNumber);
    if (!build)
        return fail(build.error());
    const QString changelog = request.changelog.trimmed();
    if (changelog.isEmpty())
        return fail(UpdateServiceError{Kind::missingChangelog});
    if (request.archivePath.trimmed().isEmpty())
        return fail(UpdateServiceError{Kind::releaseAssetMissing});
    if (request.signingKeyPem.trimmed().isEmpty())
        return fail(UpdateServiceError{Kind::signingKeyMissing});

    auto publication = std::make_shared<Publication>();
    publication->version = *version;
    publication->build = *build;
    if (const QString title = request.title.trimmed(); !title.isEmpty())
        publication->title = title;
    publication->changelog = changelog;
    publication->request = std::move(request);
    publication->done = std::move(done);
    m_busy = true;
    run(std::move(publication));
}

void ReleasePublisher::run(std::shared_ptr<Publication> publication)
{
    startOnPool(*QThreadPool::globalInstance(), [self = QPointer(this), publication,
                                                 keys = m_setup.trustedKeys] {
        auto prepared =
            prepareAndSign(publication->request, publication->version, publication->build, keys);
        if (!self)
            return;
        invokeOnThreadOf(
            self.data(), [self, publication, prepared = std::move(prepared)]() mutable {
                // The key is not needed again.
                publication->request.signingKeyPem.fill('\0');
                publication->request.signingKeyPem.clear();
                if (!prepared) {
                    self->finish(publication,
                                 std::unexpected(ReleasePublishError::of(prepared.error())));
                    return;
                }
                publication->prepared = std::move(*prepared);
                const auto withToken = [self, publication](std::optional<QString> token) {
                    if (!self)
                        return;
                    publication->idToken = token.value_or(QString());
                    self->m_setup.documents.runQuery(
                        {}, versionQuery(publication->version),
                        [self, publication](auto documents) {
                            if (!self)
                                return;
                            // An unreadable list counts as a new version.
                            if (documents)
                                publication->existing = std::move(*documents);
                            const QString id = releaseDocumentID(publication->version);
                            for (const DocumentSnapshot& document : publication->existing) {
                                if (documentIDOf(document) != id)
                                    continue;
                                publication->isNew = false;
                                publication->oldArchivePath =
                                    storedObjectPath(document.fields, "storagePath");
                                publication->oldPackagePath =
                                    storedObjectPath(document.fields, "diskImageStoragePath");
                            }
                            self->uploadArchive(publication);
                        });
                };
                if (self->m_setup.tokens)
                    self->m_setup.tokens(withToken);
                else
                    withToken(std::nullopt);
            });
    });
}

void ReleasePublisher::uploadArchive(std::shared_ptr<Publication> publication)
{
    const PreparedReleaseAsset& archive = publication->prepared.archive;
    // A fresh object for every publication: a client downloading the previous archive keeps
    // reading a complete file.
    publication->archivePath =
        releaseObjectPrefix +
        QStringLiteral("Frambolt-%1-%2-%3.tar.gz")
            .arg(publication->version)
            .arg(publication->build)
            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
    StorageUploadOptions options{QStringLiteral("application/gzip"),
                                 {},
                                 {{QStringLiteral("version"), publication->version},
                                  {QStringLiteral("build"), QString::number(publication->build)},
                                  {QStringLiteral("sha256"), archive.sha256}}};
    m_setup.storage.uploadFile(
        archive.filePath, publication->archivePath, options, publication->idToken, {},
        [self = QPointer(this), publication](std::expected<StorageObject, StorageError> stored) {
            if (!self)
                return;
            if (!stored) {
                self->finish(publication, std::unexpected(ReleasePublishError::of(stored.error())));
                return;
            }
            self->uploadPackage(publication);
        });
}

void ReleasePublisher::uploadPackage(std::shared_ptr<Publication> publication)
{
    if (!publication->prepared.package) {
        writeDocument(publication);
        return;
    }
    const PreparedReleaseAsset& package = *publication->prepared.package;
    publication->packagePath = releaseObjectPrefix + package.fileName;
    StorageUploadOptions options{
        QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("attachment; filename=\"%1\"").arg(package.fileName),
        {{QStringLiteral("version"), publication->version},
         {QStringLiteral("build"), QString::number(publication->build)},
         {QStringLiteral("artifactKind"), QStringLiteral("debian-package")}}};
    m_setup.storage.uploadFile(
        package.filePath, *publication->packagePath, options, publication->idToken, {},
        [self = QPointer(this), publication](std::expected<StorageObject, StorageError> stored) {
            if (!self)
                return;
            if (!stored) {
                self->finish(publication, std::unexpected(ReleasePublishError::of(stored.error())));
                return;
            }
            self->writeDocument(publication);
        });
}

void ReleasePublisher::writeDocument(std::shared_ptr<Publication> publication)
{
    FramboltAppRelease& release = publication->prepared.release;
    release.id = releaseDocumentID(publication->version);
    release.title = publication->title;
    release.changelog = publication->changelog;
    release.downloadURL = downloadURL(publication->archivePath);
    release.storagePath = publication->archivePath;
    release.assetFileName = publication->prepared.archive.fileName;
    if (const auto& package = publication->prepared.package) {
        release.diskImageDownloadURL = downloadURL(*publication->packagePath);
        release.diskImageStoragePath = publication->packagePath;
        release.diskImageFileName = package->fileName;
        release.diskImageFileSizeBytes = package->fileSize;
    }
    DocumentWrite write;
    write.path = documentPath(release.id);
    write.fields = releaseDocumentFields(release, publication->request.publisher);
    write.merge = true;
    write.serverTimestampFields = {QStringLiteral("publishedAt"), QStringLiteral("updatedAt")};
    if (publication->isNew)
        write.serverTimestampFields << QStringLiteral("createdAt");
    m_setup.documents.commit({write}, [self = QPointer(this),
                                       publication](std::expected<void, DocumentError> written) {
        if (!self)
            return;
        if (!written) {
            // Without its document nothing refers to the new objects: remove them.
            QStringList uploaded{publication->archivePath};
            if (publication->packagePath)
                uploaded << *publication->packagePath;
            self->deleteObjects(
                uploaded, publication->idToken, [self, publication, error = written.error()] {
                    if (self)
                        self->finish(publication, std::unexpected(ReleasePublishError::of(error)));
                });
            return;
        }
        self->removeReplaced(publication);
    });
}

void ReleasePublisher::removeReplaced(std::shared_ptr<Publication> publication)
{
    // Best effort: a failed removal leaves an unused object or document, never a broken
    // release.
    QStringList objects;
    const auto replaced = [&](const std::optional<QString>& old,
                              const std::optional<QString>& now) {
        if (old && old != now && old->startsWith(releaseObjectPrefix) && !objects.contains(*old))
            objects << *old;
    };
    replaced(publication->oldArchivePath, publication->archivePath);
    replaced(publication->oldPackagePath, publication->packagePath);
    std::vector<DocumentWrite> duplicates;
    const QString id = releaseDocumentID(publication->version);
    for (const DocumentSnapshot& document : publication->existing) {
        if (documentIDOf(document) == id)
            continue;
        replaced(storedObjectPath(document.fields, "storagePath"), publication->archivePath);
        replaced(storedObjectPath(document.fields, "diskImageStoragePath"),
                 publication->packagePath);
        DocumentWrite remove;
        remove.path = documentPath(documentIDOf(document));
        remove.remove = true;
        duplicates.push_back(remove);
    }
    const auto removeDocuments = [self = QPointer(this), publication, duplicates] {
        if (!self)
            return;
        if (duplicates.empty()) {
            self->finishWithFeed(publication);
            return;
        }
        self->m_setup.documents.commit(duplicates, [self, publication](auto) {
            if (self)
                self->finishWithFeed(publication);
        });
    };
    deleteObjects(objects, publication->idToken, removeDocuments);
}

void ReleasePublisher::deleteObjects(QStringList paths, const QString& idToken,
                                     std::function<void()> then)
{
    // One after the other; a failure moves on to the next.
    if (paths.isEmpty()) {
        then();
        return;
    }
    const QString path = paths.takeFirst();
    m_setup.storage.deleteObject(
        path, idToken, [self = QPointer(this), paths, idToken, then = std::move(then)](auto) {
            if (self)
                self->deleteObjects(paths, idToken, then);
        });
}

void ReleasePublisher::finishWithFeed(std::shared_ptr<Publication> publication)
{
    regenerateFeed([self = QPointer(this), publication](ReleaseFeedResult feed) {
        if (!self)
            return;
        const auto written = publication->prepared.release;
        self->m_setup.documents.get(
            documentPath(written.id), [self, publication, written, feedOk = feed.has_value()](
                                          std::expected<DocumentSnapshot, DocumentError> document) {
                if (!self)
                    return;
                ReleasePublishOutcome outcome;
                outcome.feedRegenerated = feedOk;
                std::optional<FramboltAppRelease> stored;
                if (document && document->exists)
                    stored = releaseFromDocument(document->fields, written.id);
                outcome.release = stored.value_or(written);
                if (!feedOk || !stored)
                    outcome.warning =
                        publishedButNotRefreshedWarning(written.version, written.buildNumber);
                self->finish(publication, std::move(outcome));
            });
    });
}

void ReleasePublisher::regenerateFeed(std::function<void(ReleaseFeedResult)> done)
{
    m_setup.documents.runQuery(
        {}, newestReleasesQuery(),
        [self = QPointer(this), done = std::move(done)](
            std::expected<std::vector<DocumentSnapshot>, DocumentError> found) {
            if (!self)
                return;
            if (!found) {
                done(std::unexpected(ReleasePublishError::of(found.error())));
                return;
            }
            std::vector<FramboltAppRelease> releases;
            for (const DocumentSnapshot& document : *found)
                if (auto release = releaseFromDocument(document.fields, documentIDOf(document)))
                    releases.push_back(std::move(*release));
            std::stable_sort(releases.begin(), releases.end(), releaseSort);
            releases = collapsedReleasesByVersion(releases, feedReleaseLimit);
            const QByteArray manifest =
                encodeReleaseManifest({QDateTime::currentDateTimeUtc(), releases});
            auto file = std::make_shared<QTemporaryFile>();
            if (!file->open() || file->write(manifest) != manifest.size() || !file->flush()) {
                done(std::unexpected(
                    ReleasePublishError::of(UpdateServiceError{Kind::publicManifestInvalid})));
                return;
            }
            const auto upload = [self, file, releases, done](std::optional<QString> token) {
                if (!self)
                    return;
                self->m_setup.storage.uploadFile(
                    file->fileName(), releaseManifestPath,
                    StorageUploadOptions{QStringLiteral("application/json"), {}, {}},
                    token.value_or(QString()), {},
                    [file, releases, done](std::expected<StorageObject, StorageError> stored) {
                        if (!stored) {
                            done(std::unexpected(ReleasePublishError::of(stored.error())));
                            return;
                        }
                        done(releases);
                    });
            };
            if (self->m_setup.tokens)
                self->m_setup.tokens(upload);
            else
                upload(std::nullopt);
        });
}

void ReleasePublisher::finish(std::shared_ptr<Publication> publication, ReleasePublishResult result)
{
    publication->removeTemporaryFiles();
    m_busy = false;
    if (result)
        qCInfo(lcCloud).noquote() << "Published release" << result->release.id;
    else
        qCWarning(lcCloud).noquote()
            << "Publishing a release failed:" << result.error().description;
    auto done = std::move(publication->done);
    if (done)
        done(std::move(result));
}

} // namespace frambolt
