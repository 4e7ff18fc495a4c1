// The storage emulator needs a download these machines cannot make: these tests run the
// client against tests/support/fake_upload_servers, which speaks the storage's resumable
// upload protocol (start, upload from an offset, query, delete).

#include "cloud/storage_client.h"

#include "cloud_test_support.h"
#include "publish_test_support.h"
#include "support/fake_upload_servers.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QTemporaryDir>

namespace frambolt {
namespace {

using test::Await;
using test::FakeStorageServer;
using StorageResult = std::expected<StorageObject, StorageError>;

// The slashes belong to the object's name. The same string serves for upload, lookup and deletion.
constexpr const char* objectName = "frambolt-shares/u1/abc/video.mp4";

// Gives each test its own fake server and a fresh source file. Tests obtain their client through
// client(), which points it at that server.
class StorageClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // 3 MiB and 17 bytes, 3,145,745 in all: large enough to be cut midway and not a multiple
        // of a round block size.
        source = test::patternBytes(3 * 1024 * 1024 + 17);
        ASSERT_TRUE(test::writeFile(path(), source));
    }
    QString path() const { return dir.filePath("copy.mp4"); }
    // Each entry in the policy is the delay before one more try, so the default allows five
    // retries, and zeros keep the tests from waiting.
    StorageClient client(UploadRetryPolicy retry = {{0, 0, 0, 0, 0}})
    {
        return StorageClient(http, "demo-frambolt", "demo-frambolt.appspot.com", server.host(),
                             retry);
    }

    QTemporaryDir dir;
    QByteArray source;
    FakeStorageServer server;
    HttpClient http;
};

TEST_F(StorageClientTest, UploadResumesAfterACutAndStoresTypeAndMetadata)
{
    // The cut falls at 40 percent, 3,145,745 * 0.4 = 1,258,298 bytes, which is also the offset
    // expected of the second upload at the end.
    server.cutNextUploadAt(std::size_t(source.size() * 0.4));
    StorageClient storage = client();
    std::int64_t lastSent = -1, lastTotal = -1;
    Await<StorageResult> done;
    // The blanks around the token are deliberate: the header check below expects them trimmed.
    storage.uploadFile(
        path(), objectName, "video/mp4", {{"shareId", "abc"}, {"ownerUID", "u1"}}, " id-token-7 ",
        [&](std::int64_t sent, std::int64_t total) {
            lastSent = sent;
            lastTotal = total;
        },
        done.callback());
    ASSERT_TRUE(done.wait().has_value()) << done.wait().error().message.toStdString();
    EXPECT_EQ(done.wait()->name, objectName);
    EXPECT_EQ(done.wait()->size, source.size());
    // Progress counts from the start of the file, not of the resumed request, so the last report
    // equals the full size.
    EXPECT_EQ(lastSent, source.size());
    EXPECT_EQ(lastTotal, source.size());

    const auto stored = server.object(objectName);
    ASSERT_TRUE(stored);
    // Compared inside EXPECT_TRUE so that a failure doesn't print two bodies of 3 MiB.
    EXPECT_TRUE(stored->bytes == test::asStd(source)) << "the resumed object differs";
    EXPECT_EQ(stored->contentType, "video/mp4");
    EXPECT_EQ(stored->metadata, (nlohmann::json{{"shareId", "abc"}, {"ownerUID", "u1"}}));

    std::vector<std::string> commands;
    std::size_t sentBytes = 0;
    for (const auto& request : server.requests()) {
        // A request without the upload header is listed by its method, so an unexpected extra call
        // would show up in the comparison below.
        commands.push_back(request.headers.count("x-goog-upload-command")
                               ? request.headers.at("x-goog-upload-command")
                               : request.method);
        sentBytes +=
            request.method == "POST" && request.path.starts_with("/upload/") ? request.bodySize : 0;
        EXPECT_EQ(request.headers.at("authorization"), "Bearer id-token-7");
    }
    EXPECT_EQ(commands,
              (std::vector<std::string>{"start", "upload, finalize", "query", "upload, finalize"}));
    // The second upload starts where the server stopped, not from the beginning.
    EXPECT_LT(sentBytes, std::size_t(source.size() * 1.7));
    // Index 3 is the second "upload, finalize" in the list above. Its offset has to be the one the
    // server reported to the query.
    EXPECT_EQ(server.requests()[3].headers.at("x-goog-upload-offset"),
              std::to_string(std::size_t(source.size() * 0.4)));
}

