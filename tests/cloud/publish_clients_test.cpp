/*
 * Drives the publish metadata and cover services against a fake AI server and checks which
 * transport answers, what is sent and how failures come back. The service tests set a canned reply
 * by endpoint name, send a request through an awaiting helper and then read the requests the
 * server recorded. Both services ask the backend function first and turn to the caller's Gemini
 * key when that function replies 404, while other backend failures go straight to the caller.
 * Recorded requests add up over a whole test, so a count covers earlier calls too. Further tests
 * call the parsing, key and file naming helpers directly, and the last one searches captured log
 * lines for secrets.
 */
#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/gemini_api.h"
#include "cloud/ai/generated_image_file.h"
#include "cloud/ai/gemini_image_client.h"
#include "cloud/ai/gemini_publish_client.h"
#include "cloud/ai/publish_cover_client.h"
#include "cloud/ai/publish_metadata_client.h"

#include "ai_test_support.h"
#include "support/temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;

// Both services share one HttpClient and one AIBackendClient, and their Gemini clients point at
// the same fake server as the backend function. The clients get an empty CloudEnvironment, so a
// request without a key really has none, whatever the machine running the tests has set.
class PublishClientsTest : public TempHomeTest {
protected:
    // Turns the callback API into a returned value. The lambda holds the request by reference, so
    // the parameter has to stay alive until awaitResult comes back with the result.
    AIResult<FramboltPublishMetadataResult> metadata(PublishMetadataRequest request)
    {
        return awaitResult<FramboltPublishMetadataResult>(
            [&](auto done) { metadataService.generatePublishMetadata(request, done); });
    }
    AIResult<FramboltPublishCoverResult> cover(PublishCoverRequest request)
    {
        return awaitResult<FramboltPublishCoverResult>(
            [&](auto done) { coverService.generatePublishCover(request, done); });
    }
    // The baseline request has a signed-in user, no thumbnail and an empty prompt. Tests that need
    // another caller change the returned copy, so the defaults here feed the exact body comparison
    // in the first test.
    PublishMetadataRequest metadataRequest(std::optional<QString> key = std::nullopt) const
    {
        return {signedInCaller(server), std::nullopt, "context", "captions", "", std::move(key)};
    }
    // The "covers/new" folder is not created here, so a cover that lands in it also shows that the
    // service makes the missing folders.
    PublishCoverRequest coverRequest(std::optional<QString> key = std::nullopt) const
    {
        return {signedInCaller(server), "A bold cover", home.filePath("covers/new"),
                std::nullopt,           std::nullopt,   std::move(key)};
    }

    // Members are built in the order they are declared: the server must exist before the clients
    // that ask it for a base URL, and the backend and image clients before the services built from
    // them. Reordering these lines would use members that are not constructed yet.
    FakeAIServer server;
    HttpClient http;
    AIBackendClient backend{http};
    GeminiService gemini{backend, QUrl(server.geminiBaseURL()), CloudEnvironment{}};
    NanoBananaService nanoBanana{backend, QUrl(server.geminiBaseURL()), CloudEnvironment{}};
    FramboltPublishMetadataService metadataService{backend, gemini};
    FramboltPublishCoverService coverService{backend, nanoBanana};
};

