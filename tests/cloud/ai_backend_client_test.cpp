#include "cloud/ai/ai_backend_client.h"
#include "cloud/ai/audio_cleanup_client.h"
#include "cloud/ai/gemini_image_client.h"
#include "cloud/ai/gemini_publish_client.h"
#include "cloud/ai/publish_cover_client.h"
#include "cloud/ai/publish_metadata_client.h"
#include "cloud/ai/transcription_client.h"

#include "ai_test_support.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QTcpServer>

namespace frambolt {
namespace {

using namespace frambolt::test;

// The backend client over the AI access port: the ID token is asked of the port only when a
// caller with a cloud project and a user has none.
class AIBackendClientTest : public TempHomeTest {
protected:
    AIBackendClientTest()
    {
        AIAccess access;
        access.currentIDToken = [this](AIAccess::IDTokenDone done) {
            ++tokenRequests;
            if (tokenError)
                done(std::unexpected(QStringLiteral("Not signed in.")));
            else
                done(QStringLiteral("fresh-token"));
        };
        backend = std::make_unique<AIBackendClient>(http, access);
        gemini = std::make_unique<GeminiService>(*backend, QUrl(server.geminiBaseURL()),
                                                 CloudEnvironment{});
        nanoBanana = std::make_unique<NanoBananaService>(*backend, QUrl(server.geminiBaseURL()),
                                                         CloudEnvironment{});
        metadataService = std::make_unique<FramboltPublishMetadataService>(*backend, *gemini);
        coverService = std::make_unique<FramboltPublishCoverService>(*backend, *nanoBanana);
    }

    AIResult<FramboltPublishMetadataResult> metadata(FramboltAIBackendCaller caller)
    {
        const PublishMetadataRequest request{std::move(caller), std::nullopt, "context",
                                             "captions",        "",           std::nullopt};
        return awaitResult<FramboltPublishMetadataResult>(
            [&](auto done) { metadataService->generatePublishMetadata(request, done); });
    }
    AIResult<FramboltPublishCoverResult> cover(FramboltAIBackendCaller caller)
    {
        const PublishCoverRequest request{std::move(caller), "A cover",    home.filePath("covers"),
                                          std::nullopt,      std::nullopt, std::nullopt};
        return awaitResult<FramboltPublishCoverResult>(
            [&](auto done) { coverService->generatePublishCover(request, done); });
    }

    FakeAIServer server;
    HttpClient http;
    int tokenRequests = 0;
    bool tokenError = false;
    std::unique_ptr<AIBackendClient> backend;
    std::unique_ptr<GeminiService> gemini;
    std::unique_ptr<NanoBananaService> nanoBanana;
    std::unique_ptr<FramboltPublishMetadataService> metadataService;
    std::unique_ptr<FramboltPublishCoverService> coverService;
};

TEST_F(AIBackendClientTest, AddsTheSignedInUsersIDTokenOnlyWhereTheCallerLacksOne)
{
    FramboltAIBackendCaller withoutToken = signedInCaller(server);
    withoutToken.idToken.clear();

    ASSERT_TRUE(metadata(withoutToken));
    ASSERT_TRUE(cover(withoutToken));
    EXPECT_EQ(tokenRequests, 2);
    for (const auto& request : server.requests("framboltGeneratePublishPost"))
        EXPECT_EQ(request.authorization, "Bearer fresh-token");

    // A caller that brings its token keeps it; a caller without a user asks for none.
    ASSERT_TRUE(metadata(signedInCaller(server)));
    EXPECT_EQ(server.requests("framboltGeneratePublishPost").back().authorization,
              "Bearer id-token-1");
    FramboltAIBackendCaller signedOut{QUrl(server.functionsBaseURL()), {}, {}};
    EXPECT_EQ(metadata(signedOut).error(),
              publishMetadataServiceErrors().failure(AIServiceError::missingAPIKey));
    EXPECT_EQ(tokenRequests, 2);

    // Without a token the caller is not signed in: nothing is sent.
    tokenError = true;
    const auto before = server.requests().size();
    EXPECT_EQ(cover(withoutToken).error(),
              publishCoverServiceErrors().failure(AIServiceError::missingAPIKey));
    EXPECT_EQ(tokenRequests, 3);
    EXPECT_EQ(server.requests().size(), before);
}

// A service that cannot be reached (its port refuses the connection) is named in the failure,
// with its address and what to check, instead of the system's bare "Connection refused".
TEST_F(AIBackendClientTest, AnUnreachableServiceIsNamedWithWhatToCheck)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();

    const FramboltAIBackendCaller caller{QUrl(address + "/demo-frambolt/us-central1/"), "uid-1",
                                         "id-token-1"};
    for (const QString& message :
         {metadata(caller).error().message, cover(caller).error().message}) {
        EXPECT_TRUE(message.contains("could not reach the Frambolt AI functions at " + address +
                                     " (Connection refused)"))
            << message.toStdString();
        EXPECT_TRUE(
            message.contains("Check the functions address (FRAMBOLT_FIREBASE_FUNCTIONS_URL"))
            << message.toStdString();
    }