TEST_F(StorageClientTest, ErrorsDeletionAndTheDemoProjectWithoutEmulator)
{
    // The message has blanks at both ends and must come back trimmed, together with the status.
    server.failStartWith(403, R"({"error":{"code":403,"message":" Permission denied. "}})");
    StorageClient storage = client();
    Await<StorageResult> denied;
    storage.uploadFile(path(), objectName, "video/mp4", {}, "t", {}, denied.callback());
    ASSERT_FALSE(denied.wait().has_value());
    EXPECT_EQ(denied.wait().error().kind, StorageError::Kind::server);
    EXPECT_EQ(denied.wait().error().status, 403);
    EXPECT_EQ(denied.wait().error().message, "Permission denied.");

    Await<std::expected<void, StorageError>> missing;
    // The denied upload stored nothing, so this deletion meets a missing object. The client passes
    // the 404 on as an error and doesn't treat it as done.
    storage.deleteObject(objectName, "t", missing.callback());
    ASSERT_FALSE(missing.wait().has_value());
    EXPECT_EQ(missing.wait().error().status, 404);

    // A demo project exists only in emulators: without a host nothing is sent anywhere.
    const std::size_t before = server.requests().size();
    StorageClient offline(http, "demo-frambolt", "demo-frambolt.appspot.com", QString());
    EXPECT_FALSE(offline.hasStorage());
    Await<StorageResult> unavailable;
    offline.uploadFile(path(), objectName, "video/mp4", {}, "t", {}, unavailable.callback());
    ASSERT_FALSE(unavailable.wait().has_value());
    EXPECT_EQ(unavailable.wait().error().kind, StorageError::Kind::unavailable);
    EXPECT_EQ(server.requests().size(), before);
    // Other projects need no emulator host and use the public service, but a bucket name of blanks
    // counts as none.
    EXPECT_TRUE(StorageClient(http, "frambolt-prod", "b", QString()).hasStorage());
    EXPECT_FALSE(StorageClient(http, "frambolt-prod", " ", QString()).hasStorage());
    // The bucket is itself called "b" here: the first "b" in the path is the fixed segment, the
    // second the bucket.
    EXPECT_EQ(StorageClient(http, "frambolt-prod", "b", QString()).objectsUrl().toString(),
              "https://firebasestorage.googleapis.com/v0/b/b/o");
}

TEST_F(StorageClientTest, AnUploadCutEveryTimeFailsOnceTheTriesAreUsed)
{
    // Runs ahead of the routes and arms a new cut for each upload. Queries are left out, so the
    // client can still ask for the offset and try again.
    server.server().set_pre_routing_handler([this](const auto& req, auto&) {
        if (req.method == "POST" && req.path.starts_with("/upload/") &&
            req.get_header_value("X-Goog-Upload-Command") != "query")
            server.cutNextUploadAt(10);
        // Unhandled passes the request on to the normal routes, which then carry out the cut.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    StorageClient storage = client({{0, 0}});
    Await<StorageResult> done;
    storage.uploadFile(path(), objectName, "video/mp4", {}, "t", {}, done.callback());
    ASSERT_FALSE(done.wait().has_value());
    // Running out of tries must not be reported as a malformed reply. The exact kind is left open.
    EXPECT_NE(done.wait().error().kind, StorageError::Kind::invalidResponse);
    EXPECT_FALSE(server.object(objectName));
    int uploads = 0;
    for (const auto& request : server.requests())
        uploads += request.headers.count("x-goog-upload-command") &&
                   request.headers.at("x-goog-upload-command") == "upload, finalize";
    EXPECT_EQ(uploads, 3) << "the first try and one per retry delay";
}

TEST(StorageReplyDecoding, SessionStatesAndObjects)
{
    const auto reply = [](int status, std::vector<std::pair<QByteArray, QByteArray>> headers,
                          QByteArray body = {}) {
        HttpResponse response;
        response.status = status;
        response.headers = std::move(headers);
        response.body = std::move(body);
        return HttpResult(response);
    };
    auto active = decodeStorageUploadStatusReply(
        reply(200, {{"X-Goog-Upload-Status", "active"}, {"X-Goog-Upload-Size-Received", "42"}}));
    ASSERT_TRUE(active);
    EXPECT_FALSE(active->isFinal);
    EXPECT_EQ(active->bytesReceived, 42);
    // A negative count would be used as an offset into the file, so it is refused, as are an
    // unknown state and a reply with neither state nor JSON.
    EXPECT_FALSE(decodeStorageUploadStatusReply(
        reply(200, {{"X-Goog-Upload-Status", "active"}, {"X-Goog-Upload-Size-Received", "-1"}})));
    EXPECT_FALSE(decodeStorageUploadStatusReply(reply(200, {{"X-Goog-Upload-Status", "weird"}})));
    EXPECT_FALSE(decodeStorageUploadStatusReply(reply(200, {}, "not json")));

    // The object's size comes as a string and is turned into a number. The metadata entry "n"
    // isn't text and is left out without failing the reply.
    auto final = decodeStorageUploadStatusReply(
        reply(200, {{"X-Goog-Upload-Status", "final"}},
              R"({"name":"a/b.mp4","size":"12","metadata":{"shareId":"s","n":1}})"));
    ASSERT_TRUE(final && final->object);
    EXPECT_EQ(final->object->size, 12);
    EXPECT_EQ(final->object->metadata, (std::map<QString, QString>{{"shareId", "s"}}));

    // The session URL is where the file's bytes go next, so a missing one or one with a scheme
    // other than HTTP fails the start. Plain http on loopback has to pass, or the fake server
    // couldn't be used.
    EXPECT_FALSE(
        decodeStorageUploadStartReply(reply(200, {{"X-Goog-Upload-URL", "javascript:alert(1)"}})));
    EXPECT_FALSE(decodeStorageUploadStartReply(reply(200, {})));
    EXPECT_TRUE(decodeStorageUploadStartReply(
        reply(200, {{"X-Goog-Upload-URL", "http://127.0.0.1:1/upload/1"}})));
}

} // namespace
} // namespace frambolt
