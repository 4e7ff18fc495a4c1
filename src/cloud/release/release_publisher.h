#pragma once

// Publishes a release: checks the typed values, prepares and signs the update archive, checks
// the signature with the keys installed copies trust, uploads the archive and the Debian
// package under "app-releases/", writes the release document, removes the objects and
// documents the release replaces, regenerates the public manifest from the database and reads
// the document back. The updates window's form and the frambolt-release program both publish
// through this class.
//
// A release whose document was written counts as published: when regenerating the feed or
// reading the document back fails afterwards, the outcome is a success with a warning (and,
// for the feed, `feedRegenerated` false so the caller can offer to regenerate it).
//
// Thread contract: main thread (the thread of the clients); checksums, archiving and signing
// run on a worker thread; `done` runs on the main thread, once, unless the publisher is
// destroyed first. One publication at a time; a second is refused with `publishInProgress`.
// The signing key never leaves memory and is dropped once the archive is signed.

#include "cloud/document_client.h"
#include "cloud/release/release_document.h"
#include "cloud/storage_client.h"
#include "cloud/updates/release_signature.h"

#include <QObject>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

struct ReleasePublishRequest {
    QString version;     // as typed; trimmed and checked here
    QString buildNumber; // as typed
    QString title;       // blank: none
    QString changelog;
    QString archivePath;                // a .tar.gz or an installed tree
    std::optional<QString> packagePath; // the .deb, when there is one
    ReleasePublisherIdentity publisher;
    QByteArray signingKeyPem;
};

struct ReleasePublishError {
    // The publishing checks' own failures, written for the user.
    std::optional<UpdateServiceError> serviceError;
    // The database's canonical code, when the database refused.
    std::optional<int> documentStatusCode;
    // The storage's HTTP status, when the storage refused.
    std::optional<int> storageStatus;
    QString description;

    static ReleasePublishError of(const UpdateServiceError& error);
    static ReleasePublishError of(const DocumentError& error);
    static ReleasePublishError of(const StorageError& error);
};

struct ReleasePublishOutcome {
    FramboltAppRelease release;
    bool feedRegenerated = true;
    // Set when something after the document write failed.
    std::optional<QString> warning;
};

using ReleasePublishResult = std::expected<ReleasePublishOutcome, ReleasePublishError>;
using ReleaseFeedResult = std::expected<std::vector<FramboltAppRelease>, ReleasePublishError>;

// "Published v<version> (<build>), but the release list could not be refreshed."
QString publishedButNotRefreshedWarning(const QString& version, std::int64_t build);

class ReleasePublisher : public QObject {
    Q_OBJECT
public:
    struct Setup {
        DocumentClient& documents;
        StorageClient& storage;
        QString bucket;      // for the public download addresses
        QUrl downloadOrigin; // storageDownloadOrigin()
        // The caller's ID token for storage requests (absent: sent without one).
        DocumentClient::TokenProvider tokens;
        std::vector<ReleasePublicKey> trustedKeys;
    };

    explicit ReleasePublisher(Setup setup, QObject* parent = nullptr);
    ~ReleasePublisher() override;

    bool isPublishing() const { return m_busy; }

    void publish(ReleasePublishRequest request, std::function<void(ReleasePublishResult)> done);
    // Rewrites the public manifest from the database's newest releases (one per version, at
    // most 12) and returns them.
    void regenerateFeed(std::function<void(ReleaseFeedResult)> done);

private:
    struct Publication;
    void run(std::shared_ptr<Publication> publication);
    void uploadArchive(std::shared_ptr<Publication> publication);
    void uploadPackage(std::shared_ptr<Publication> publication);
    void writeDocument(std::shared_ptr<Publication> publication);
    void removeReplaced(std::shared_ptr<Publication> publication);
    void finishWithFeed(std::shared_ptr<Publication> publication);
    void finish(std::shared_ptr<Publication> publication, ReleasePublishResult result);
    void deleteObjects(QStringList paths, const QString& idToken, std::function<void()> then);
    QUrl downloadURL(const QString& objectPath) const;

    Setup m_setup;
    bool m_busy = false;
};

} // namespace frambolt
