// The YouTube client against tests/support/fake_upload_servers, which speaks the Data API's
// resumable upload protocol (session, PUT with Content-Range, 308 Resume Incomplete with
// Range) and the thumbnail endpoint.

#include "cloud/publish/youtube_publish_service.h"

#include "cloud_test_support.h"
#include "publish_test_support.h"
#include "support/fake_upload_servers.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QTemporaryDir>

namespace frambolt {
namespace {

using test::Await;
using YouTubeOutcome = std::expected<YouTubePublishResult, YouTubePublishError>;
using YouTubeCode = YouTubePublishError::Code;

// Each test starts with a video and a cover on disk, a fake server and a service pointed at it.
// The service is declared last because its initialiser uses http and server.
class YouTubePublishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here also keeps gtest from running the test body, so no test works with
        // missing files.
        ASSERT_TRUE(dir.isValid());
        // The size is 4,194,307 bytes, an odd number, so an offset or total rounded to some block
        // size would show in the headers or in the byte comparison.
        video = test::patternBytes(4 * 1024 * 1024 + 3);
        ASSERT_TRUE(test::writeFile(dir.filePath("export.mp4"), video));
        ASSERT_TRUE(test::writeFile(dir.filePath("cover.png"), test::patternBytes(5000)));
    }
    // Blocks until the service reports its outcome. The default token is padded on purpose: the
    // tests expect it trimmed in the authorization header.
    YouTubeOutcome upload(std::optional<QString> thumbnail = {}, QString token = " yt-token \n")
    {
        Await<YouTubeOutcome> done;
        service.uploadVideo(dir.filePath("export.mp4"), "Title", "About it", {"first", "second"},
                            thumbnail, token, {}, done.callback());
        return done.wait();
    }

    QTemporaryDir dir;
    QByteArray video;
    test::FakeYouTubeServer server;
    HttpClient http;
    YouTubePublishService service{http, QUrl(server.baseUrl()), UploadRetryPolicy{{0, 0, 0}}};
};

TEST_F(YouTubePublishTest, UploadsAnUnlistedVideoWithTagsAndThumbnail)
{
    // The outer spaces are trimmed, but the inner one belongs to the ID and has to be escaped as
    // %20 in the watch URL.
    server.setVideoID(" abc 123 ");
    const YouTubeOutcome plain = upload();
    ASSERT_TRUE(plain.has_value()) << plain.error().description().toStdString();
    EXPECT_EQ(plain->videoID, "abc 123");
    EXPECT_EQ(plain->videoURL.toString(QUrl::FullyEncoded),
              "https://www.youtube.com/watch?v=abc%20123");
    EXPECT_FALSE(plain->thumbnailWarning);
    auto requests = server.requests();
    // Without a cover there are two requests: one opens the session and one PUT carries the whole
    // file.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/upload/youtube/v3/videos");
    EXPECT_EQ(requests[0].query, "part=snippet,status&uploadType=resumable");
    EXPECT_EQ(requests[0].headers.at("x-upload-content-length"), std::to_string(video.size()));
    EXPECT_EQ(requests[0].headers.at("x-upload-content-type"), "video/mp4");
    EXPECT_EQ(
        nlohmann::json::parse(requests[0].body),
        (nlohmann::json{
            {"snippet",
             {{"title", "Title"}, {"description", "About it"}, {"tags", {"first", "second"}}}},
            {"status", {{"privacyStatus", "unlisted"}}}}));
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].headers.at("content-type"), "video/mp4");
    EXPECT_EQ(server.uploadedVideo(), test::asStd(video));

    const YouTubeOutcome withCover = upload(dir.filePath("cover.png"));
    ASSERT_TRUE(withCover.has_value());
    requests = server.requests();
    // The server keeps the requests of both uploads: two from the first and three from this one,
    // which puts the cover at index 4.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[4].path, "/upload/youtube/v3/thumbnails/set");
    // The ID travels as one query value: its space cannot split the query.
    EXPECT_EQ(requests[4].query, "videoId=abc 123");
    EXPECT_EQ(requests[4].headers.at("content-type"), "image/png");
    EXPECT_EQ(server.thumbnailBody().size(), 5000u);
    for (const auto& request : requests)
        EXPECT_EQ(request.headers.at("authorization"), "Bearer yt-token");
}

