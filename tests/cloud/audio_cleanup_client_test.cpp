/*
 * Sends audio clean-up requests through the service and HTTP client to a loopback server, and
 * checks what is sent, what lands on disk and how failures read. The fixture makes a short tone in
 * a temporary home, request() describes the job and run() waits for its callback. A reply or stall
 * has to be set on the server before run(), since it shapes the answer to that call. The payload
 * test needs no server and calls the parsing and extension helpers directly.
 */
#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/audio_cleanup_client.h"

#include "ai_test_support.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;

class AudioCleanupClientTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        source = home.filePath("x.m4a");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its source clip.
        ASSERT_TRUE(generateTone(source, 2.0));
    }

    // Turns the callback interface into a return value: awaitResult supplies done and hands back
    // the result that done received.
    AIResult<QString> run(const AudioCleanupRequest& request)
    {
        return awaitResult<QString>([&](auto done) { service.cleanAudio(request, done); });
    }

    AudioCleanupRequest request(QString destination) const
    {
        // Only keepMusic and removeStutters are set here. The other true entries in the options
        // JSON expected below come from the struct's defaults, so changing a default changes what
        // is sent.
        CleanvoiceEditOptions options;
        options.keepMusic = true;
        options.removeStutters = true;
        return {source, std::move(destination), options, signedInCaller(server)};
    }

    // Members are built in declaration order: backend takes http and service takes backend, so
    // service has to stay below both.
    FakeAIServer server;
    HttpClient http;
    AIBackendClient backend{http};
    CleanvoiceService service{backend, mediaDurationProbe()};
    QString source;
};

// Empty bytes still give a well-formed URL that ends right after the comma, which is how the case
// without any audio is made.
std::string dataURLReply(const std::string& mimeType, const QByteArray& bytes)
{
    return nlohmann::json{
        {"audioBase64", "data:" + mimeType + ";base64," + bytes.toBase64().toStdString()}}
        .dump();
}

TEST_F(AudioCleanupClientTest, SendsTheOptionsAndWritesTheReplyWithItsOwnExtension)
{
    // The loopback's own reply is the upload itself: an M4A by its bytes.
    auto echoed = run(request(home.filePath("echo/x.m4a")));
    ASSERT_TRUE(echoed) << echoed.error().message.toStdString();
    EXPECT_EQ(*echoed, home.filePath("echo/x.m4a"));

    // The length is explicit because the literal contains zero bytes; measured as a C string it
    // would stop after five.
    QByteArray wav("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    wav.append(QByteArray(20, '\0'));
    server.setReply("cleanAudio", {200, dataURLReply("audio/wav", wav)});
    const QString destination = home.filePath("missing/folder/x.m4a");
    const auto written = run(request(destination));
    ASSERT_TRUE(written) << written.error().message.toStdString();
    // The reply's bytes decide the extension, so the returned path is the one to open: x.m4a was
    // asked for, x.wav is written, and nothing may appear under the requested name. The missing
    // folders are created on the way.
    EXPECT_EQ(*written, home.filePath("missing/folder/x.wav"));
    QFile file(*written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), wav);
    EXPECT_FALSE(QFileInfo::exists(destination));

    const auto sent = server.requests("cleanAudio");
    // Both runs are logged in order, so sent[0] is the echo request.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].authorization, "Bearer id-token-1");
    EXPECT_EQ(sent[0].body["auth"], "user-1");
    EXPECT_EQ(sent[0].body["filename"], "x.m4a");
    EXPECT_EQ(sent[0].audioMimeType, "audio/mp4");
    // The whole object is compared, so an added, dropped or renamed option fails here as well.
    EXPECT_EQ(sent[0].body["options"], (nlohmann::json{{"normalize", true},
                                                       {"sound_studio", true},
                                                       {"remove_noise", true},
                                                       {"keep_music", true},
                                                       {"long_silences", false},
                                                       {"stutters", true},
                                                       {"fillers", false}}));

    // A reply without a single byte of audio cleaned nothing.
    server.setReply("cleanAudio", {200, dataURLReply("audio/mp4", QByteArray())});
    const auto empty = run(request(home.filePath("again.m4a")));
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().code, cleanvoiceServiceErrors().code(AIServiceError::missingAudioData));
}

TEST_F(AudioCleanupClientTest, TimeOutsWeighTheOptions)
{
    // The baseline with every flag off. The studio and musicOnly variants copy it and flip a
    // single flag, so any change in the interval belongs to that flag.
    CleanvoiceEditOptions off{false, false, false, false, false, false, false};
    EXPECT_EQ(AudioCleanup::timeoutInterval(60, off), 180);
    CleanvoiceEditOptions studio = off;
    studio.applyStudioSound = true;
    EXPECT_NEAR(AudioCleanup::timeoutInterval(200, studio), 410, 1e-9);
    CleanvoiceEditOptions all{true, true, true, true, true, true, true};
    EXPECT_EQ(AudioCleanup::timeoutInterval(300, all), 900);
    CleanvoiceEditOptions musicOnly = off;
    musicOnly.keepMusic = true;
    EXPECT_EQ(AudioCleanup::timeoutInterval(1000, musicOnly),
              AudioCleanup::timeoutInterval(1000, off));
    // 410 seconds are about 6.8 minutes and read as 7, so the part minute is not cut off.
    EXPECT_EQ(formattedTimeoutInterval(410), "7 minutes");

    server.stall("cleanAudio");
    // The cap shortens the wait of this test but not the time named in the message, which still
    // says about 3 minutes.
    backend.setWaitCapForTesting(300);
    const auto result = run(request(home.filePath("out.m4a")));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, AIServiceFailure::Kind::timedOut);
    EXPECT_EQ(result.error().message,
              "Frambolt AI took too long to clean this clip after waiting about 3 minutes. Try a "
              "shorter selection or fewer cleanup options.");
}

