/*
 * Builds the public download addresses and turns the downloaded manifest into a list of releases.
 * The two free functions only compute URLs and send nothing. A fetch makes one request, and its
 * answer passes through decoding, the platform filter and the collapse by version; the first step
 * that fails decides which error the callback gets.
 */
#include "cloud/updates/release_feed.h"

#include "cloud/updates/release_manifest.h"

#include <QPointer>

namespace frambolt {

std::optional<QUrl> publicStorageDownloadURL(const QUrl& origin, const QString& bucket,
                                             const QString& fullPath)
{
    if (bucket.isEmpty() || fullPath.isEmpty() || !origin.isValid() || origin.isRelative())
        return std::nullopt;
    // The default encoding also covers "/", so "a/b.json" becomes "a%2Fb.json" and the whole path
    // stays one segment after "/o/".
    const QString object = QString::fromLatin1(QUrl::toPercentEncoding(fullPath));
    const QString bucketPart = QString::fromLatin1(QUrl::toPercentEncoding(bucket));
    QString base = origin.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/v0/b/") + bucketPart + QStringLiteral("/o/") + object +
                       QStringLiteral("?alt=media"),
                   QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QUrl storageDownloadOrigin(const CloudInfoDictionary& info, const CloudEnvironment& environment)
{
    const auto emulator = environment.find(QStringLiteral("FIREBASE_STORAGE_EMULATOR_HOST"));
    if (emulator != environment.end() && !emulator->second.trimmed().isEmpty())
        return QUrl(QStringLiteral("http://") + emulator->second.trimmed());
    if (const auto configured = infoDictionaryText(info, QStringLiteral("storageDownloadOrigin")))
        return QUrl(*configured);
    return QUrl(QStringLiteral("https://firebasestorage.googleapis.com"));
}

ReleaseFeed::ReleaseFeed(HttpClient& http, std::optional<QUrl> manifestURL, QObject* parent)
    : QObject(parent), m_http(http), m_manifestURL(std::move(manifestURL))
{
}

void ReleaseFeed::fetchReleases(qsizetype limit, std::function<void(ReleaseListResult)> done)
{
    using Kind = UpdateServiceError::Kind;
    // Here the callback runs before this method returns, so a caller must be ready for it at once.
    if (!m_manifestURL) {
        done(std::unexpected(UpdateServiceError{Kind::firebaseUnavailable}));
        return;
    }
    HttpRequest request;
    request.url = *m_manifestURL;
    request.totalTimeoutMs = 60'000;
    m_http.send(request, [self = QPointer(this), limit, done = std::move(done)](HttpResult result) {
        // A reply that comes after the feed is gone is dropped without calling `done`.
        if (!self)
            return;
        if (!result || !result->isSuccess()) {
            done(std::unexpected(UpdateServiceError{Kind::publicFeedUnavailable}));
            return;
        }
        const auto manifest = decodeReleaseManifest(result->body);
        if (!manifest) {
            done(std::unexpected(UpdateServiceError{Kind::publicManifestInvalid}));
            return;
        }
        // The filter must come first: the collapse compares version texts only, so another
        // platform's release of the same version could displace this platform's.
        done(collapsedReleasesByVersion(platformReleases(*manifest), limit));
    });
}

} // namespace frambolt
