// Which presenter the account flow hands a Google sign-in: the one the caller gives, else the
// one its factory makes, else none (and the sign-in fails before anything is sent).
#include "app/flows/account/account_controller.h"
#include "app/flows/app_flows.h"
#include "app/model/app_model.h"
#include "cloud/auth_session_store.h"
#include "cloud/google_sign_in.h"

#include "app/support/app_model_test_support.h"
#include "app/support/model_and_flows.h"
#include "cloud/auth_test_support.h"
#include "cloud/raw_reply_server.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

using SignIn = std::expected<AuthSignInResult, AuthError>;

// This program has no windows: the presenter stands in for the one the windows layer makes
// over a window. The sign-ins here end before a browser would open.
class NoWindowPresenter final : public GoogleSignInPresenter {
public:
    bool openBrowser(const QUrl&) override { return false; }
    void waitingForBrowser(std::function<void()>) override {}
    void finished() override {}
};

// The identity service's refusal of the sign-in's first request.
const QByteArray kRefusal = [] {
    const QByteArray body = R"({"error":{"code":400,"message":"INVALID_PROVIDER_ID"}})";
    return "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}();

class AccountFlowTest : public test::TempHomeTest {
protected:
    void SetUp() override
    {
        const QString host = identity.url().authority();
        auth = std::make_unique<AuthService>(CloudInfoDictionary::object(),
                                             test::testEnvironment(host, host), &keyring);
        app = std::make_unique<test::ModelAndFlows>(
            test::modelOptions(std::make_shared<MemorySecretStore>()));
        model = &app->model();
    }

    SignIn signInWithGoogle(AccountController& accounts,
                            std::shared_ptr<GoogleSignInPresenter> given = nullptr)
    {
        test::Await<SignIn> result;
        accounts.signInWithGoogle(result.callback(), std::move(given));
        return result.wait();
    }

    bool loggedGoogleSignIn() const
    {
        return !model->appLog().logs().filter(QStringLiteral("Signed in with Google")).isEmpty();
    }

    test::RawReplyServer identity{kRefusal, 0};
    MemoryAuthSessionStore keyring;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<test::ModelAndFlows> app;
    AppModel* model = nullptr;
};

TEST_F(AccountFlowTest, WithoutAPresenterTheSignInNeedsAWindow)
{
    int asked = 0;
    const struct {
        const char* name;
        GoogleSignInPresenterFactory factory;
    } cases[] = {
        {"no factory", {}},
        {"factory finds no window",
         [&asked] {
             ++asked;
             return std::shared_ptr<GoogleSignInPresenter>();
         }},
    };
    for (const auto& c : cases) {
        AccountController accounts(test::accountParts(*model, app->accountGate(), *auth),
                                   c.factory);
        const SignIn result = signInWithGoogle(accounts);
        ASSERT_FALSE(result.has_value()) << c.name;
        EXPECT_TRUE(result.error().is(AuthServiceError::missingPresentationWindow)) << c.name;
        EXPECT_EQ(result.error().description(),
                  "Frambolt could not find a window to present Google sign-in.")
            << c.name;
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(loggedGoogleSignIn());
}

// The factory is asked once per sign-in and only when the caller gives no presenter; either
// presenter reaches the service, whose first request the identity service refuses.
TEST_F(AccountFlowTest, TheGivenPresenterWinsOverTheFactorys)
{
    int asked = 0;
    auto made = std::make_shared<NoWindowPresenter>();
    AccountController accounts(test::accountParts(*model, app->accountGate(), *auth), [&] {
        ++asked;
        return made;
    });

    const SignIn fromFactory = signInWithGoogle(accounts);
    ASSERT_FALSE(fromFactory.has_value());
    EXPECT_FALSE(fromFactory.error().is(AuthServiceError::missingPresentationWindow));
    EXPECT_EQ(asked, 1);

    const SignIn fromCaller = signInWithGoogle(accounts, std::make_shared<NoWindowPresenter>());
    ASSERT_FALSE(fromCaller.has_value());
    EXPECT_FALSE(fromCaller.error().is(AuthServiceError::missingPresentationWindow));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(loggedGoogleSignIn());
}

} // namespace
} // namespace frambolt
