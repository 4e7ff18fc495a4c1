// With every logging category switched on, the tokens of the share, storage, YouTube and X
// clients, and the capability in a resumable upload address, never reach a log line.

#include "cloud/publish/x_publish_service.h"
#include "cloud/publish/youtube_publish_service.h"
#include "cloud/share/frambolt_share_service.h"
#include "cloud/storage_client.h"

#include "cloud_test_support.h"
#include "publish_test_support.h"
#include "support/fake_upload_servers.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <mutex>

namespace frambolt {
namespace {

using test::Await;

// Guards the captured lines, since Qt calls the message handler on whichever thread logs.
std::mutex capturedMutex;
QStringList captured;

// Puts the category in front of the text so that the test can later filter for the clients' own
// lines. The category pointer can be null, hence the check.
void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    std::lock_guard lock(capturedMutex);
    captured << QString::fromLatin1(context.category ? context.category : "") + ": " + message;
}

TEST(PublishLogRedaction, NoTokenOrUploadCapabilityIsLogged)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(capture);

    QTemporaryDir dir;
    // The file is larger than both cut points used below, 100,000 and 50,000 bytes, so each upload
    // really breaks off in the middle and has to be resumed.
    ASSERT_TRUE(test::writeFile(dir.filePath("export.mp4"), test::patternBytes(300'000)));
    HttpClient http;

    // Storage with a cut, then a share whose function refuses (so the copy is deleted).
    test::FakeStorageServer storage;
    storage.server().Post("/p/framboltCreateShare", [](const auto&, httplib::Response& res) {
        res.status = 403;
        res.set_content(R"({"details":"no"})", "application/json");
    });
    storage.cutNextUploadAt(100'000);
    FramboltFirebaseConfiguration configuration;
    configuration.projectID = "demo-frambolt";
    configuration.storageBucket = "bucket";
    // The function name is appended to this address, giving the "/p/framboltCreateShare" path that
    // refuses above.
    configuration.functionsBaseURL = QUrl(storage.baseUrl() + "/p/");
    FramboltShareService share(
        http,
        [&dir](const QString& source, const QString& id, auto done) {
            const QString copy = dir.filePath("frambolt-share-" + id + ".mp4");
            QFile::copy(source, copy);
            // Reports the prepared copy from the event loop and not from inside the call, so the
            // service sees an asynchronous answer. The path is captured by value because the
            // enclosing call has returned by then.
            QTimer::singleShot(0, [copy, done] {
                done(PreparedShareVideo{copy, 300'000, 1, 2, 2});
            });
        },
        UploadRetryPolicy{{0}});
    Await<std::expected<FramboltShareResult, FramboltShareServiceError>> shared;
    share.createShare(dir.filePath("export.mp4"), "T", {"uid-1", {}, {}}, "ID-TOKEN-SECRET",
                      configuration, {{"FIREBASE_STORAGE_EMULATOR_HOST", storage.host()}}, {},
                      shared.callback());
    ASSERT_FALSE(shared.wait().has_value());
    // The copy in storage may be deleted after the failure has been reported. Waiting for it
    // brings the log lines of that request into the capture too.
    ASSERT_TRUE(test::waitUntil([&] { return storage.deletedObjects().size() == 1; }));

    // YouTube with a cut and a rejected thumbnail; its upload address carries "upload_id".
    test::FakeYouTubeServer youtube;
    youtube.cutNextUploadAt(50'000);
    youtube.setThumbnailReply(400, "{}");
    YouTubePublishService uploader(http, QUrl(youtube.baseUrl()), UploadRetryPolicy{{0}});
    Await<std::expected<YouTubePublishResult, YouTubePublishError>> uploaded;
    // The video doubles as the thumbnail file. Its content does not matter, as the server rejects
    // the thumbnail anyway, and the upload must still count as a success.
    uploader.uploadVideo(dir.filePath("export.mp4"), "T", "D", {}, dir.filePath("export.mp4"),
                         "YT-TOKEN-SECRET", {}, uploaded.callback());
    ASSERT_TRUE(uploaded.wait().has_value());

    test::LoopbackHttpServer x;
    x.server().Post("/2/tweets", [](const auto&, httplib::Response& res) {
        res.status = 401;
        res.set_content(R"({"title":"Unauthorized"})", "application/json");
    });
    XPublishService poster(http, QUrl(x.baseUrl()));
    Await<std::expected<XPublishResult, XPublishError>> posted;
    poster.createPost("hello", "X-TOKEN-SECRET", posted.callback());
    ASSERT_FALSE(posted.wait().has_value());

    // The old handler goes back before the lines are examined. The lock taken next covers a call
    // to the capturing handler that might still be finishing on another thread.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    std::lock_guard lock(capturedMutex);
    // Proves that the clients did log something. Otherwise the search for secrets would pass
    // without having looked at any of their lines.
    EXPECT_FALSE(captured.filter("frambolt.cloud").isEmpty()) << "the clients log their calls";
    for (const QString& line : captured) {
        for (const char* secret :
             {"ID-TOKEN-SECRET", "YT-TOKEN-SECRET", "X-TOKEN-SECRET", "upload_id=secret"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
}

// The user name, password and fragment are dropped entirely, while the values of "key",
// "upload_id" and "access_token" are replaced and their names kept. Harmless parameters such as
// "part" stay readable, and an address without secrets comes back unchanged.
TEST(PublishLogRedaction, AddressesLoseCredentialsButKeepTheirShape)
{
    EXPECT_EQ(redactedUrlText(QUrl("https://u:p@h.test/a?key=K1&part=snippet&upload_id=U#f")),
              "https://h.test/a?key=REDACTED&part=snippet&upload_id=REDACTED");
    EXPECT_EQ(redactedUrlText(QUrl("https://h.test/a?access_token=T&uploadType=resumable")),
              "https://h.test/a?access_token=REDACTED&uploadType=resumable");
    EXPECT_EQ(redactedUrlText(QUrl("http://h.test/p")), "http://h.test/p");
}

// Scheme, host and port must all match. A missing port equals the default of its scheme, so ":443"
// is the same origin under https while ":8443" is not. The host is compared whole, so a longer
// name that merely begins with the right one is refused.
TEST(PublishCredentials, GoOnlyToTheServicesOwnOrigin)
{
    const QUrl api("https://www.googleapis.com");
    EXPECT_TRUE(isSameOrigin(QUrl("https://www.googleapis.com:443/upload?upload_id=1"), api));
    EXPECT_FALSE(isSameOrigin(QUrl("http://www.googleapis.com/upload"), api));
    EXPECT_FALSE(isSameOrigin(QUrl("https://www.googleapis.com.evil.test/upload"), api));
    EXPECT_FALSE(isSameOrigin(QUrl("https://www.googleapis.com:8443/upload"), api));
    EXPECT_TRUE(isSameOrigin(QUrl("http://127.0.0.1:5/a"), QUrl("http://127.0.0.1:5")));
}

} // namespace
} // namespace frambolt