TEST_F(PublishClientsTest, MetadataComesFromTheBackendWithItsUsageFlag)
{
    // A usable key is passed on purpose: the backend must still win, and the check for no
    // "generateContent" call below means something only because the fallback was possible.
    auto result = metadata(metadataRequest("gemini-key-1"));
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_EQ(result->transport, FramboltPublishMetadataTransport::framboltAI);
    EXPECT_TRUE(result->usageRecorded);
    EXPECT_EQ(result->package.youtubeTitle, "Build a caption workflow");
    // The description does not come back raw. It has been laid out in labelled sections, the first
    // of which is "Short Description".
    EXPECT_TRUE(result->package.youtubeDescription.startsWith("Short Description\n"));
    const auto sent = server.requests("framboltGeneratePublishPost");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].authorization, "Bearer id-token-1");
    // Compares the whole body, not single fields, so an extra field such as the Gemini key would
    // fail here. It also shows that a missing thumbnail adds no field.
    EXPECT_EQ(sent[0].body, (nlohmann::json{{"auth", "user-1"},
                                            {"prompt", ""},
                                            {"contextSummary", "context"},
                                            {"captionsSummary", "captions"}}));
    EXPECT_TRUE(server.requests("generateContent").empty());

    // A reply without "usageRecorded" is still a success, and the flag then reads as false.
    server.setReply("framboltGeneratePublishPost",
                    {200, R"({"youtubeTitle": "T", "youtubeDescription": "D"})"});
    result = metadata(metadataRequest());
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->usageRecorded);
}

TEST_F(PublishClientsTest, MetadataFallsBackToGeminiOnlyWhenTheFunctionIsMissing)
{
    server.setReply("framboltGeneratePublishPost", {404, "{}"});
    // The spaces around the key are deliberate: the header checked below carries the trimmed
    // "gemini-key-1".
    auto result = metadata(metadataRequest("  gemini-key-1 "));
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_EQ(result->transport, FramboltPublishMetadataTransport::localGemini);
    // The local path reports no recorded usage, since the backend that sets this flag did not
    // produce the result.
    EXPECT_FALSE(result->usageRecorded);
    const auto calls = server.requests("generateContent");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].apiKeyHeader, "gemini-key-1");
    EXPECT_EQ(calls[0].query, ""); // the key never rides in the URL
    EXPECT_EQ(calls[0].path, "/v1beta/models/gemini-3-flash-preview:generateContent");

    // A key of blanks counts as no key. The backend is asked again, replies 404, and with nothing
    // to fall back on the message tells the user to enter a key.
    result = metadata(metadataRequest("  "));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              "Frambolt AI publish generation is unavailable right now. Enter a Gemini API key "
              "to keep generating post metadata locally.");

    // No user: straight to the key, or the sentence that asks for one.
    PublishMetadataRequest anonymous = metadataRequest();
    // A blank user ID is treated like no user. The error is therefore missingAPIKey and not the
    // "unavailable" sentence above, because the backend was not asked.
    anonymous.caller.userID = " ";
    result = metadata(anonymous);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code,
              publishMetadataServiceErrors().code(AIServiceError::missingAPIKey));

    // A user whose monthly AI budget is spent is not sent to the backend at all.
    PublishMetadataRequest spent = metadataRequest("gemini-key-1");
    spent.caller = FramboltAIBackendCaller::withinUsage(QUrl(server.functionsBaseURL()), "user-1",
                                                        "id-token-1", true);
    result = metadata(spent);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->transport, FramboltPublishMetadataTransport::localGemini);
    // The two calls are the first request and the one with the blank key. The anonymous and the
    // spent caller add none, so the total stays at 2.
    EXPECT_EQ(server.requests("framboltGeneratePublishPost").size(), 2u);
}