TEST(AudioCleanupPayload, DataURLsAndExtensions)
{
    struct Case {
        std::optional<QString> mimeType;
        QByteArray bytes;
        QString extension;
    };
    const QByteArray pad(12, 'x');
    // Recognised leading bytes win over the declared type, so MP3 bytes labelled audio/wav give
    // mp3. Without a known signature the MIME type decides, in any letter case, and an absent or
    // unlisted type such as audio/flac falls back to m4a. The ftyp literal is split because the f
    // would otherwise be read as part of the hex escape before it.
    const std::vector<Case> cases{
        {"audio/wav", QByteArray("\xFF\xFB\x90\x00", 4) + pad, "mp3"},
        {std::nullopt, QByteArray("OggS") + pad, "ogg"},
        {std::nullopt, QByteArray("ID3\x04") + pad, "mp3"},
        {"audio/wav",
         QByteArray("\0\0\0\x20"
                    "ftypM4A ",
                    12) +
             pad,
         "m4a"},
        {"audio/aac", "short", "aac"},
        {"AUDIO/MPEG", "short", "mp3"},
        {std::nullopt, "short", "m4a"},
        {"audio/flac", pad, "m4a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension.toStdString());
        EXPECT_EQ(AudioCleanup::resolvedFileExtension(c.mimeType, c.bytes), c.extension);
    }
    // Decoding is strict: a comma must separate header and data, and a line break or space inside
    // the base64 rejects the payload instead of being skipped.
    EXPECT_FALSE(AudioCleanup::decodedAudioPayload("no comma at all"));
    EXPECT_FALSE(AudioCleanup::decodedAudioPayload("data:audio/wav;base64,AAAA\nAAAA"));
    EXPECT_FALSE(AudioCleanup::decodedAudioPayload("data:audio/wav;base64,AA AA"));
    // Without the "data:" prefix the audio is still decoded, but the type in the header is not
    // taken over. Four A characters are 24 zero bits, hence three zero bytes.
    const auto bare = AudioCleanup::decodedAudioPayload("audio/wav;base64,AAAA");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->mimeType);
    EXPECT_EQ(bare->audioData, QByteArray(3, '\0'));
    // Only the file name's extension is replaced; the dot in the folder b.c stays.
    EXPECT_EQ(AudioCleanup::outputPath("/a/b.c/x.m4a", "wav"), "/a/b.c/x.wav");
}

TEST_F(AudioCleanupClientTest, ReadsErrorReplies)
{
    struct Case {
        int status;
        std::string body;
        AIServiceError error;
        QString message;
    };
    // These are raw strings, so the \n in the base64 case is a JSON escape that becomes a real
    // line break only after parsing. An empty message means that the text is not compared.
    const std::vector<Case> cases{
        {422, R"({"detail": " loud "})", AIServiceError::editFailed, "loud"},
        {500, "{}", AIServiceError::editFailed, "Frambolt AI could not clean this audio clip."},
        {502, "<html></html>", AIServiceError::invalidResponse,
         "Frambolt AI returned an invalid audio cleanup response."},
        {400, R"({"error": {"message": "openai style"}})", AIServiceError::invalidResponse,
         "Frambolt AI returned an invalid audio cleanup response."},
        {200, R"({"audioBase64": "data:audio/wav;base64,AAAA\nAAAA"})",
         AIServiceError::missingAudioData, "Frambolt AI completed without any cleaned audio data."},
        {200, R"({"audioBase64": "no comma"})", AIServiceError::missingAudioData, {}},
        {200, R"({"other": 1})", AIServiceError::missingAudioData, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server.setReply("cleanAudio", {c.status, c.body});
        const auto result = run(request(home.filePath("out.m4a")));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain, "CleanvoiceServiceError");
        EXPECT_EQ(result.error().code, cleanvoiceServiceErrors().code(c.error));
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.error().message, c.message);
        }
    }
    // The cases share one destination, so this shows that none of them left a file behind.
    EXPECT_FALSE(QFileInfo::exists(home.filePath("out.m4a")));

    AudioCleanupRequest local = request(home.filePath("out.m4a"));
    local.caller.functionsBaseURL.reset();
    auto result = run(local);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QString::fromLatin1(framboltAINeedsCloudProjectMessage));
    AudioCleanupRequest anonymous = request(home.filePath("out.m4a"));
    // A user ID made of whitespace counts as signed out.
    anonymous.caller.userID = " \n";
    result = run(anonymous);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Sign in to Frambolt to clean audio with Frambolt AI.");
    // One request per table row: the two calls above were refused before anything was sent.
    EXPECT_EQ(server.requests("cleanAudio").size(), cases.size());
}

} // namespace
} // namespace frambolt
