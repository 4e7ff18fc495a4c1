// The share flow against tests/support/fake_upload_servers: the storage's resumable upload
// protocol and, on the same loopback server, the backend function "framboltCreateShare".
// The share copy itself is the export module's work, tested with the real encoder in the
// export tests; here a stand-in preparer copies a small file and reports fixed measurements.

#include "cloud/share/frambolt_share_service.h"

#include "cloud_test_support.h"
#include "publish_test_support.h"
#include "support/fake_upload_servers.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace frambolt {
namespace {

using test::Await;
using ShareOutcome = std::expected<FramboltShareResult, FramboltShareServiceError>;
using ShareCode = FramboltShareServiceError::Code;

// Runs the service against one loopback server that plays both storage and backend function. A
// test sets the function's answer with reply(), calls share(), then inspects the recorded
// requests, the stored objects and the files left in temp.
class ShareServiceTest : public ::testing::Test {
protected:
    // The function's route is added to the storage's own server and its calls go into the same
    // record, so storage.requests() holds the traffic of both and can prove that nothing at all
    // was sent.
    ShareServiceTest()
    {
        storage.server().Post("/demo-frambolt/us-central1/framboltCreateShare",
                              [this](const httplib::Request& req, httplib::Response& res) {
                                  storage.record(req, req.body.size(), req.body);
                                  // The handler runs on a thread of the HTTP server while the test
                                  // sets the reply from its own, hence the lock.
                                  std::lock_guard lock(m_replyMutex);
                                  res.status = m_replyStatus;
                                  res.set_content(m_replyBody, m_replyType);
                              });
    }
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(test::writeFile(temp.filePath("export.mp4"), test::patternBytes(200'000)));
        // A project whose name starts with "demo-" has storage only through an emulator host, so
        // the environment entry below is what makes uploads possible here. Clearing it turns
        // sharing off.
        configuration.projectID = "demo-frambolt";
        configuration.storageBucket = "demo-frambolt.appspot.com";
        configuration.functionsBaseURL = QUrl(storage.baseUrl() + "/demo-frambolt/us-central1/");
        environment["FIREBASE_STORAGE_EMULATOR_HOST"] = storage.host();
    }
    // Sets the answer for the function calls that follow, until it is set again. Status, body and
    // type change under one lock, so a request never sees a mixture of two replies.
    void reply(int status, std::string body, std::string type = "application/json")
    {
        std::lock_guard lock(m_replyMutex);
        m_replyStatus = status;
        m_replyBody = std::move(body);
        m_replyType = std::move(type);
    }

    // Stands in for the export module: the copy is the source's bytes under the copy's name.
    ShareVideoPreparer preparer()
    {
        // The id is noted before anything else, so the length of preparedIDs tells how often the
        // service got as far as preparing a copy. The lambda holds the fixture's pointer and must
        // not outlive it.
        return [this](const QString& source, const QString& shareID, auto done) {
            preparedIDs.push_back(shareID);
            const QString copy =
                temp.filePath(QStringLiteral("frambolt-share-%1.mp4").arg(shareID));
            QFile::copy(source, copy);
            // Reports back from a later turn of the event loop, as a real encoder would, so the
            // service can't rely on the result arriving inside the call. The size is read from the
            // copy; duration and dimensions are fixed.
            QTimer::singleShot(0, [copy, done = std::move(done)] {
                done(PreparedShareVideo{copy, QFileInfo(copy).size(), 12.5, 1920, 1080});
            });
        };
    }

    // Starts one share and waits for its outcome. An absent config means the fixture's
    // configuration, so the case without any configuration can't be expressed here and has to call
    // createShare directly. A null source means the file written in SetUp.
    ShareOutcome share(FramboltShareService& service, QStringList* statuses = nullptr,
                       std::optional<FramboltFirebaseConfiguration> config = {},
                       QString source = {})
    {
        Await<ShareOutcome> done;
        service.createShare(
            source.isNull() ? temp.filePath("export.mp4") : source, "Demo",
            {"user-1", std::nullopt, std::nullopt}, "id-token-9", config ? config : configuration,
            environment,
            [statuses](const QString& text) {
                // The statuses pointer is optional, but the service gets a callback either way, so
                // the null check belongs here.
                if (statuses)
                    statuses->push_back(text);
            },
            done.callback());
        return done.wait();
    }

    // Picks the function's calls out of the shared record by the end of their path, leaving out
    // the storage requests.
    std::vector<test::RecordedRequest> functionRequests() const
    {
        std::vector<test::RecordedRequest> found;
        for (const auto& request : storage.requests())
            if (request.path.ends_with("/framboltCreateShare"))
                found.push_back(request);
        return found;
    }
    // Matches the name that preparer() gives its copies, so an empty list means the service
    // removed its temporary file. The source, export.mp4, doesn't match.
    QStringList copiesLeft() const
    {
        return QDir(temp.path()).entryList({"frambolt-share-*"}, QDir::Files);
    }

    QTemporaryDir temp;
    test::FakeStorageServer storage;
    HttpClient http;
    FramboltFirebaseConfiguration configuration;
    CloudEnvironment environment;
    std::vector<QString> preparedIDs;
    // Declared after http because members are built in order of declaration and the service is
    // given that client. The single zero in the policy allows one retry, without a wait.
    FramboltShareService service{http, preparer(), UploadRetryPolicy{{0}}};

private:
    // Guards the three reply fields below, which the test thread writes and the server thread
    // reads.
    std::mutex m_replyMutex;
    int m_replyStatus = 200;
    std::string m_replyBody;
    std::string m_replyType = "application/json";
};

TEST_F(ShareServiceTest, ShareUploadsTheCopyRegistersItAndCleansUp)
{
    // The reply's id differs on purpose from the one generated locally: the result must take its
    // shareID from the reply, while the storage path keeps the local id.
    reply(200, R"({"shareId":"s-1","publicURL":"https://frambolt.app/s/s-1","maxViews":100,
                   "expiresAt":1700000000000,"fileSize":200000})");
    QStringList statuses;
    const ShareOutcome outcome = share(service, &statuses);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description().toStdString();

    EXPECT_EQ(statuses,
              (QStringList{"Optimizing Frambolt share video...", "Uploading share video...",
                           "Creating frambolt.app share link..."}));
    ASSERT_EQ(preparedIDs.size(), 1u);
    const QString id = preparedIDs.front();
    // The id is 32 lowercase hex digits. It names the object's folder, the copy and the
    // registration alike, so the checks below are all built from it.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(id).hasMatch()) << id.toStdString();
    const std::string path = "frambolt-shares/user-1/" + id.toStdString() + "/video.mp4";
    EXPECT_EQ(outcome->storagePath.toStdString(), path);
    EXPECT_EQ(outcome->shareID, "s-1");
    EXPECT_EQ(outcome->publicURL, QUrl("https://frambolt.app/s/s-1"));
    EXPECT_EQ(outcome->maxViews, 100);
    EXPECT_EQ(outcome->fileSizeBytes, 200000);
    // expiresAt arrives in milliseconds: 1,700,000,000,000 / 1000 = 1,700,000,000 seconds since
    // the epoch.
    EXPECT_EQ(outcome->expiresAt, QDateTime::fromString("2023-11-14T22:13:20Z", Qt::ISODate));

    const auto object = storage.object(path);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->contentType, "video/mp4");
    EXPECT_EQ(object->metadata,
              (nlohmann::json{{"shareId", id.toStdString()}, {"ownerUID", "user-1"}}));

