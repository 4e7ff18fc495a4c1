#pragma once

// The release feed: downloads the public release manifest from the object storage's public
// download endpoint and returns this platform's releases, one per version, newest first.
//
// Thread contract: lives on the thread of its HttpClient (the main thread); the download
// runs in the network stack and the callback runs on that thread.

#include "cloud/app_version.h"
#include "cloud/firebase_configuration.h"
#include "cloud/http_client.h"
#include "cloud/updates/update_service_error.h"

#include <QObject>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

using ReleaseListResult = std::expected<std::vector<FramboltAppRelease>, UpdateServiceError>;

// "<origin>/v0/b/<bucket>/o/<path with every '/' as %2F>?alt=media"; none when the bucket or
// path is empty or the origin is not an absolute URL.
std::optional<QUrl> publicStorageDownloadURL(const QUrl& origin, const QString& bucket,
                                             const QString& fullPath);

// The public download origin: "http://<host>" of FIREBASE_STORAGE_EMULATOR_HOST when the
// emulator is set, else "storageDownloadOrigin" of the configuration, else the storage
// service's HTTPS origin.
QUrl storageDownloadOrigin(const CloudInfoDictionary& info, const CloudEnvironment& environment);

class ReleaseFeed : public QObject {
    Q_OBJECT
public:
    // `manifestURL`: none when the cloud is not configured; every fetch then fails with
    // `firebaseUnavailable` and sends nothing.
    ReleaseFeed(HttpClient& http, std::optional<QUrl> manifestURL, QObject* parent = nullptr);

    // Up to `limit` releases; `done` runs once, on this object's thread, unless the feed is
    // destroyed first. An unreachable manifest (transport failure, status outside 2xx) gives
    // `publicFeedUnavailable`; an unreadable one `publicManifestInvalid`.
    void fetchReleases(qsizetype limit, std::function<void(ReleaseListResult)> done);

    bool isConfigured() const { return m_manifestURL.has_value(); }

private:
    HttpClient& m_http;
    std::optional<QUrl> m_manifestURL;
};

} // namespace frambolt
