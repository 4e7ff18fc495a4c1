/*
 * Runs the release feed client against an HTTP server on loopback and checks the addresses it
 * builds, the releases it returns and the errors it reports. A test puts objects into the server's
 * table, fetches through a feed made for that one call, and waits for the callback while the
 * server answers on a thread of its own. The table has no lock, so a test fills it between
 * requests, when no handler is reading it.
 */
#include "cloud/updates/release_feed.h"

#include "cloud/updates/release_manifest.h"
#include "cloud/updates/update_archive.h"
#include "cloud_test_support.h"
#include "core/sha256.h"
#include "release_test_keys.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QTimeZone>

#include <atomic>
#include <thread>

namespace frambolt {
namespace {

using test::Await;

// The object storage's public download endpoint on loopback, serving
// "/v0/b/<bucket>/o/<encoded path>?alt=media" from a table of objects.
class LoopbackStorage {
public:
    // The handler is registered and the port bound before the thread starts, so origin() has its
    // port as soon as the constructor returns.
    LoopbackStorage()
    {
        // The second group takes everything after "/o/", slashes included, so a request for
        // "app-releases%2Flinux%2Fa.tar.gz" is looked up as "app-releases/linux/a.tar.gz".
        m_server.Get(R"(/v0/b/([^/]+)/o/(.+))",
                     [this](const httplib::Request& request, httplib::Response& response) {
                         // Counted before the lookup, so a request that ends in a 404 counts too.
                         ++requests;
                         const auto found = objects.find(request.matches[2].str());
                         if (request.get_param_value("alt") != "media" || found == objects.end()) {
                             response.status = 404;
                             return;
                         }
                         response.set_content(found->second, "application/octet-stream");
                     });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Without this wait a short test could call stop() before the server listens, and the join
        // in the destructor might then never return.
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~LoopbackStorage()
    {
        // Stopping makes the listen call return, which lets the join finish; the thread uses
        // m_server and must end before the members are destroyed.
        m_server.stop();
        m_thread.join();
    }
    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    QUrl manifestURL() const
    {
        return *publicStorageDownloadURL(origin(), QStringLiteral("bucket"), releaseManifestPath);
    }

    // Object paths as the server sees them after decoding.
    std::map<std::string, std::string> objects;
    // Raised on the server's thread and read on the test's, hence atomic.
    std::atomic<int> requests = 0;

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST(ReleaseFeedAddress, EncodesTheObjectPath)
{
    const QUrl origin(QStringLiteral("https://storage.example.test/"));
    // The slashes inside the object path become %2F, so the path stays one URL segment, and the
    // origin's trailing slash is not doubled.
    EXPECT_EQ(publicStorageDownloadURL(origin, "bucket", releaseManifestPath)
                  ->toString(QUrl::FullyEncoded),
              "https://storage.example.test/v0/b/bucket/o/"
              "app-releases%2Fpublic%2Freleases-linux.json?alt=media");
    EXPECT_EQ(publicStorageDownloadURL(origin, "", releaseManifestPath), std::nullopt);
    EXPECT_EQ(publicStorageDownloadURL(origin, "bucket", ""), std::nullopt);
    EXPECT_EQ(storageDownloadOrigin({}, {{"FIREBASE_STORAGE_EMULATOR_HOST", "127.0.0.1:9199"}}),
              QUrl("http://127.0.0.1:9199"));
}

class ReleaseFeedTest : public ::testing::Test {
protected:
    // The feed is local to the call and stays alive until wait() has returned the result.
    ReleaseListResult fetch(std::optional<QUrl> url, qsizetype limit = 12)
    {
        ReleaseFeed feed(http, std::move(url));
        Await<ReleaseListResult> result;
        feed.fetchReleases(limit, result.callback());
        return result.wait();
    }

    LoopbackStorage storage;
    HttpClient http;
};

TEST_F(ReleaseFeedTest, ServesSignedReleasesWhoseArchivesVerify)
{
    const test::ReleaseTestKey key;
    const std::string archive = "archive bytes of 0.2.5";
    storage.objects["app-releases/linux/a.tar.gz"] = archive;

    FramboltAppRelease newer{"linux-0-2-5", "0.2.5", 13, "- Faster export"};
    newer.downloadURL =
        *publicStorageDownloadURL(storage.origin(), "bucket", "app-releases/linux/a.tar.gz");
    newer.arch = "x86_64";
    newer.sha256 = Sha256::hexDigestOf(QByteArray::fromStdString(archive));
    newer.fileSizeBytes = qint64(archive.size());
    key.signRelease(newer);
    // This release is left unsigned, yet it is expected in the list below: signatures are checked
    // on the archive, not by the fetch.
    FramboltAppRelease older{"linux-0-2-4", "0.2.4", 12, {}};
    older.downloadURL = QUrl("https://example.test/old.tar.gz");
    // Version 9.0 would lead the list if releases of other platforms were not dropped.
    FramboltAppRelease otherPlatform = newer;
    otherPlatform.id = "macos-9";
    otherPlatform.platform = "macos";
    otherPlatform.version = "9.0";
    // The older release comes first here, so finding the newer one in front shows that the feed
    // orders the list itself.
    ReleaseManifest manifest{QDateTime(QDate(2025, 3, 1), QTime(0, 0), QTimeZone::utc()),
                             {older, otherPlatform, newer}};
    storage.objects[releaseManifestPath.toStdString()] =
        encodeReleaseManifest(manifest).toStdString();

    auto releases = fetch(storage.manifestURL());
    ASSERT_TRUE(releases) << releases.error().description().toStdString();
    ASSERT_EQ(releases->size(), 2u);
    EXPECT_EQ(releases->front(), newer);
    EXPECT_EQ(releases->back().id, "linux-0-2-4");

    Await<HttpResult> download;
    http.send(HttpRequest{.url = releases->front().downloadURL}, download.callback());
    const HttpResult& bytes = download.wait();
    ASSERT_TRUE(bytes && bytes->isSuccess());
    EXPECT_TRUE(verifyReleaseArchive(releases->front(), bytes->body, {key.publicKey()}));
    // Same release and same bytes, but the only trusted key is a fresh one, so the refusal comes
    // from the signature.
    EXPECT_FALSE(
        verifyReleaseArchive(releases->front(), bytes->body, {test::ReleaseTestKey().publicKey()}));
}

TEST_F(ReleaseFeedTest, UnreachableOrInvalidManifestsAndTheUnconfiguredFeed)
{
    using Kind = UpdateServiceError::Kind;
    // The table is still empty, so the server answers 404.
    auto missing = fetch(storage.manifestURL());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Kind::publicFeedUnavailable);

    // Well-formed JSON without a list of releases: the download succeeds and the decoding fails.
    storage.objects[releaseManifestPath.toStdString()] =
        R"({"generatedAt":"2025-03-01T00:00:00Z"})";
    auto invalid = fetch(storage.manifestURL());
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().kind, Kind::publicManifestInvalid);

    // An unchanged count afterwards proves that a feed without an address sends no request.
    const int before = storage.requests;
    auto unconfigured = fetch(std::nullopt);
    ASSERT_FALSE(unconfigured);
    EXPECT_EQ(unconfigured.error().kind, Kind::firebaseUnavailable);
    EXPECT_EQ(storage.requests, before);
}

} // namespace
} // namespace frambolt
