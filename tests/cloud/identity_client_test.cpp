#include "cloud/identity_client.h"

#include "cloud/google_oauth.h"

#include "cloud_test_support.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <QTcpServer>

#include <chrono>
#include <thread>

namespace frambolt {
namespace {

using test::Await;

// The local identity emulator starts beside the application: a sign-up sent before its port
// is open waits for it instead of failing, and reaches it once it listens.
TEST(IdentityClient, WaitsForAnEmulatorThatIsStillStarting)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();

    httplib::Server emulator;
    emulator.Post(R"(/identitytoolkit\.googleapis\.com/v1/accounts:signUp)",
                  [](const httplib::Request&, httplib::Response& response) {
                      response.set_content(R"({"localId":"u1","idToken":"id","refreshToken":"r",)"
                                           R"("expiresIn":"3600","email":"a@b.test"})",
                                           "application/json");
                  });
    emulator.set_keep_alive_max_count(1); // stop() need not wait for the kept connection
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        emulator.listen("127.0.0.1", port);
    });

    HttpClient http;
    IdentityClient client(http, "local-emulator-key", QStringLiteral("127.0.0.1:%1").arg(port));
    Await<std::expected<IdentityTokens, IdentityError>> signedUp;
    const auto started = std::chrono::steady_clock::now();
    client.signUp("a@b.test", "secret-17", signedUp.callback());
    const auto& result = signedUp.wait(30'000);
    emulator.stop();
    late.join();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->uid, "u1");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
}

// createAuthUri over the wire: the request names the provider, the continue address and the
// identifier; a success yields the address and session, an error envelope its message, and a
// reply that is not JSON the status's text.
TEST(IdentityClient, CreateAuthUriRequestAndReplies)
{
    httplib::Server service;
    std::vector<nlohmann::json> bodies;
    std::vector<std::pair<int, std::string>> answers = {
        {200, R"({"authUri":"https://accounts.example/auth?client_id=c","providerId":"google.com",)"
              R"("sessionId":"session-1","kind":"identitytoolkit#CreateAuthUriResponse"})"},
        {400, R"({"error":{"code":400,"message":"INVALID_CONTINUE_URI"}})"},
        {500, "<html>upstream failure</html>"},
    };
    std::size_t next = 0;
    service.Post(R"(/identitytoolkit\.googleapis\.com/v1/accounts:createAuthUri)",
                 [&](const httplib::Request& request, httplib::Response& response) {
                     bodies.push_back(nlohmann::json::parse(request.body, nullptr, false));
                     const auto& [status, body] = answers[std::min(next++, answers.size() - 1)];
                     response.status = status;
                     response.set_content(body, status == 500 ? "text/html" : "application/json");
                 });
    service.set_keep_alive_max_count(1); // stop() need not wait for the kept connection
    const int port = service.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { service.listen_after_bind(); });

    HttpClient http;
    IdentityClient client(http, "key", QStringLiteral("127.0.0.1:%1").arg(port));
    const auto ask = [&] {
        Await<HttpResult> reply;
        client.createAuthUri(kGoogleProviderID, "http://127.0.0.1:5/path", "who@frambolt.app",
                             reply.callback());
        return decodeCreateAuthUriReply(reply.wait());
    };
    const auto ok = ask();
    const auto refused = ask();
    const auto broken = ask();
    service.stop();
    serving.join();

    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->authUri, "https://accounts.example/auth?client_id=c");
    EXPECT_EQ(ok->sessionId, "session-1");
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], (nlohmann::json{{"providerId", "google.com"},
                                         {"continueUri", "http://127.0.0.1:5/path"},
                                         {"identifier", "who@frambolt.app"}}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().is(AuthServiceError::googleBrowserFlowFailed));
    EXPECT_EQ(refused.error().description(), "INVALID_CONTINUE_URI");
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().description(), "internal server error");
}

// The real service out of reach: a port that refuses and a server that takes the call and
// never answers. The error names the host and what to check, and never the address's key.
TEST(IdentityClient, AnUnreachableServiceIsNamedByItsHost)
{
    QTcpServer refusing;
    ASSERT_TRUE(refusing.listen(QHostAddress::LocalHost, 0));
    const int refusedPort = refusing.serverPort();
    refusing.close();
    QTcpServer silent; // takes connections on the test's event loop, answers nothing
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));

    const struct {
        int port;
        const char* what;
    } cases[] = {{refusedPort, "refused the connection"}, {silent.serverPort(), "did not answer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HttpClient http;
        IdentityClient client(http, "api-key-not-shown", {});
        client.setServiceOrigin(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(c.port)), 1500);
        Await<std::expected<IdentityTokens, IdentityError>> signedIn;
        client.signInWithPassword("a@b.test", "secret-17", signedIn.callback());
        const auto& result = signedIn.wait(30'000);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().code, IdentityError::networkErrorCode);
        const QString message = result.error().message;
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("The sign-in service at 127.0.0.1:%1 %2.").arg(c.port).arg(c.what)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("online")));
        EXPECT_TRUE(message.contains(QStringLiteral("FRAMBOLT_FIREBASE_")));
        EXPECT_FALSE(message.contains(QStringLiteral("api-key-not-shown")));
        EXPECT_FALSE(message.contains(QStringLiteral("http")));
    }
}

} // namespace
} // namespace frambolt
