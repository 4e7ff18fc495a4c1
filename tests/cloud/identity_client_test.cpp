#include "cloud/identity_client.h"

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

} // namespace
} // namespace frambolt
