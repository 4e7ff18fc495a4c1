/*
 * Runs the caption service end to end: requests go through HttpClient and AIBackendClient to a
 * FakeAIServer, which records what arrives and plays back a reply set per function name. The
 * fixture turns the callback API into returned results, so a test alters a request or a server
 * reply, runs it, and checks the result and often the recorded requests. Refusals made before
 * sending show up as an empty request list. The last test also drives the audio clean-up service
 * through the same backend.
 */
#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/audio_cleanup_client.h"
#include "cloud/ai/transcription_client.h"
#include "cloud/firebase_configuration.h"

#include "ai_test_support.h"
#include "support/media_generator.h"
#include "support/temp_home.h"

#include <QFile>
#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using namespace frambolt::test;

class TranscriptionClientTest : public TempHomeTest {
protected:
    // A fatal failure here keeps the test body from running, so each test starts with a two-second
    // clip at this path.
    void SetUp() override
    {
        audio = home.filePath("clip.m4a");
        ASSERT_TRUE(generateTone(audio, 2.0));
    }

    // A clip of real speech in place of the tone.
    bool useSpeech()
    {
        return generateSpeech(audio, QStringLiteral("Hello world. Frambolt turns speech into "
                                                    "captions."));
    }

    // Starts the asynchronous call and waits for its callback, so that tests can read the outcome
    // as a plain value.
    AIResult<GeminiCaptionTranscript> run(CaptionTranscriptionRequest request)
    {
        return awaitResult<GeminiCaptionTranscript>(
            [&](auto done) { service.generateCaptions(request, done); });
    }

    CaptionTranscriptionRequest request(QString instructions = {}) const
    {
        // The caller is already signed in against the fake server; tests that need a refusal copy
        // the request and spoil the fields they care about.
        return {audio, std::move(instructions), {}, 8, signedInCaller(server)};
    }

    // Order matters: backend is built from http and service from backend, and members are
    // destroyed in reverse, so the service goes before what it was built from.
    FakeAIServer server;
    HttpClient http;
    AIBackendClient backend{http};
    OpenAICaptionService service{backend, mediaDurationProbe()};
    QString audio;
};

TEST_F(TranscriptionClientTest, UploadsTheAudioAsADataURLAndReturnsSegments)
{
    if (!hasSpeechSynthesizer())
        GTEST_SKIP() << "espeak-ng is not installed (scripts/setup installs it).";
    ASSERT_TRUE(useSpeech());
    const auto spoken = MediaProbe::probe(audio);
    ASSERT_TRUE(spoken);
    const auto transcript = run(request("  Spell product names \n"));
    ASSERT_TRUE(transcript) << transcript.error().message.toStdString();
    EXPECT_EQ(transcript->language, "english");
    ASSERT_EQ(transcript->segments.size(), 1u);
    EXPECT_EQ(transcript->segments[0].text, "Hello world.");

    const auto sent = server.requests("transcribeAudio");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].authorization, "Bearer id-token-1");
    EXPECT_EQ(sent[0].contentType, "application/json");
    EXPECT_EQ(sent[0].body["auth"], "user-1");
    // The padding is trimmed, and the same text is sent under both keys.
    EXPECT_EQ(sent[0].body["instructions"], "Spell product names");
    EXPECT_EQ(sent[0].body["prompt"], "Spell product names");
    EXPECT_TRUE(
        sent[0].body["audioBase64"].get<std::string>().starts_with("data:audio/mp4;base64,"));
    EXPECT_EQ(sent[0].audioMimeType, "audio/mp4");
    // The bytes that arrived are the clip itself, and still a playable file.
    QFile original(audio);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray::fromStdString(sent[0].audioBytes), original.readAll());
    const QString received = home.filePath("received.m4a");
    QFile copy(received);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(QByteArray::fromStdString(sent[0].audioBytes));
    // Closing flushes buffered bytes; the probe opens the file by its path and could otherwise see
    // a short one.
    copy.close();
    const auto probed = MediaProbe::probe(received);
    ASSERT_TRUE(probed);
    EXPECT_TRUE(probed->hasAudio);
    EXPECT_GT(probed->durationSeconds, 1.0);
    EXPECT_NEAR(probed->durationSeconds, spoken->durationSeconds, 0.05);

    // Blank instructions send neither key.
    ASSERT_TRUE(run(request(" \n\t")));
    const auto second = server.requests("transcribeAudio").at(1).body;
    EXPECT_FALSE(second.contains("instructions"));
    EXPECT_FALSE(second.contains("prompt"));
    // What is left is the user ID and the audio, so a key sent as empty or null would fail this
    // check too.
    EXPECT_EQ(second.size(), 2u);
}