    const auto calls = functionRequests();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].headers.at("authorization"), "Bearer id-token-9");
    EXPECT_EQ(calls[0].headers.at("content-type"), "application/json");
    const auto body = nlohmann::json::parse(calls[0].body);
    // Comparing the whole object also catches a member too many, such as one that would carry the
    // uid.
    EXPECT_EQ(body, (nlohmann::json{{"shareId", id.toStdString()},
                                    {"storagePath", path},
                                    {"fileName", "frambolt-share-" + id.toStdString() + ".mp4"},
                                    {"fileSize", 200000},
                                    {"durationSeconds", 12.5},
                                    {"width", 1920},
                                    {"height", 1080},
                                    {"title", "Demo"}}));
    // The uid reaches the function only inside the object path.
    std::string withoutPath = calls[0].body;
    // With the path cut out, any "user-1" that remains would have come from another member.
    withoutPath.erase(withoutPath.find(path), path.size());
    EXPECT_EQ(withoutPath.find("user-1"), std::string::npos);
    // On success the local copy goes but the uploaded object stays, since the new link points to
    // it.
    EXPECT_TRUE(copiesLeft().isEmpty());
    EXPECT_TRUE(storage.deletedObjects().empty());
}

TEST_F(ShareServiceTest, FunctionFailuresGiveTheirTextsAndRemoveCopyAndObject)
{
    struct Case {
        int status;
        std::string body;
        std::string type;
        ShareCode code;
        QString description;
    };
    // The text is taken from "details", then "error", then a general sentence if the JSON has
    // neither; a body that isn't JSON yields the status number. 300 is a failure too, as only 2xx
    // counts as success. The last reply has status 200 but lacks maxViews, so it fails in decoding
    // with another code.
    const std::vector<Case> cases = {
        {403, R"({"error":"forbidden","details":"Share limit reached."})", "application/json",
         ShareCode::server, "Share limit reached."},
        {403, R"({"error":"forbidden"})", "application/json", ShareCode::server, "forbidden"},
        {403, "{}", "application/json", ShareCode::server,
         "Frambolt could not create the share link."},
        {500, "<html>oops</html>", "text/html", ShareCode::server,
         "Share creation failed with status 500."},
        {300, R"({"details":"moved"})", "application/json", ShareCode::server, "moved"},
        {200,
         R"({"shareId":"s","publicURL":"https://x.test/s","expiresAt":1,"fileSize":1})",
         "application/json",
         ShareCode::passedOn,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        reply(c.status, c.body, c.type);
        // The list of deletions grows across the cases, as they share one fixture, so each case
        // counts from where the last one ended.
        const std::size_t deletedBefore = storage.deletedObjects().size();
        const ShareOutcome outcome = share(service);
        ASSERT_FALSE(outcome.has_value());
        EXPECT_EQ(outcome.error().code, c.code);
        // An empty description marks the case whose wording isn't pinned down; its code is still
        // checked.
        if (!c.description.isEmpty()) {
            EXPECT_EQ(outcome.error().description(), c.description);
        }
        // Checked without waiting, so the copy must be gone by the time the outcome is delivered.
        // The object's deletion is a request of its own and may reach the server later, hence the
        // wait below.
        EXPECT_TRUE(copiesLeft().isEmpty());
        // The uploaded copy is removed again, since no share points at it.
        ASSERT_TRUE(
            test::waitUntil([&] { return storage.deletedObjects().size() == deletedBefore + 1; }));
        EXPECT_FALSE(storage.object(storage.deletedObjects().back()));
    }
}

TEST_F(ShareServiceTest, NothingIsSentWithoutSourceProjectOrStorage)
{
    storage.failStartWith(403, R"({"error":{"message":"denied"}})");
    QStringList statuses;
    const ShareOutcome failedUpload = share(service, &statuses);
    ASSERT_FALSE(failedUpload.has_value());
    EXPECT_EQ(failedUpload.error().description(), "Frambolt could not upload the share video.");
    // Two texts mean that the flow got through preparing, stopped in the upload and never
    // announced the link.
    EXPECT_EQ(statuses.size(), 2);
    EXPECT_TRUE(functionRequests().empty());
    EXPECT_TRUE(copiesLeft().isEmpty());

    // Taken after the failed upload, so the comparison at the end covers just the refused shares
    // that follow.
    const std::size_t requestsBefore = storage.requests().size();
    statuses.clear();
    const ShareOutcome missing = share(service, &statuses, {}, temp.filePath("gone.mp4"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().description(), "Frambolt could not find the exported video.");
    // No status text at all: the missing source is noticed before the first step is announced.
    EXPECT_TRUE(statuses.isEmpty());

    // The local default: no cloud project at all.
    Await<ShareOutcome> local;
    // Called directly because share() would replace the absent configuration with the fixture's.
    // The empty status callback is accepted too.
    service.createShare(temp.filePath("export.mp4"), "Demo", {"user-1", {}, {}}, "t", std::nullopt,
                        environment, {}, local.callback());
    ASSERT_FALSE(local.wait().has_value());
    EXPECT_EQ(local.wait().error().code, ShareCode::notConfigured);
    EXPECT_EQ(local.wait().error().description(),
              "Frambolt sharing needs a configured cloud project.");

    // A demo project without a storage emulator reaches nothing either.
    environment.clear();
    const ShareOutcome demo = share(service, &statuses);
    ASSERT_FALSE(demo.has_value());
    EXPECT_EQ(demo.error().code, ShareCode::notConfigured);
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(storage.requests().size(), requestsBefore);
    // The one id stems from the failed upload at the top. The missing source, the absent
    // configuration and the demo project were each refused before a copy was prepared.
    EXPECT_EQ(preparedIDs.size(), 1u) << "nothing was encoded for the refused shares";
}

TEST(ShareReplyDecoding, SuccessNeedsEveryMemberOfTheRightType)
{
    // Feeds the decoder a reply built by hand, so the odd bodies below need no server.
    const auto decode = [](int status, QByteArray body) {
        HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        return decodeCreateShareReply(response);
    };
    const QByteArray good =
        R"({"shareId":"s","publicURL":"https://x.test/s","maxViews":5,"expiresAt":1700000000000,"fileSize":7})";
    ASSERT_TRUE(decode(200, good));
    // 299 is the last status of the success range, the counterpart to the 300 that fails above.
    ASSERT_TRUE(decode(299, good));
    EXPECT_EQ(decode(200, good)->expiresAt.toSecsSinceEpoch(), 1'700'000'000);
    // Each object spoils one member: a number as id, a fractional view count, a date as text, a
    // date of 1e300 that no 64-bit integer can hold, and an empty URL. The last two are valid JSON
    // but not objects. A success status with such a body is an error, never a half-filled result.
    for (
        const char* bad :
        {R"({"shareId":1,"publicURL":"https://x.test/s","maxViews":5,"expiresAt":1,"fileSize":7})",
         R"({"shareId":"s","publicURL":"https://x.test/s","maxViews":5.5,"expiresAt":1,"fileSize":7})",
         R"({"shareId":"s","publicURL":"https://x.test/s","maxViews":5,"expiresAt":"1","fileSize":7})",
         R"({"shareId":"s","publicURL":"https://x.test/s","maxViews":5,"expiresAt":1e300,"fileSize":7})",
         R"({"shareId":"s","publicURL":"","maxViews":5,"expiresAt":1,"fileSize":7})", "[]",
         "null"}) {
        SCOPED_TRACE(bad);
        const auto decoded = decode(200, bad);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().code, ShareCode::passedOn);
    }
    // A "details" of the wrong type makes the whole error body unusable, so the text falls back to
    // the status. A null counts as absent instead and lets "error" speak.
    EXPECT_EQ(decode(404, R"({"details":5})").error().description(),
              "Share creation failed with status 404.");
    EXPECT_EQ(decode(404, R"({"details":null,"error":"gone"})").error().description(), "gone");
}

} // namespace
} // namespace frambolt