TEST_F(YouTubePublishTest, ACutUploadResumesFromWhatTheSessionHolds)
{
    // The cut falls after 1,677,722 bytes, which is 0.4 of 4,194,307 rounded down. The same sum
    // below gives the offset where the upload has to go on.
    server.cutNextUploadAt(std::size_t(video.size() * 0.4));
    // The progress callback writes to this local by reference, so it is read only after wait() has
    // returned.
    std::int64_t lastSent = 0;
    Await<YouTubeOutcome> done;
    service.uploadVideo(
        dir.filePath("export.mp4"), "T", "D", {}, std::nullopt, "t",
        [&](std::int64_t sent, std::int64_t) { lastSent = sent; }, done.callback());
    ASSERT_TRUE(done.wait().has_value()) << done.wait().error().description().toStdString();
    // Comparing to a bool keeps gtest from printing both files, megabytes long, when they differ.
    EXPECT_TRUE(server.uploadedVideo() == test::asStd(video)) << "the resumed file differs";
    EXPECT_LT(server.bytesReceived(), std::size_t(video.size() * 1.7));
    EXPECT_EQ(lastSent, video.size());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].headers.at("content-range"), "bytes */" + std::to_string(video.size()));
    const std::size_t resumeAt = std::size_t(video.size() * 0.4);
    // Both ends of a range are inclusive, so the last byte is the size less one: "bytes
    // 1677722-4194306/4194307".
    EXPECT_EQ(requests[3].headers.at("content-range"), "bytes " + std::to_string(resumeAt) + "-" +
                                                           std::to_string(video.size() - 1) + "/" +
                                                           std::to_string(video.size()));
}

TEST_F(YouTubePublishTest, AnExpiredSessionIsOpenedOnceMoreAndARejectedCoverWarns)
{
    // With the session gone there is no offset to resume from, so the client has to open a second
    // one and send the file from its start.
    server.cutNextUploadAt(1000);
    server.expireSessions(1);
    // The video is already up when the cover is refused, so the outcome stays a success and the
    // server's message moves into thumbnailWarning.
    server.setThumbnailReply(400, R"({"error":{"message":"Thumbnail too large."}})");
    const YouTubeOutcome outcome = upload(dir.filePath("cover.png"));
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description().toStdString();
    EXPECT_EQ(server.uploadedVideo(), test::asStd(video));
    ASSERT_TRUE(outcome->thumbnailWarning);
    EXPECT_TRUE(outcome->thumbnailWarning->contains("Thumbnail too large."));
    int sessions = 0;
    // Adds one for each request that opened a session; the comparison yields 0 or 1.
    for (const auto& request : server.requests())
        sessions += request.path == "/upload/youtube/v3/videos";
    EXPECT_EQ(sessions, 2);
}