TEST_F(TranscriptionClientTest, ReadsErrorRepliesInOrder)
{
    struct Case {
        int status;
        std::string body;
        std::string contentType;
        AIServiceFailure::Kind kind;
        int code;
        QString message;
    };
    using K = AIServiceFailure::Kind;
    const QString invalid = "Frambolt AI returned an invalid transcription response.";
    // The status alone does not decide the kind. A usable reason, or an empty JSON object, gives a
    // server failure that carries the HTTP status; a body that is not JSON, or whose error holds
    // no usable text, gives service code 1. An object's message keeps its spaces, while a plain
    // string is trimmed, and blank details are passed over in favour of error. With status 200, a
    // segment without an end is a decoding failure, and text with no timing is service code 2.
    const std::vector<Case> cases{
        {500, R"({"error": {"message": " Model overloaded "}})", "application/json", K::server, 500,
         " Model overloaded "},
        {400, R"({"details": "  ", "error": " quota used "})", "application/json", K::server, 400,
         "quota used"},
        {404, "{}", "application/json", K::server, 404,
         "Frambolt AI could not transcribe this clip."},
        {502, "<html><body>Bad gateway</body></html>", "text/html", K::service, 1, invalid},
        {400, R"({"error": {"code": 3}})", "application/json", K::service, 1, invalid},
        // A blank message is no reason: the reply reads as one the client cannot use.
        {500, R"({"error": {"message": "  "}})", "application/json", K::service, 1, invalid},
        {200,
         R"({"segments": [{"start": 0, "text": "no end"}]})",
         "application/json",
         K::decoding,
         0,
         {}},
        {200, R"({"text": "nothing timed"})", "application/json", K::service, 2,
         "Frambolt AI returned captions in an invalid format."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server.setReply("transcribeAudio", {c.status, c.body, c.contentType});
        const auto result = run(request());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_EQ(result.error().code, c.code);
        if (c.kind == K::server) {
            EXPECT_EQ(result.error().domain, "FramboltOpenAICaptionGeneration");
        }
        // An empty message marks a row whose wording is not checked, here the decoding failure.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.error().message, c.message);
        }
    }
}

TEST_F(TranscriptionClientTest, TimeOutsGrowWithTheClipAndNameTheWait)
{
    // A one-minute clip and one of unknown length get the same 180 s, and by twenty minutes the
    // wait no longer keeps pace: 900 s for 1200 s of audio.
    EXPECT_EQ(CaptionTranscription::timeoutInterval(60), 180);
    EXPECT_EQ(CaptionTranscription::timeoutInterval(600), 840);
    EXPECT_EQ(CaptionTranscription::timeoutInterval(1200), 900);
    EXPECT_EQ(CaptionTranscription::timeoutInterval(std::nullopt), 180);
    EXPECT_EQ(formattedTimeoutInterval(840), "14 minutes");
    EXPECT_EQ(formattedTimeoutInterval(60), "1 minute");

    server.stall("transcribeAudio");
    // The cap shortens the real wait but not the one named in the message: the 2 s clip is granted
    // 180 s, so the text says about 3 minutes.
    backend.setWaitCapForTesting(300);
    const auto result = run(request());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, AIServiceFailure::Kind::timedOut);
    EXPECT_EQ(result.error().code, HttpError::timedOutCode);
    EXPECT_EQ(result.error().message,
              "Frambolt AI took too long to transcribe this clip after waiting about 3 minutes. "
              "Try a shorter selection.");
}

TEST_F(TranscriptionClientTest, SendsNothingWithoutAProjectAUserOrASaneFile)
{
    CaptionTranscriptionRequest local = request();
    local.caller.functionsBaseURL.reset(); // the local default mode
    auto result = run(local);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QString::fromLatin1(framboltAINeedsCloudProjectMessage));

    CaptionTranscriptionRequest anonymous = request();
    // Spaces count as no user. As the file is missing too, the sign-in message shows which check
    // comes first.
    anonymous.caller.userID = "  ";
    anonymous.audioPath = home.filePath("missing.m4a"); // never read
    result = run(anonymous);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Sign in to Frambolt to generate captions with Frambolt AI.");

    // Larger than 100 MiB: refused before it is read, with its size.
    CaptionTranscriptionRequest huge = request();
    huge.audioPath = home.filePath("huge.m4a");
    QFile file(huge.audioPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Setting the length avoids writing the data out; one MiB over the limit gives the 101.0 in
    // the message.
    ASSERT_TRUE(file.resize(maximumAudioUploadBytes + 1024 * 1024));
    file.close();
    result = run(huge);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              "This audio is 101.0 MiB, more than the 100 MiB that Frambolt AI takes in one "
              "request. Try a shorter selection.");
    EXPECT_TRUE(server.requests().empty());

    EXPECT_EQ(audioMimeType("clip.unknownext"), "application/octet-stream");
}