TEST_F(PublishClientsTest, MetadataErrorReplies)
{
    // One backend reply and the failure it must turn into. An empty message means that the text is
    // not compared, which the decoding row uses.
    struct Case {
        int status;
        std::string body;
        std::string contentType;
        AIServiceFailure::Kind kind;
        QString domain;
        int code;
        QString message;
    };
    using K = AIServiceFailure::Kind;
    const QString service = "FramboltPublishMetadataServiceError";
    // The rows pin the order in which an error text is chosen. A blank "details" is passed over
    // for "message", which is trimmed, while a message nested in "error" keeps its spaces, and
    // "{}" gives the default sentence. A 502 whose body is HTML or empty becomes a server failure
    // with the HTTP status as its code. A 200 can fail too: a blank title is a service error with
    // code 3, and "usageRecorded" as a string is a decoding error.
    const std::vector<Case> cases{
        {500, R"({"error": "internal", "details": "  ", "message": " Try later. "})",
         "application/json", K::service, service, 0, "Try later."},
        {400, R"({"error": {"message": " raw "}})", "application/json", K::service, service, 0,
         " raw "},
        {500, "{}", "application/json", K::service, service, 0,
         "Frambolt AI could not generate publish metadata."},
        {502, "<html>Bad gateway</html>", "text/html", K::server, "FramboltPublishMetadata", 502,
         "Frambolt AI returned an invalid publish response."},
        {502, "", "text/html", K::server, "FramboltPublishMetadata", 502,
         "Frambolt AI returned an invalid publish response."},
        {200, R"({"youtubeTitle": "  ", "youtubeDescription": "D"})", "application/json",
         K::service, service, 3, "Frambolt AI returned an invalid publish response."},
        {200,
         R"({"youtubeTitle": "T", "youtubeDescription": "D", "usageRecorded": "yes"})",
         "application/json",
         K::decoding,
         "JSONDecoding",
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server.setReply("framboltGeneratePublishPost", {c.status, c.body, c.contentType});
        // Every row sends a valid key, otherwise the final check that Gemini was not called would
        // prove nothing.
        const auto result = metadata(metadataRequest("gemini-key-1"));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_EQ(result.error().domain, c.domain);
        EXPECT_EQ(result.error().code, c.code);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.error().message, c.message);
        }
    }
    // A failed backend never falls back to the key.
    EXPECT_TRUE(server.requests("generateContent").empty());
}