TEST_F(YouTubePublishTest, BlankTokenSendsNothingAndSessionErrorsAreRead)
{
    // A token of nothing but whitespace fails before the session is opened, as the empty request
    // list shows.
    const YouTubeOutcome blank = upload({}, " \n\t ");
    ASSERT_FALSE(blank.has_value());
    EXPECT_EQ(blank.error().description(),
              "Frambolt's YouTube upload token is not configured for this build.");
    EXPECT_TRUE(server.requests().empty());

    // This runs before the server's own routes. It answers the session request with a 401 and
    // leaves other paths to the usual handlers.
    server.server().set_pre_routing_handler(
        [](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/upload/youtube/v3/videos") {
                res.status = 401;
                res.set_content(R"({"error":{"message":"  Invalid Credentials  "}})",
                                "application/json");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    const YouTubeOutcome denied = upload();
    ASSERT_FALSE(denied.has_value());
    EXPECT_EQ(denied.error().code, YouTubeCode::requestFailed);
    EXPECT_EQ(denied.error().description(), "Invalid Credentials");
}

// Calls the decoding functions directly with hand-made replies, so no server or file is needed.
TEST(YouTubeReplyDecoding, ErrorBodiesSessionRepliesAndRanges)
{
    struct ErrorCase {
        const char* body;
        std::optional<QString> message; // none: invalidResponse
    };
    // The message wins if it is not blank, then the first non-blank one in errors, then a fixed
    // text. An error that is no object, or a message that is no text, makes the whole body
    // unreadable.
    const std::vector<ErrorCase> errors = {
        {R"({"error":{"message":" Quota exceeded "}})", "Quota exceeded"},
        {R"({"error":{"message":"","errors":[{},{"message":"  "},{"message":"Third"}]}})", "Third"},
        {R"({"error":{}})", "YouTube upload failed."},
        {R"({"error":"nope"})", std::nullopt},
        {R"({"other":{}})", std::nullopt},
        {"not json", std::nullopt},
        {R"({"error":{"message":5}})", std::nullopt},
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(c.body);
        const auto error = googleAPIError(c.body);
        ASSERT_EQ(error.has_value(), c.message.has_value());
        // The assertion above makes sure both sides have a value or neither has, so c.message can
        // be read here.
        if (error) {
            EXPECT_EQ(error->description(), *c.message);
        }
    }

    HttpResponse session;
    session.status = 200;
    // A missing address and one that is no usable URL end in the same code. The last reply shows
    // that the header name is matched whatever its case.
    EXPECT_EQ(decodeYouTubeSessionReply(session).error().code, YouTubeCode::uploadURLMissing);
    session.headers = {{"location", "not a url"}};
    EXPECT_EQ(decodeYouTubeSessionReply(session).error().code, YouTubeCode::uploadURLMissing);
    session.headers = {{"LOCATION", "https://up.test/session?upload_id=1"}};
    EXPECT_EQ(decodeYouTubeSessionReply(session)->host(), "up.test");

    HttpResponse inserted;
    inserted.status = 200;
    inserted.body = R"({"id":"  v1 "})";
    // As with the X client, JSON without a usable id is an invalid response, while a body that is
    // no JSON at all is passed on.
    EXPECT_EQ(*decodeYouTubeInsertReply(inserted), "v1");
    inserted.body = R"({"id":"  "})";
    EXPECT_EQ(decodeYouTubeInsertReply(inserted).error().code, YouTubeCode::invalidResponse);
    inserted.body = R"({})";
    EXPECT_EQ(decodeYouTubeInsertReply(inserted).error().code, YouTubeCode::invalidResponse);
    inserted.body = "<html>";
    EXPECT_EQ(decodeYouTubeInsertReply(inserted).error().code, YouTubeCode::passedOn);

    // No range means the server holds nothing yet. Since the end is inclusive, 0-41 stands for 42
    // bytes and the next one to send is number 42. A range starting at 5 would leave a gap at the
    // front, and one without an end does not say how much arrived.
    EXPECT_EQ(resumeOffsetFromRange(""), 0);
    EXPECT_EQ(resumeOffsetFromRange("bytes=0-41"), 42);
    EXPECT_FALSE(resumeOffsetFromRange("bytes=5-41"));
    EXPECT_FALSE(resumeOffsetFromRange("bytes=0-"));

    // The type follows from the file's extension in either case; a name without one gets the
    // general binary type.
    EXPECT_EQ(publishMimeType("/a/clip.MOV"), "video/quicktime");
    EXPECT_EQ(publishMimeType("/a/clip.m4v"), "video/mp4");
    EXPECT_EQ(publishMimeType("/a/cover"), "application/octet-stream");
    EXPECT_EQ(publishMimeType("/a/cover.JPEG"), "image/jpeg");
}

} // namespace
} // namespace frambolt