TEST_F(TranscriptionClientTest, LocalDefaultModeSendsNothingUntilAFunctionsURLIsConfigured)
{
    // What scripts/with-local-accounts gives: a demo project and an emulator host.
    CloudEnvironment env{
        {"FRAMBOLT_FIREBASE_API_KEY", "local-key"},
        {"FRAMBOLT_FIREBASE_AUTH_DOMAIN", "demo-frambolt.firebaseapp.com"},
        {"FRAMBOLT_FIREBASE_PROJECT_ID", "demo-frambolt"},
        {"FRAMBOLT_FIREBASE_STORAGE_BUCKET", "demo-frambolt.appspot.com"},
        {"FRAMBOLT_FIREBASE_MESSAGING_SENDER_ID", "1"},
        {"FRAMBOLT_FIREBASE_APP_ID", "1:1:web:1"},
        {"FIREBASE_AUTH_EMULATOR_HOST", "127.0.0.1:9099"},
    };
    // The info dictionary is empty, so the settings come from the environment alone. User and
    // token stay those of the signed-in caller; the functions URL is the one part taken from the
    // loaded configuration.
    const auto callerFrom = [&](const CloudEnvironment& environment) {
        auto config =
            FramboltFirebaseConfiguration::load(CloudInfoDictionary::object(), environment);
        EXPECT_TRUE(config.has_value());
        FramboltAIBackendCaller caller = signedInCaller(server);
        caller.functionsBaseURL = config ? config->functionsBaseURL : std::nullopt;
        return caller;
    };

    CaptionTranscriptionRequest local = request();
    local.caller = callerFrom(env);
    // A user and a token are present, but without a functions URL the caller does not count as
    // signed in.
    EXPECT_FALSE(local.caller.isSignedIn());
    auto result = run(local);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code,
              openAICaptionServiceErrors().code(AIServiceError::cloudProjectRequired));
    EXPECT_TRUE(server.requests().empty());

    env["FRAMBOLT_FIREBASE_FUNCTIONS_URL"] = server.functionsBaseURL();
    local.caller = callerFrom(env);
    result = run(local);
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_EQ(server.requests("transcribeAudio").size(), 1u);
}

// With every category on, neither the ID token nor the uid of a transcription or clean-up
// run, successful or refused, reaches a log line.
TEST_F(TranscriptionClientTest, NoTranscriptionOrCleanupRunLogsTheTokenOrTheUser)
{
    // A Qt message handler is a plain function pointer, so the lambda cannot capture; it reaches
    // this list because the list is static. That also makes it outlive the test, hence the clear
    // for repeated runs.
    static QStringList captured;
    captured.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { captured << message; });

    // Distinctive values, so that a match in a log line cannot be a coincidence.
    const FramboltAIBackendCaller caller{QUrl(server.functionsBaseURL()), "uid-secret-7",
                                         "token-secret-8"};
    CaptionTranscriptionRequest transcription = request();
    transcription.caller = caller;
    EXPECT_TRUE(run(transcription));
    server.setReply("transcribeAudio", {500, R"({"error": {"message": "overloaded"}})"});
    EXPECT_FALSE(run(transcription));

    CleanvoiceService cleanup{backend, mediaDurationProbe()};
    const auto clean = [&] {
        return awaitResult<QString>([&](auto done) {
            cleanup.cleanAudio({audio, home.filePath("clean.m4a"), CleanvoiceEditOptions{}, caller},
                               done);
        });
    };
    EXPECT_TRUE(clean());
    server.setReply("cleanAudio", {422, R"({"detail": "too loud"})"});
    EXPECT_FALSE(clean());

    // Both settings are global to the process and must be undone for later tests. The checks
    // before this point are EXPECT, not ASSERT, so a failed one does not return early and skip the
    // restore.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // Without a captured line the loop below would pass while checking nothing.
    EXPECT_FALSE(captured.isEmpty());
    for (const QString& line : captured) {
        for (const char* secret : {"uid-secret-7", "token-secret-8"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
}

} // namespace
} // namespace frambolt