    // A provider's own API: the address, and the network to check.
    GeminiService direct(*backend, QUrl(address), CloudEnvironment{});
    const auto package = awaitResult<GeminiPublishPackage>([&](auto done) {
        direct.generatePublishPackage(std::nullopt, "context", "captions", "",
                                      QStringLiteral("AIzaTestKey0123456789012345678901234567"),
                                      done);
    });
    ASSERT_FALSE(package);
    EXPECT_EQ(package.error().message, "Gemini publish copy could not reach " + address +
                                           " (Connection refused). Check that this computer is "
                                           "online.");
}

TEST(AIErrorTable, GivesEachCaseItsSentenceAndTheServersWordsWhereThereAreAny)
{
    const AIErrorTable table{QStringLiteral("SomeServiceError"),
                             {{0, QStringLiteral("It failed.")}, {2, QStringLiteral("No key.")}}};
    EXPECT_EQ(table.description(0), "It failed.");
    EXPECT_EQ(table.description(0, QStringLiteral("too loud")), "too loud");
    EXPECT_EQ(table.description(1), "");
    const AIServiceFailure noKey = table.failure(2);
    EXPECT_EQ(noKey.kind, AIServiceFailure::Kind::service);
    EXPECT_EQ(noKey.domain, "SomeServiceError");
    EXPECT_EQ(noKey.code, 2);
    EXPECT_EQ(noKey.message, "No key.");

    // The features' tables keep their texts.
    EXPECT_EQ(cleanvoiceServiceErrors().description(AIServiceError::editFailed),
              "Frambolt AI could not process this audio clip.");
    EXPECT_EQ(cleanvoiceServiceErrors().description(AIServiceError::editFailed,
                                                    QStringLiteral("too loud")),
              "too loud");
    EXPECT_EQ(openAICaptionServiceErrors().failure(AIServiceError::cloudProjectRequired).domain,
              "OpenAICaptionServiceError");
    EXPECT_EQ(publishCoverServiceErrors().description(AIServiceError::cloudProjectRequired),
              QString::fromLatin1(framboltAINeedsCloudProjectMessage) +
                  " Add a Gemini API key to generate covers locally.");
}

// The features share one list of cases, and each numbers the ones it reports in its own order,
// the numbers its failures have always carried; a case it does not report has no number and
// no sentence.
TEST(AIErrorTable, EachFeatureNumbersTheSharedCasesInItsOwnOrder)
{
    using E = AIServiceError;
    const struct {
        const AIErrorTable& table;
        const char* domain;
        std::vector<E> order;
        E notReported;
    } features[] = {
        {cleanvoiceServiceErrors(),
         "CleanvoiceServiceError",
         {E::editFailed, E::authenticationRequired, E::invalidResponse, E::missingAudioData,
          E::cloudProjectRequired},
         E::missingAPIKey},
        {openAICaptionServiceErrors(),
         "OpenAICaptionServiceError",
         {E::authenticationRequired, E::invalidResponse, E::invalidCaptionResponse,
          E::cloudProjectRequired},
         E::editFailed},
        {publishMetadataServiceErrors(),
         "FramboltPublishMetadataServiceError",
         {E::requestFailed, E::missingAPIKey, E::backendUnavailable, E::invalidResponse,
          E::cloudProjectRequired},
         E::missingAudioData},
        {publishCoverServiceErrors(),
         "FramboltPublishCoverServiceError",
         {E::requestFailed, E::missingAPIKey, E::backendUnavailable, E::invalidResponse,
          E::cloudProjectRequired},
         E::invalidCaptionResponse},
        {geminiServiceErrors(),
         "GeminiServiceError",
         {E::missingAPIKey, E::invalidResponse, E::malformedAPIKey},
         E::cloudProjectRequired},
        {nanoBananaServiceErrors(),
         "NanoBananaServiceError",
         {E::missingAPIKey, E::invalidResponse, E::malformedAPIKey},
         E::requestFailed},
    };
    for (const auto& feature : features) {
        SCOPED_TRACE(feature.domain);
        for (std::size_t i = 0; i < feature.order.size(); ++i) {
            const AIServiceFailure failure = feature.table.failure(feature.order[i]);
            EXPECT_EQ(failure.domain, feature.domain);
            EXPECT_EQ(failure.code, int(i));
            EXPECT_FALSE(failure.message.isEmpty());
        }
        EXPECT_EQ(feature.table.code(feature.notReported), -1);
        EXPECT_EQ(feature.table.description(feature.notReported), "");
    }
}

} // namespace
} // namespace frambolt
