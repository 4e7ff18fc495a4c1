#include "app/flows/account/account_controller.h"

#include "app/flows/account/account_gate.h"
#include "app/model/app_model.h"
#include "cloud/google_sign_in.h"
#include "core/main_thread_check.h"

namespace frambolt {

AccountController::AccountController(AppModel& model, AccountGate& gate, AuthService& auth,
                                     GoogleSignInPresenterFactory presenters, QObject* parent)
    : QObject(parent), m_model(&model), m_gate(&gate), m_auth(auth),
      m_presenters(std::move(presenters))
{
}

void AccountController::applyAuthenticatedResult(const AuthSignInResult& result)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_model)
        return;
    m_model->accountSession().applyAuthenticatedResult(result.user, result.profile);
}

void AccountController::finishSignIn(std::expected<AuthSignInResult, AuthError> result,
                                     const QString& logPrefix, const SignInCallback& done)
{
    if (result && m_model) {
        applyAuthenticatedResult(*result);
        m_model->appLog().appendLog(logPrefix + result->user.logName());
    }
    done(std::move(result));
}

void AccountController::signIn(const QString& email, const QString& password, SignInCallback done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QPointer<AccountController> self(this);
    m_auth.signInWithEmail(email, password, [self, done = std::move(done)](auto result) {
        if (self)
            self->finishSignIn(std::move(result), QStringLiteral("Signed in with email: "), done);
    });
}

void AccountController::signUp(const QString& email, const QString& password, SignInCallback done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QPointer<AccountController> self(this);
    m_auth.signUpWithEmail(email, password, [self, done = std::move(done)](auto result) {
        if (self)
            self->finishSignIn(std::move(result), QStringLiteral("Created Frambolt account: "),
                               done);
    });
}

void AccountController::signInWithGoogle(SignInCallback done,
                                         std::shared_ptr<GoogleSignInPresenter> presenter)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!presenter && m_presenters)
        presenter = m_presenters();
    QPointer<AccountController> self(this);
    m_auth.signInWithGoogle(std::move(presenter), [self, done = std::move(done)](auto result) {
        if (self)
            self->finishSignIn(std::move(result), QStringLiteral("Signed in with Google: "), done);
        else
            done(std::move(result));
    });
}

void AccountController::sendPasswordReset(const QString& email,
                                          std::function<void(std::expected<void, AuthError>)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QPointer<AccountController> self(this);
    m_auth.sendPasswordReset(email, [self, email, done = std::move(done)](auto result) {
        if (result && self && self->m_model)
            self->m_model->appLog().appendLog(QStringLiteral("Sent password reset email to ") +
                                              email);
        done(std::move(result));
    });
}

std::expected<void, AuthError> AccountController::signOutUser()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_gate)
        m_gate->clearAuthenticationGateMessage();
    auto signedOut = m_auth.signOut();
    if (!signedOut)
        return signedOut;
    if (m_model)
        m_model->accountSession().applySignOut();
    return {};
}

void AccountController::refreshAuthenticatedProfile(
    std::function<void(std::expected<bool, AuthError>)> done)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QPointer<AccountController> self(this);
    m_auth.refreshCurrentUserProfile([self, done = std::move(done)](auto result) {
        if (!result) {
            done(std::unexpected(result.error()));
            return;
        }
        if (self)
            self->applyAuthenticatedResult(*result);
        done(true);
    });
}

void AccountController::logOutFromMenuBar()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_model || !m_gate)
        return;
    emit m_gate->recordingBarHideRequested();
    auto signedOut = signOutUser();
    if (signedOut) {
        m_gate->presentAuthenticationGate(std::nullopt);
        return;
    }
    const QString description = signedOut.error().description();
    m_model->appLog().appendLog(QStringLiteral("Frambolt sign out failed: ") + description);
    m_model->setActiveAlert(FramboltAlert::make(QStringLiteral("Couldn't Log Out"), description));
}

} // namespace frambolt
