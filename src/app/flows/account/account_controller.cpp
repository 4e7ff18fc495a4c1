/*
 * Forwards account requests to the authentication service and turns each reply into state on the
 * account session, lines in the log and changes to the sign-in gate. The three sign-in paths
 * differ only in the service call and the log prefix; their replies meet in finishSignIn, which
 * updates the session before the caller's callback runs. Sign-out runs the other way: the service
 * must succeed before the session changes. Replies can arrive after this object is gone, so each
 * callback holds a QPointer to it and tests that before touching members.
 */
#include "app/flows/account/account_controller.h"

#include "app/flows/account/account_gate.h"
#include "app/model/account/account_session.h"
#include "app/model/log/app_log.h"
#include "cloud/google_sign_in.h"
#include "core/main_thread_check.h"

namespace frambolt {

// Session, log and gate are kept as QPointers, which turn null when their object is destroyed;
// this is why the methods test them before use. The service is a plain reference and is used
// without a test.
AccountController::AccountController(Collaborators collaborators,
                                     GoogleSignInPresenterFactory presenters, QObject* parent)
    : QObject(parent), m_session(&collaborators.session), m_log(&collaborators.log),
      m_gate(&collaborators.gate), m_auth(collaborators.auth),
      m_presentAlert(std::move(collaborators.presentAlert)), m_presenters(std::move(presenters))
{
}

void AccountController::applyAuthenticatedResult(const AuthSignInResult& result)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_session)
        return;
    m_session->applyAuthenticatedResult(result.user, result.profile);
}

// The session is updated and the log line written before `done`, so the callback already sees the
// signed-in state. The result is moved only in the last step, because the steps above still read
// it. An error skips them and goes to `done` unchanged.
void AccountController::finishSignIn(std::expected<AuthSignInResult, AuthError> result,
                                     const QString& logPrefix, const SignInCallback& done)
{
    if (result && m_session && m_log) {
        applyAuthenticatedResult(*result);
        m_log->appendLog(logPrefix + result->user.logName());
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
    // A presenter passed by the caller wins. The factory is tested first because calling an empty
    // std::function throws; the service then receives a null presenter.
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
    // The address is captured by value, since the reference parameter may no longer be valid when
    // the reply arrives.
    m_auth.sendPasswordReset(email, [self, email, done = std::move(done)](auto result) {
        if (result && self && self->m_log)
            self->m_log->appendLog(QStringLiteral("Sent password reset email to ") + email);
        done(std::move(result));
    });
}

std::expected<void, AuthError> AccountController::signOutUser()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_gate)
        m_gate->clearAuthenticationGateMessage();
    // The gate message is already cleared at this point, even if the service then refuses. The
    // session is signed out only after success, so a failure leaves the user signed in here.
    auto signedOut = m_auth.signOut();
    if (!signedOut)
        return signedOut;
    if (m_session)
        m_session->applySignOut();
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
    if (!m_session || !m_log || !m_gate)
        return;
    emit m_gate->recordingBarHideRequested();
    auto signedOut = signOutUser();
    if (signedOut) {
        // Passing no intent leaves an action remembered earlier in place, so it can still resume
        // after the next sign-in.
        m_gate->presentAuthenticationGate(std::nullopt);
        return;
    }
    const QString description = signedOut.error().description();
    m_log->appendLog(QStringLiteral("Frambolt sign out failed: ") + description);
    m_presentAlert(FramboltAlert::make(QStringLiteral("Couldn't Log Out"), description));
}

} // namespace frambolt