TEST_F(PublishClientsTest, GeminiCopyRequestAndReplies)
{
    // Without a thumbnail the request has three text parts and no image part.
    const auto body = GeminiPublishCopy::requestBody(std::nullopt, "", "", "");
    const auto& parts = body["contents"][0]["parts"];
    ASSERT_EQ(parts.size(), 3u);
    // The user's prompt goes at the very end of the instructions, so an empty prompt leaves the
    // text ending at its heading.
    EXPECT_TRUE(QString::fromStdString(parts[0]["text"]).endsWith("Additional instructions:\n"));
    // Pins the layout of the instruction text: adding, joining or dropping a line changes the
    // count, and a deliberate edit has to update this number.
    EXPECT_EQ(GeminiPublishCopy::instructionText().count('\n'), 32);
    // An empty summary still sends its heading, so the positions of the parts do not shift.
    EXPECT_EQ(parts[1]["text"], "Frambolt project context summary:\n");
    EXPECT_EQ(body["generationConfig"]["temperature"], 0.55);
    // Each address lacks something: the first two have no content, then come a missing comma, a
    // missing "data:" prefix, a missing media type and an empty payload.
    for (const char* url : {"", "  ", "data:image/png;base64AAAA", "image/png;base64,AAAA",
                            "data:,AAAA", "data:image/png;base64,"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(GeminiPublishCopy::inlineDataPart(QString::fromLatin1(url)));
    }
    // The payload is passed on as base64 text, not decoded and encoded again.
    EXPECT_EQ(*GeminiPublishCopy::inlineDataPart(QStringLiteral("data:image/jpeg;base64,QUJD")),
              (nlohmann::json{{"inline_data", {{"mime_type", "image/jpeg"}, {"data", "QUJD"}}}}));

    // An empty failure means that the reply must decode.
    struct Case {
        std::string reply;
        std::optional<AIServiceFailure::Kind> failure;
    };
    // The backslashes are real characters in this raw string. The model's answer is JSON inside a
    // JSON string, so its quotes have to be escaped once for the outer document.
    const std::string package = R"({\"youtubeTitle\": \"T\", \"youtubeDescription\": \"D\"})";
    // A fenced answer decodes, even with CRLF line ends, but an opening fence without its closing
    // one is a decoding error. An empty candidate list is a service error, and so is a first
    // candidate with no text, although the second has some. An error object has no "candidates" at
    // all and fails as decoding, even under status 200.
    const std::vector<Case> cases{
        {R"({"candidates": [{"content": {"parts": [{"text": "```json\r\n)" + package +
             R"(\r\n```"}]}}]})",
         std::nullopt},
        {R"({"candidates": [{"content": {"parts": [{"text": "```json\n)" + package + R"("}]}}]})",
         AIServiceFailure::Kind::decoding},
        {R"({"candidates": []})", AIServiceFailure::Kind::service},
        {R"({"candidates": [{"content": {"parts": [{"inlineData": {}}]}},
                            {"content": {"parts": [{"text": "{}"}]}}]})",
         AIServiceFailure::Kind::service},
        {R"({"error": {"code": 400, "message": "API key not valid."}})",
         AIServiceFailure::Kind::decoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        HttpResponse response;
        response.status = 200;
        response.body = QByteArray::fromStdString(c.reply);
        const auto decoded = GeminiPublishCopy::decodeReply(response);
        EXPECT_EQ(decoded.has_value(), !c.failure);
        // Looks at the error only when there is one. If a row that should fail decodes, the check
        // above has already reported it, and reading error() here would be invalid.
        if (c.failure && !decoded) {
            EXPECT_EQ(decoded.error().kind, *c.failure);
        }
    }
}

TEST_F(PublishClientsTest, GeminiKeysAreCheckedAndNeverSentInTheURL)
{
    GeminiAPI::KeyProblem problem{};
    // A blank key typed by the user does not hide the environment: the search moves on to
    // FRAMBOLT_GEMINI_API_KEY and trims what it finds.
    EXPECT_EQ(GeminiAPI::resolvedKey(QString("  "), {{"FRAMBOLT_GEMINI_API_KEY", " env_key-2 "}},
                                     &problem),
              "env_key-2");
    EXPECT_FALSE(
        GeminiAPI::resolvedKey(std::nullopt, {{"FRAMBOLT_GEMINI_API_KEY", " "}}, &problem));
    EXPECT_EQ(problem, GeminiAPI::KeyProblem::missing);
    // A key containing "&" is reported as malformed, not as missing, so the user can be told what
    // is wrong with it.
    EXPECT_FALSE(GeminiAPI::resolvedKey(QString("abc&key=x"), {}, &problem));
    EXPECT_EQ(problem, GeminiAPI::KeyProblem::malformed);
    EXPECT_EQ(GeminiAPI::baseURL({}).toString(), "https://generativelanguage.googleapis.com");
    // The environment can replace the default service address, which is checked just above with an
    // empty environment.
    EXPECT_EQ(GeminiAPI::baseURL({{"FRAMBOLT_GEMINI_API_BASE_URL", server.geminiBaseURL()}}),
              QUrl(server.geminiBaseURL()));

    // The space inside "bad key" makes it malformed. Trimming only helps with blanks at the ends.
    auto result = awaitResult<GeminiPublishPackage>([&](auto done) {
        gemini.generatePublishPackage(std::nullopt, "", "", "", QString("bad key"), done);
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, geminiServiceErrors().code(AIServiceError::malformedAPIKey));
    result = awaitResult<GeminiPublishPackage>([&](auto done) {
        gemini.generatePublishPackage(std::nullopt, "", "", "", std::nullopt, done);
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              "Enter a Gemini API key in Captions or set FRAMBOLT_GEMINI_API_KEY to enable Gemini "
              "integration.");
    // Both calls fail while the key is being resolved, so nothing reached the server, not even a
    // request without a key.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PublishClientsTest, CoversFromTheBackendKeepEveryFile)
{
    // In these byte strings the space after the last hex escape ends it. A letter from a to f
    // placed directly behind it would be read as part of the escape.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 jpeg bytes", 15);
    server.setReply("framboltGeneratePublishPost",
                    {200, nlohmann::json{{"imageDataURL", "data:image/jpeg;base64," +
                                                              jpeg.toBase64().toStdString()}}
                              .dump()});
    // The two stamps bracket both calls. In this format, with the largest unit first and a fixed
    // width, comparing text gives the same order as comparing times, which the bounds below rely
    // on.
    const QString before = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    auto first = cover(coverRequest());
    auto second = cover(coverRequest());
    const QString after = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    ASSERT_TRUE(first) << first.error().message.toStdString();
    ASSERT_TRUE(second);
    EXPECT_EQ(first->transport, FramboltPublishCoverTransport::framboltAI);
    EXPECT_FALSE(first->usageRecorded);
    // The "-2" is optional because the clock decides: two covers within one second need it, while
    // two that straddle a second get different stamps and no suffix.
    const QRegularExpression name("^frambolt-publish-cover-(\\d{8}-\\d{6})(-2)?\\.jpg$");
    for (const auto* result : {&*first, &*second}) {
        const auto match = name.match(QFileInfo(result->path).fileName());
        ASSERT_TRUE(match.hasMatch()) << result->path.toStdString();
        EXPECT_GE(match.captured(1), before);
        EXPECT_LE(match.captured(1), after);
        QFile file(result->path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), jpeg);
    }
    EXPECT_NE(first->path, second->path); // the same second never replaces a cover
    EXPECT_EQ(QDir(home.filePath("covers/new")).entryList(QDir::Files).size(), 2);

    const auto sent = server.requests("framboltGeneratePublishPost").front().body;
    EXPECT_EQ(sent["mode"], "cover");
    EXPECT_EQ(sent["model"], "gemini-3.1-flash-image-preview");
    // Without a reference image the field is left out, not sent as null.
    EXPECT_FALSE(sent.contains("referenceImageDataURL"));

    // The media type is matched without regard to case, and a type that is not known here, such as
    // GIF, falls back to "png".
    EXPECT_EQ(PublishCoverBackend::fileExtension("IMAGE/WEBP"), "webp");
    EXPECT_EQ(PublishCoverBackend::fileExtension("image/gif"), "png");
    // This decoder is looser than the one for thumbnails, as it takes an address without "data:"
    // or ";base64". It is still strict about the payload: the line break inside the base64 text
    // fails.
    EXPECT_TRUE(PublishCoverBackend::decodedDataURL("image/png,QUJD"));
    EXPECT_FALSE(PublishCoverBackend::decodedDataURL("data:image/png;base64,QU\nJD"));
}

TEST_F(PublishClientsTest, CoverErrorsAndTheLocalPath)
{
    server.setReply("framboltGeneratePublishPost",
                    {500, R"({"error": {"message": "openai style"}})"});
    // The key is valid, yet a 500 is not answered by the local path. Unlike the metadata service,
    // this one does not pass on the nested message but gives its own sentence with the HTTP status
    // as the code.
    auto result = cover(coverRequest("gemini-key-1"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, "FramboltPublishCover");
    EXPECT_EQ(result.error().code, 500);
    EXPECT_EQ(result.error().message, "Frambolt AI returned an invalid publish cover response.");

    // In the raw string "\n" is a JSON escape, so the payload holds a real line break once parsed.
    // The JSON is valid and only the base64 step fails.
    server.setReply("framboltGeneratePublishPost",
                    {200, R"({"imageDataURL": "data:image/png;base64,QU\nJD"})"});
    result = cover(coverRequest("gemini-key-1"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code,
              publishCoverServiceErrors().code(AIServiceError::invalidResponse));
    // Holds when the folder is missing and also when it exists but is empty. What matters is that
    // a failed cover leaves no file behind.
    EXPECT_FALSE(QDir(home.filePath("covers/new")).exists() &&
                 !QDir(home.filePath("covers/new")).entryList(QDir::Files).isEmpty());

    // 404 with a key: the image model with the reference file; its bytes name the extension.
    server.setReply("framboltGeneratePublishPost", {404, "{}"});
    // The upper-case extension checks that the media type is still found: the request below must
    // say "image/jpeg".
    const QString reference = home.filePath("reference.JPG");
    QFile file(reference);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF reference");
    file.close();
    PublishCoverRequest local = coverRequest("gemini-key-1");
    local.referenceImagePath = reference;
    result = cover(local);
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_EQ(result->transport, FramboltPublishCoverTransport::localGemini);
    EXPECT_TRUE(QFileInfo(result->path).fileName().startsWith("nano-banana-"));
    EXPECT_TRUE(result->path.endsWith(".png"));
    const auto image = server.requests("generateContent");
    // Just one call, which also shows that the 500 and the broken image above did not reach the
    // image model.
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(image[0].path, "/v1beta/models/gemini-3.1-flash-image-preview:generateContent");
    const auto& parts = image[0].body["contents"][0]["parts"];
    // The prompt comes first and the reference image second.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1]["inline_data"]["mime_type"], "image/jpeg");
    EXPECT_EQ(image[0].body["generationConfig"]["imageConfig"]["aspectRatio"], "16:9");

    // 404 without a key; and the local default mode without a key.
    result = cover(coverRequest());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code,
              publishCoverServiceErrors().code(AIServiceError::backendUnavailable));
    // Without a functions address there is no backend to ask and, without a key, no local path
    // either. The request count is taken beforehand to show that this failure makes no network
    // call.
    PublishCoverRequest noProject = coverRequest();
    noProject.caller.functionsBaseURL.reset();
    const auto before = server.requests().size();
    result = cover(noProject);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message.startsWith(framboltAINeedsCloudProjectMessage));
    EXPECT_EQ(server.requests().size(), before);
}

// Images written in the same second keep their own files, and an image's bytes, not what
// the service calls them, name its extension.
TEST_F(PublishClientsTest, GeneratedImagesKeepEveryFileAndNameTheirOwnType)
{
    const QByteArray png("\x89PNG\r\n\x1a\n rest", 13);
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 rest", 9);
    // The length is spelled out for the WebP row because its size field contains zero bytes, where
    // a plain C string would end. Near misses such as "GIF88a", and empty data, must give no
    // extension at all, not a default.
    const std::vector<std::pair<QByteArray, std::optional<QString>>> magic{
        {png, "png"},
        {jpeg, "jpg"},
        {QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
        {"GIF89a rest", "gif"},
        {"GIF88a rest", std::nullopt},
        {"RIFF\x10\0\0\0WAVE", std::nullopt},
        {"<html>", std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [bytes, extension] : magic)
        EXPECT_EQ(imageExtensionFromMagic(bytes), extension) << bytes.toHex().toStdString();

    // The time is passed in, so all three writes share one second without depending on the clock.
    // The first name has no suffix and the count starts at 2.
    const QDateTime second(QDate(2025, 6, 3), QTime(9, 30, 15));
    const QString folder = home.filePath("same/second");
    QStringList names;
    for (const char* bytes : {"one", "two", "three"}) {
        const auto path =
            writeGeneratedImage(folder, "frambolt-publish-cover", "jpg", bytes, second);
        ASSERT_TRUE(path) << path.error().message.toStdString();
        names << QFileInfo(*path).fileName();
        QFile file(*path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(bytes));
    }
    EXPECT_EQ(names, (QStringList{"frambolt-publish-cover-20250603-093015.jpg",
                                  "frambolt-publish-cover-20250603-093015-2.jpg",
                                  "frambolt-publish-cover-20250603-093015-3.jpg"}));

    // The image model answers JPEG bytes it calls PNG: the file is a ".jpg".
    server.setReply("framboltGeneratePublishPost", {404, "{}"});
    // The extra braces matter: a list of pairs that start with a string becomes a JSON object, and
    // one more pair of braces around it makes an array, as "candidates" and "parts" need.
    server.setReply(
        "generateContent",
        {200,
         nlohmann::json{
             {"candidates",
              {{{"content",
                 {{"parts",
                   {{{"inlineData",
                      {{"mimeType", "image/png"}, {"data", jpeg.toBase64().toStdString()}}}}}}}}}}}}
             .dump()});
    const auto local = cover(coverRequest("gemini-key-1"));
    ASSERT_TRUE(local) << local.error().message.toStdString();
    EXPECT_EQ(local->transport, FramboltPublishCoverTransport::localGemini);
    EXPECT_TRUE(local->path.endsWith(".jpg")) << local->path.toStdString();
    QFile written(local->path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), jpeg);
}

// Needs no server or home folder, so it is a plain test on the decoder alone.
TEST(GeminiImageReply, FirstImageOfTheFirstCandidate)
{
    const auto decode = [](const std::string& json) {
        HttpResponse response;
        response.status = 400; // the status is not looked at
        response.body = QByteArray::fromStdString(json);
        return GeminiImage::decodeReply(response);
    };
    // The text part is skipped, and the image data "QUJD" decodes to "ABC".
    auto bytes = decode(R"({"candidates": [{"content": {"parts": [{"text": "here"},
                          {"inlineData": {"data": "QUJD"}}]}}]})");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "ABC");
    // The first image part decides. Its data has a space in it and fails, and the valid image
    // after it is not tried instead.
    bytes = decode(R"({"candidates": [{"content": {"parts": [{"inlineData": {"data": "Q U"}},
                     {"inlineData": {"data": "QUJD"}}]}}]})");
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().message, "Nano Banana returned an invalid image payload.");
    // The same split as for the text replies: an empty candidate list is a service failure, a
    // missing one a decoding failure.
    EXPECT_EQ(decode(R"({"candidates": []})").error().kind, AIServiceFailure::Kind::service);
    EXPECT_EQ(decode(R"({"error": {"message": "no"}})").error().kind,
              AIServiceFailure::Kind::decoding);
    EXPECT_EQ(GeminiImage::referenceMimeType("x.unknownext"), "application/octet-stream");
}

// Every message of every category, with the flows that handle a key, a token and a user.
TEST_F(PublishClientsTest, NoRunLogsAKeyATokenOrAUser)
{
    // Must be static: a Qt message handler is a plain function pointer, so the lambda cannot
    // capture a local. Clearing it keeps lines from an earlier run in the same process out of the
    // check.
    static QStringList captured;
    captured.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { captured << message; });

    const QString key = "secret-gemini-key-9";
    PublishMetadataRequest request = metadataRequest(key);
    // Key, user and token are three distinct strings, so a failing line shows which one leaked.
    // They must stay identical to the list searched at the end.
    request.caller = {QUrl(server.functionsBaseURL()), "uid-secret-7", "token-secret-8"};
    EXPECT_TRUE(metadata(request));
    // From here on the function is missing, so the same request also runs the Gemini path, then
    // the cover path, and finally a Gemini call that fails with a 500.
    server.setReply("framboltGeneratePublishPost", {404, "{}"});
    EXPECT_TRUE(metadata(request));
    PublishCoverRequest coverCall = coverRequest(key);
    coverCall.caller = request.caller;
    EXPECT_TRUE(cover(coverCall));
    server.setReply("generateContent", {500, R"({"error": {"message": "quota"}})"});
    EXPECT_FALSE(metadata(request));

    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // Without this check the loop below would pass on an empty list, for example if the handler
    // had not been installed.
    EXPECT_FALSE(captured.isEmpty());
    for (const QString& line : captured) {
        for (const char* secret : {"secret-gemini-key-9", "uid-secret-7", "token-secret-8"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
}

} // namespace
} // namespace frambolt
