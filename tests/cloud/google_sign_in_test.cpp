// Google sign-in of the authentication service, end to end: the identity service's emulator
// (firebase-tools, on free loopback ports), a cpp-httplib stand-in for Google's
// authorization and token endpoints that checks the PKCE proof, a scripted browser that
// makes real requests to the loopback listener, and the users documents in
// tests/support/fake_document_server (the document database has no offline emulator).

#include "cloud/auth_service.h"
#include "cloud/google_sign_in.h"

#include "auth_test_support.h"
#include "google_browser_support.h"
#include "support/auth_emulator.h"
#include "support/fake_document_server.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <QUrlQuery>

#include <mutex>

namespace frambolt {
namespace {

using test::Await;
using test::browse;
using test::BrowserReply;
using test::refusesConnections;
using test::ScriptedPresenter;
using SignIn = std::expected<AuthSignInResult, AuthError>;

// Every line the process logs while a test runs, debug lines included.
QMutex googleLogMutex;
QStringList googleCapturedLog;
QtMessageHandler googlePreviousHandler = nullptr;

void captureGoogleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&googleLogMutex);
        googleCapturedLog << message;
    }
    if (googlePreviousHandler)
        googlePreviousHandler(type, context, message);
}

QString claims(const QString& sub, const QString& email)
{
    return QStringLiteral(R"({"sub":"%1","email":"%2","email_verified":true,"name":"Test %1"})")
        .arg(sub, email);
}

QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Google's authorization and token endpoints as a desktop client meets them: the
// authorization endpoint sends the browser back to the redirect address with a code and the
// state; the token endpoint trades the code for tokens only with the verifier whose S256
// challenge came with it.
class GoogleStandIn {
public:
    GoogleStandIn()
    {
        m_server.Get("/o/oauth2/v2/auth", [this](const httplib::Request& request,
                                                 httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            ++authorizations;
            lastAuthorization = request.params;
            const std::string code = "code-" + std::to_string(authorizations);
            if (request.get_param_value("code_challenge_method") != "S256" ||
                request.get_param_value("client_id") != "desktop-client.apps") {
                response.status = 400;
                return;
            }
            m_challenges[code] = {request.get_param_value("code_challenge"),
                                  request.get_param_value("redirect_uri")};
            const std::string location =
                request.get_param_value("redirect_uri") + "?code=" + code + "&state=" +
                QUrl::toPercentEncoding(QString::fromStdString(request.get_param_value("state")))
                    .toStdString() +
                "&scope=openid";
            if (beforeRedirect)
                beforeRedirect(request.get_param_value("redirect_uri"));
            response.set_redirect(location);
        });
        m_server.Post(
            "/token", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(m_mutex);
                lastToken = request.params;
                const auto it = m_challenges.find(request.get_param_value("code"));
                const QByteArray verifier =
                    QByteArray::fromStdString(request.get_param_value("code_verifier"));
                const QByteArray challenge =
                    QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
                if (it == m_challenges.end() || challenge.toStdString() != it->second.first ||
                    request.get_param_value("redirect_uri") != it->second.second ||
                    request.get_param_value("grant_type") != "authorization_code") {
                    response.status = 400;
                    response.set_content(
                        R"({"error":"invalid_grant","error_description":"Bad code or verifier."})",
                        "application/json");
                    return;
                }
                m_challenges.erase(it);
                nlohmann::json body = {{"id_token", idToken.toStdString()},
                                       {"token_type", "Bearer"},
                                       {"expires_in", 3599}};
                if (!accessToken.isEmpty())
                    body["access_token"] = accessToken.toStdString();
                response.set_content(body.dump(), "application/json");
            });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() only takes effect once the loop runs: a case that never asks the stand-in
        // would otherwise wait for it forever.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~GoogleStandIn()
    {
        m_server.stop();
        m_thread.join();
    }
    QString baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Set before the browser is sent: the token reply's ID and access tokens.
    QString idToken;
    QString accessToken;
    // Runs on the server's thread before the redirect is sent back.
    std::function<void(const std::string& redirectURI)> beforeRedirect;

    int authorizations = 0;
    httplib::Params lastAuthorization;
    httplib::Params lastToken;

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::map<std::string, std::pair<std::string, std::string>> m_challenges;
};

// The identity service's accounts endpoints at an emulator address, for the runs that need
// no real emulator: createAuthUri answers as the emulator does for an identity provider
// (501), or, once `authUri` is set, as the service does with an address and a session;
// signInWithIdp keeps what it was sent and refuses it.
class IdentityStandIn {
public:
    IdentityStandIn()
    {
        m_server.Post(
            R"(/identitytoolkit\.googleapis\.com/v1/accounts:createAuthUri)",
            [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(m_mutex);
                createAuthUriBodies.push_back(nlohmann::json::parse(request.body));
                if (authUri.empty()) {
                    response.status = 501;
                    response.set_content(
                        R"({"error":{"code":501,"message":"Sign-in with IDP is not yet supported.","status":"NOT_IMPLEMENTED"}})",
                        "application/json");
                    return;
                }
                response.set_content(nlohmann::json{{"authUri", authUri},
                                                    {"providerId", "google.com"},
                                                    {"sessionId", "session-7"}}
                                         .dump(),
                                     "application/json");
            });
        m_server.Post(R"(/identitytoolkit\.googleapis\.com/v1/accounts:signInWithIdp)",
                      [this](const httplib::Request& request, httplib::Response& response) {
                          std::lock_guard lock(m_mutex);
                          signInWithIdpBodies.push_back(nlohmann::json::parse(request.body));
                          response.status = 400;
                          response.set_content(R"({"error":{"message":"INVALID_IDP_RESPONSE"}})",
                                               "application/json");
                      });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() only takes effect once the loop runs: a case that never asks the stand-in
        // would otherwise wait for it forever.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~IdentityStandIn()
    {
        m_server.stop();
        m_thread.join();
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    std::string authUri; // set before the sign-in starts
    std::vector<nlohmann::json> createAuthUriBodies;
    std::vector<nlohmann::json> signInWithIdpBodies;

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
};

std::string param(const httplib::Params& params, const char* key)
{
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

class GoogleSignInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
        {
            QMutexLocker lock(&googleLogMutex);
            googleCapturedLog.clear();
        }
        googlePreviousHandler = qInstallMessageHandler(captureGoogleMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(googlePreviousHandler);
        QLoggingCategory::setFilterRules(QString());
    }

    bool startEmulator()
    {
        if (!QFileInfo(test::AuthEmulator::cliPath()).isExecutable())
            return false;
        EXPECT_TRUE(emulator.start()) << emulator.error().toStdString();
        return true;
    }

    // A service configured for the emulator (or, without one running, for the stand-in).
    std::unique_ptr<AuthService> makeService(std::map<QString, QString> extra = {})
    {
        CloudEnvironment environment = test::testEnvironment(
            documents.host(), emulatorRunning ? emulator.host() : identity.host());
        for (auto& [key, value] : extra)
            environment[key] = value;
        auto service = std::make_unique<AuthService>(CloudInfoDictionary::object(),
                                                     std::move(environment), &keyring);
        return service;
    }

    SignIn signInWithGoogle(AuthService& service, std::shared_ptr<ScriptedPresenter> presenter)
    {
        Await<SignIn> result;
        service.signInWithGoogle(presenter, result.callback());
        return result.wait(60'000);
    }

    void expectNoSecretLogged(const QStringList& secrets)
    {
        QMutexLocker lock(&googleLogMutex);
        EXPECT_TRUE(googleCapturedLog.contains(QStringLiteral("Google sign-in callback accepted")));
        for (const QString& line : googleCapturedLog) {
            for (const QString& secret : secrets)
                EXPECT_FALSE(line.contains(secret)) << "logged: " << line.toStdString();
        }
    }

    test::AuthEmulator emulator;
    bool emulatorRunning = false;
    IdentityStandIn identity;
    test::FakeDocumentServer documents;
    MemoryAuthSessionStore keyring;
};

// Without a desktop client the identity service's browser flow runs; with the emulator its
// account chooser stands in for Google's. The browser gets one account-chooser prompt, the
// listener is on 127.0.0.1 with a new port each run, and after the one callback the user is
// signed in, the users document written, the page says the tab can be closed and the port
// refuses connections.
TEST_F(GoogleSignInTest, BrowserFlowThroughTheEmulatorsAccountChooser)
{
    if (!startEmulator())
        GTEST_SKIP() << "firebase-tools is not installed (scripts/setup installs it).";
    emulatorRunning = true;
    auto service = makeService();
    const QString idToken = claims("google-sub-1", "chooser@example.test");

    std::vector<quint16> ports;
    for (int run = 0; run < 2; ++run) {
        auto presenter = std::make_shared<ScriptedPresenter>();
        QUrl redirect;
        BrowserReply chooserPage, callbackPage;
        presenter->onOpen = [&](const QUrl& url) {
            chooserPage = browse(url);
            redirect = QUrl(QUrlQuery(url).queryItemValue("redirectUrl", QUrl::FullyDecoded));
            // What the chooser's script does when an account is picked.
            callbackPage = browse(
                QUrl(redirect.toString() + "?providerId=google.com&id_token=" + encoded(idToken)));
        };
        const SignIn result = signInWithGoogle(*service, presenter);
        ASSERT_TRUE(result.has_value()) << result.error().description().toStdString();

        EXPECT_EQ(result->user.email, "chooser@example.test");
        ASSERT_TRUE(result->profile);
        EXPECT_TRUE(documents.fields(("users/" + result->user.uid).toStdString()));
        ASSERT_EQ(presenter->opened.size(), 1u);
        const QUrl opened = presenter->opened.front();
        EXPECT_EQ(opened.authority(), emulator.host());
        EXPECT_EQ(QUrlQuery(opened).allQueryItemValues("prompt"), QStringList{"select_account"});
        EXPECT_EQ(chooserPage.status, 200);
        EXPECT_EQ(redirect.host(), "127.0.0.1");
        EXPECT_EQ(callbackPage.status, 200);
        EXPECT_NE(callbackPage.body.find("You can close this tab and return to Frambolt."),
                  std::string::npos);
        EXPECT_EQ(presenter->waitingShown, 1);
        EXPECT_EQ(presenter->finishedCount, 1);
        // A second valid callback finds no listener.
        EXPECT_TRUE(refusesConnections(quint16(redirect.port())));
        EXPECT_FALSE(browse(QUrl(redirect.toString() + "?id_token=" + encoded(idToken))).connected);
        ports.push_back(quint16(redirect.port()));
        ASSERT_TRUE(service->signOut().has_value());
    }
    EXPECT_NE(ports[0], ports[1]);
    expectNoSecretLogged({idToken, encoded(idToken), "google-sub-1"});
}

// A desktop client runs the authorization-code flow with PKCE against Google's endpoints
// (here the stand-in). A forged callback meanwhile gets 400 and the sign-in keeps waiting.
// ID and access token make the Google credential, an ID token alone the generic one; both
// sign in.
TEST_F(GoogleSignInTest, DesktopClientFlowWithPkce)
{
    if (!startEmulator())
        GTEST_SKIP() << "firebase-tools is not installed (scripts/setup installs it).";
    emulatorRunning = true;
    GoogleStandIn google;
    auto service = makeService({{"FRAMBOLT_GOOGLE_CLIENT_ID", "desktop-client.apps"},
                                {"FRAMBOLT_GOOGLE_REVERSED_CLIENT_ID", "apps.desktop-client"},
                                {"FRAMBOLT_GOOGLE_CLIENT_SECRET", "desktop-secret-value"},
                                {"FRAMBOLT_GOOGLE_OAUTH_BASE_URL", google.baseURL()}});

    struct Case {
        QString accessToken;
        QString email;
    };
    const Case cases[] = {{"ya29.access-token-value", "both@example.test"},
                          {QString(), "idonly@example.test"}};
    for (const Case& c : cases) {
        google.idToken = claims("sub-" + c.email, c.email);
        google.accessToken = c.accessToken;
        BrowserReply forged;
        google.beforeRedirect = [&forged](const std::string& redirectURI) {
            forged = test::BrowserReply{};
            // Another local process guessing at the callback: right path, wrong state.
            httplib::Client client(QUrl(QString::fromStdString(redirectURI)).host().toStdString(),
                                   QUrl(QString::fromStdString(redirectURI)).port());
            const auto reply =
                client.Get(QUrl(QString::fromStdString(redirectURI)).path().toStdString() +
                           "?code=forged&state=guess");
            forged.connected = bool(reply);
            forged.status = reply ? reply->status : 0;
        };
        auto presenter = std::make_shared<ScriptedPresenter>();
        BrowserReply landing;
        presenter->onOpen = [&landing](const QUrl& url) { landing = browse(url, true); };
        const SignIn result = signInWithGoogle(*service, presenter);
        ASSERT_TRUE(result.has_value()) << result.error().description().toStdString();
        EXPECT_EQ(result->user.email, c.email);
        EXPECT_TRUE(documents.fields(("users/" + result->user.uid).toStdString()));

        EXPECT_TRUE(forged.connected);
        EXPECT_EQ(forged.status, 400);
        EXPECT_EQ(landing.status, 200);
        EXPECT_NE(landing.body.find("You can close this tab"), std::string::npos);
        EXPECT_EQ(param(google.lastAuthorization, "prompt"), "select_account");
        EXPECT_EQ(param(google.lastToken, "client_id"), "desktop-client.apps");
        EXPECT_EQ(param(google.lastToken, "client_secret"), "desktop-secret-value");
        const QUrl redirect(QString::fromStdString(param(google.lastToken, "redirect_uri")));
        EXPECT_EQ(redirect.host(), "127.0.0.1");
        EXPECT_TRUE(refusesConnections(quint16(redirect.port())));
        ASSERT_TRUE(service->signOut().has_value());
    }
    expectNoSecretLogged({"code-1", "code-2", "ya29.access-token-value", "desktop-secret-value",
                          QString::fromStdString(param(google.lastToken, "code_verifier")),
                          "sub-both@example.test"});
}

// The token endpoint refusing the code ends the sign-in with its description.
TEST_F(GoogleSignInTest, RefusedCodeExchangeFails)
{
    GoogleStandIn google;
    auto service = makeService({{"FRAMBOLT_GOOGLE_CLIENT_ID", "desktop-client.apps"},
                                {"FRAMBOLT_GOOGLE_REVERSED_CLIENT_ID", "apps.desktop-client"},
                                {"FRAMBOLT_GOOGLE_OAUTH_BASE_URL", google.baseURL()}});
    auto presenter = std::make_shared<ScriptedPresenter>();
    presenter->onOpen = [](const QUrl& url) {
        // Google's redirect with a code the token endpoint never issued.
        QUrlQuery query(url);
        browse(QUrl(query.queryItemValue("redirect_uri", QUrl::FullyDecoded) +
                    "?code=never-issued&state=" + query.queryItemValue("state")));
    };
    const SignIn result = signInWithGoogle(*service, presenter);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().is(AuthServiceError::googleBrowserFlowFailed));
    EXPECT_EQ(result.error().description(), "Bad code or verifier.");
}

// Where createAuthUri answers with an address and a session, the browser opens that address
// with the account-chooser prompt added, and the callback signs in through signInWithIdp
// with the whole callback address and that session.
TEST_F(GoogleSignInTest, CreateAuthUrisSessionReachesSignInWithIdp)
{
    auto service = makeService();
    identity.authUri =
        "https://accounts.example.test/o/oauth2/auth?client_id=web.apps&prompt=consent";
    auto presenter = std::make_shared<ScriptedPresenter>();
    QString callback;
    presenter->onOpen = [&](const QUrl&) {
        ASSERT_EQ(identity.createAuthUriBodies.size(), 1u);
        callback = QString::fromStdString(identity.createAuthUriBodies[0]["continueUri"]) +
                   "?id_token=idt&access_token=act";
        browse(QUrl(callback));
    };
    const SignIn result = signInWithGoogle(*service, presenter);
    ASSERT_FALSE(result.has_value()); // the stand-in refuses the credential
    EXPECT_TRUE(result.error().description().startsWith("The supplied auth credential is"))
        << result.error().description().toStdString();

    ASSERT_EQ(presenter->opened.size(), 1u);
    EXPECT_EQ(QUrlQuery(presenter->opened.front()).allQueryItemValues("prompt"),
              QStringList{"consent"});
    const nlohmann::json& asked = identity.createAuthUriBodies.at(0);
    EXPECT_EQ(asked["providerId"], "google.com");
    EXPECT_EQ(QUrl(QString::fromStdString(asked["continueUri"])).host(), "127.0.0.1");
    ASSERT_EQ(identity.signInWithIdpBodies.size(), 1u);
    const nlohmann::json& signIn = identity.signInWithIdpBodies[0];
    EXPECT_EQ(signIn["sessionId"], "session-7");
    EXPECT_EQ(signIn["requestUri"], callback.toStdString());
    EXPECT_EQ(signIn["postBody"], "id_token=idt&access_token=act&providerId=google.com");
}

// Cancel, the time limit and a second sign-in each end the waiting one and close its port.
// The stand-in answers createAuthUri as the emulator does, so these need no emulator.
TEST_F(GoogleSignInTest, CancelTimeOutAndASecondAttemptCloseTheListener)
{
    auto service = makeService();
    const auto portOf = [](const ScriptedPresenter& presenter) {
        const QUrl opened = presenter.opened.front();
        return quint16(
            QUrl(QUrlQuery(opened).queryItemValue("redirectUrl", QUrl::FullyDecoded)).port());
    };

    // Cancel: the cancellation error, no other message, the port closed.
    auto cancelled = std::make_shared<ScriptedPresenter>();
    Await<SignIn> first;
    service->signInWithGoogle(cancelled, first.callback());
    ASSERT_TRUE(test::waitUntil([&] { return cancelled->waitingShown == 1; }));
    const quint16 cancelledPort = portOf(*cancelled);
    EXPECT_FALSE(refusesConnections(cancelledPort));
    EXPECT_TRUE(service->isGoogleSignInRunning());
    cancelled->cancel();
    ASSERT_FALSE(first.wait().has_value());
    EXPECT_TRUE(first.wait().error().is(AuthServiceError::googleSignInCancelled));
    EXPECT_EQ(cancelled->finishedCount, 1);
    EXPECT_TRUE(refusesConnections(cancelledPort));
    EXPECT_FALSE(service->isGoogleSignInRunning());

    // Time-out.
    service->setGoogleSignInTimeLimit(std::chrono::seconds(1));
    auto slow = std::make_shared<ScriptedPresenter>();
    Await<SignIn> timedOut;
    service->signInWithGoogle(slow, timedOut.callback());
    ASSERT_FALSE(timedOut.wait().has_value());
    EXPECT_EQ(timedOut.wait().error().description(), "Google sign-in timed out.");
    EXPECT_TRUE(refusesConnections(portOf(*slow)));
    service->setGoogleSignInTimeLimit(GoogleSignInFlow::kDefaultTimeLimit);

    // A second attempt cancels the first.
    auto earlier = std::make_shared<ScriptedPresenter>();
    auto later = std::make_shared<ScriptedPresenter>();
    Await<SignIn> earlierResult, laterResult;
    service->signInWithGoogle(earlier, earlierResult.callback());
    ASSERT_TRUE(test::waitUntil([&] { return earlier->waitingShown == 1; }));
    service->signInWithGoogle(later, laterResult.callback());
    ASSERT_FALSE(earlierResult.wait().has_value());
    EXPECT_TRUE(earlierResult.wait().error().is(AuthServiceError::googleSignInCancelled));
    EXPECT_TRUE(refusesConnections(portOf(*earlier)));
    ASSERT_TRUE(test::waitUntil([&] { return later->waitingShown == 1; }));
    EXPECT_FALSE(refusesConnections(portOf(*later)));
    service->cancelGoogleSignIn();
    ASSERT_FALSE(laterResult.wait().has_value());
}

// A callback that carries an error or no token ends the sign-in with its sentence; the
// browser's page says so too.
TEST_F(GoogleSignInTest, CallbackErrorsEndTheSignIn)
{
    auto service = makeService();
    struct Case {
        const char* query;
        QString error;
    };
    const Case cases[] = {
        {"?error=access_denied&error_description=The+user+declined.", "The user declined."},
        {"?error=access_denied", "access_denied"},
        {"?id_token=&access_token=a",
         "Google sign-in completed, but Frambolt did not receive a valid identity token."},
    };
    for (const Case& c : cases) {
        auto presenter = std::make_shared<ScriptedPresenter>();
        BrowserReply page;
        presenter->onOpen = [&page, &c](const QUrl& url) {
            const QUrl redirect(QUrlQuery(url).queryItemValue("redirectUrl", QUrl::FullyDecoded));
            page = browse(QUrl(redirect.toString() + QString::fromLatin1(c.query)));
        };
        const SignIn result = signInWithGoogle(*service, presenter);
        ASSERT_FALSE(result.has_value()) << c.query;
        EXPECT_EQ(result.error().description(), c.error) << c.query;
        EXPECT_NE(page.body.find(c.error.toHtmlEscaped().toStdString()), std::string::npos)
            << page.body;
    }
}

// No window: the error comes before anything is sent or opened. No cloud project: the
// configuration error, and nothing is opened either.
TEST_F(GoogleSignInTest, NoWindowOrNoCloudProjectSendsNothing)
{
    auto service = makeService();
    Await<SignIn> noWindow;
    service->signInWithGoogle(nullptr, noWindow.callback());
    ASSERT_FALSE(noWindow.wait().has_value());
    EXPECT_TRUE(noWindow.wait().error().is(AuthServiceError::missingPresentationWindow));
    EXPECT_EQ(noWindow.wait().error().description(),
              "Frambolt could not find a window to present Google sign-in.");
    EXPECT_FALSE(service->isGoogleSignInRunning());
    EXPECT_TRUE(identity.createAuthUriBodies.empty());

    AuthService unconfigured(CloudInfoDictionary::object(), CloudEnvironment{}, &keyring);
    auto presenter = std::make_shared<ScriptedPresenter>();
    Await<SignIn> noProject;
    unconfigured.signInWithGoogle(presenter, noProject.callback());
    ASSERT_FALSE(noProject.wait().has_value());
    EXPECT_EQ(noProject.wait().error().source, AuthError::Source::configuration);
    EXPECT_TRUE(presenter->opened.empty());
    EXPECT_TRUE(documents.requests().empty());
}

// A browser that cannot be started ends the sign-in and leaves no listener behind.
TEST_F(GoogleSignInTest, NoBrowserEndsTheSignIn)
{
    auto service = makeService();
    auto presenter = std::make_shared<ScriptedPresenter>();
    presenter->browserAvailable = false;
    const SignIn result = signInWithGoogle(*service, presenter);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().description(),
              "Frambolt could not start the Google sign-in browser session.");
    EXPECT_EQ(presenter->waitingShown, 0);
    const QUrl redirect(
        QUrlQuery(presenter->opened.front()).queryItemValue("redirectUrl", QUrl::FullyDecoded));
    EXPECT_TRUE(refusesConnections(quint16(redirect.port())));
}

} // namespace
} // namespace frambolt
